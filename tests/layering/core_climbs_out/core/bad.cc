// Starts with a folder core may include, and climbs out of it.
#include "core/../platform/posix/interpreter_path.h"
