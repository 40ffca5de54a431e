// The toolkit-free behaviour including the toolkit: the check refuses it.
#include <QWidget>
