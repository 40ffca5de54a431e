// Reading a Windows command line the way Windows programs read theirs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Splits a command line into an argument vector by the Windows rules: the program name ends
/// at the next quote or blank; after it, blanks separate, quotes group, and backslashes escape
/// only before a quote.
std::vector<std::string> SplitCommandLine(std::string_view line);

/// The text after the program name and the blanks that follow it, as the program sees it.
std::string_view CommandTail(std::string_view line);

/// True when the name ends in .bat or .cmd, in any case.
bool IsBatchFileName(std::string_view name);

/// The command line a started program gets: the program in double quotes (as it is when it
/// already holds one), two blanks, then the argument text.
std::string BuildCommandLine(const std::string &program, const std::string &arguments);

} // namespace platform
