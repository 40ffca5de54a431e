// Character classes and case rules of the batch language.
#pragma once

#include <string>
#include <string_view>

namespace batch {

/// Separators between a command and its arguments, and between arguments.
inline bool IsDelimiter(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '=' || c == '\x0b' ||
           c == '\x0c' || c == '\xff';
}
inline bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

/// Upper-cases for comparing names as Windows does; UTF-8 letters beyond ASCII too.
std::string FoldCase(std::string_view text);
/// True when the two names are equal without regard to case.
bool EqualsFolded(std::string_view a, std::string_view b);
/// ASCII-only lower case, for command names and keywords.
std::string AsciiLower(std::string_view text);

/// The text with every double quote removed.
std::string RemoveQuotes(std::string_view text);

/// Matches a name against a pattern of * and ? without regard to case; "*.*" matches all.
bool WildcardMatch(std::string_view pattern, std::string_view name);
bool HasWildcard(std::string_view text);

} // namespace batch
