// The toolkit-free behaviour reading the disk itself: the check refuses it.
#include <filesystem>
