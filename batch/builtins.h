// The builtin commands, by name: their table, and how far a command's name is read for one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace batch {

/// The builtins' names, lower case, in the order of their table (builtins.cc), which holds
/// exactly these.
inline constexpr std::string_view kBuiltinNames[] = {"call",  "cls", "copy",  "del", "echo",
                                                     "erase", "md",  "mkdir", "rem"};

/// How far the start of a command is read for a builtin's name: the longest of them.
inline constexpr std::size_t kLongestBuiltinName = [] {
    std::size_t longest = 0;
    for (const std::string_view name : kBuiltinNames)
        longest = std::max(longest, name.size());
    return longest;
}();

/// The commands the interpreter knows, upper case and in alphabetical order, comma-separated:
/// the builtins and FOR, as its usage and its manual page list them.
std::string KnownCommands();

class Interpreter;
class Rope;

/// A builtin gets the text after its name, starting with the character that ended the name.
using Builtin = void (*)(Interpreter &shell, Rope rest);

/// The builtin of that name (any case), or null.
Builtin FindBuiltin(std::string_view name);

} // namespace batch
