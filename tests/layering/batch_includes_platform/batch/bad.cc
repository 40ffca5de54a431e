// The interpreter depends on nothing of the program but the shared syntax header.
#include "platform/platform.h"
