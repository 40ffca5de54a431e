// Includes the header alone, as the layer's headers are compiled for the check.
#include "calls_in_a_header.h"
