// How the system compares names: two names that differ only in the case of their letters are
// one name, as Windows compares them and as the interpreter finds them.
#pragma once

#include <string>
#include <string_view>

namespace cmd {

/// Upper-cases for comparing names as Windows does; UTF-8 letters beyond ASCII too.
std::string FoldCase(std::string_view text);
/// True when the two names are equal without regard to case.
bool EqualsFolded(std::string_view a, std::string_view b);

} // namespace cmd
