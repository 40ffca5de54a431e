// The toolkit-free behaviour making the running system: the program's start does that.
#include "platform/system.h"
