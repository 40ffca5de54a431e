// How the run's console window and the interpreter tell the error stream apart in one pipe:
// the window sets the variable, and the interpreter then writes each of its error texts
// between the two marks.
#pragma once

#include <string_view>

namespace cmd {

constexpr const char *kErrorMarksVariable = "VELMORA_ERROR_MARKS";
constexpr std::string_view kErrorStart = "\x1b[31m", kErrorEnd = "\x1b[0m";

} // namespace cmd
