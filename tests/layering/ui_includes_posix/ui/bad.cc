// The toolkit-free behaviour loading libraries itself: the check refuses it.
#include <dlfcn.h>
