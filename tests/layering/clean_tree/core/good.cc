// A core file of the standard library alone: the check lets it through.
#include <string>
#include <thread>
#include "core/text.h"
