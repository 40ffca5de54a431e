// A core file that calls the running system instead of going through the seam: the check
// refuses it.
#include "platform/system.h"
