// A header of core/ whose inline function calls the system through <cstdlib>: compiled only
// into its users, the call shows only when the headers are compiled with every inline function
// kept.
#pragma once

#include <cstdlib>

namespace core {

inline const char *Home() {
    return std::getenv("HOME");
}

} // namespace core
