// The interpreter reaching into the program's logic: the check refuses it.
#include "core/text.h"
