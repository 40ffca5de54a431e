// Text helpers shared by the script builders and the field hints.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cmdlang/numbers.h"

namespace core {

/// The two characters backslash and 'n' that separate the lines of a stored multi-line text.
inline constexpr std::string_view kLineMarker = "\\n";

/// Splits a marked text into lines; a trailing marker gives no empty last line.
std::vector<std::string> SplitMarkedLines(std::string_view text);

/// Replaces every occurrence of placeholder, scanning from the left; inserted text is not
/// searched again by the same call.
std::string ReplaceAll(std::string_view text, std::string_view placeholder, std::string_view value);

/// The lines, each but the last followed by a line break.
std::string JoinLines(const std::vector<std::string> &lines);

/// The parts parted by ", ", the last two by last: "a, b and c" for " and ".
std::string Joined(const std::vector<std::string> &parts, std::string_view last = ", ");

/// The first of count names, as shown, parted by ", ", and ", and N more" for the rest:
/// "test.in03, test.ou03, and 7 more".
std::string ListedOf(const std::vector<std::string> &shown, std::uint64_t count);

/// True for the characters 0 to 9.
inline bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

/// The character in upper case when it is an ASCII letter.
inline char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

/// True when the two texts are equal but for the case of ASCII letters.
bool EqualsAsciiFolded(std::string_view a, std::string_view b);

using cmd::Grouped;

/// A name as a message shows it: whole up to kLongestShownName bytes; a longer one as its
/// start and end around "..." and its length in characters, so that a message about a name
/// of millions of characters stays a line.
inline constexpr std::size_t kLongestShownName = 100;
std::string Abbreviated(std::string_view name);

} // namespace core
