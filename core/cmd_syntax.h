// The rules of cmd's batch language that Velmora's scripts and its interpreter share: where
// words and the items of a FOR set part, how far a percent reference reaches, and which
// characters the interpreter expands or rewrites on their way to a command. core/ writes its
// scripts and reads their tests by them; batch/ runs the scripts by them.
#pragma once

#include <cstddef>
#include <string_view>

namespace cmd {

/// Separators between a command and its arguments, between arguments, and between the items
/// of a FOR set outside quotes.
constexpr bool IsDelimiter(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '=' || c == '\x0b' ||
           c == '\x0c' || c == '\xff';
}
constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

/// The characters that join commands and redirect them, outside quotes.
constexpr bool IsOperator(char c) {
    return c == '&' || c == '|' || c == '<' || c == '>';
}

/// The characters that make a name a pattern.
constexpr bool IsWildcard(char c) {
    return c == '*' || c == '?';
}

/// What the interpreter expands or rewrites on the way from a FOR set to a command: quotes,
/// percent references, the caret that escapes, the delayed expansion mark and the operators.
constexpr bool IsRewritten(char c) {
    return c == '"' || c == '%' || c == '^' || c == '!' || IsOperator(c);
}

/// The forms a '%' starts in a batch file's first pass.
enum class Percent {
    Dropped,      // a lone '%': it vanishes
    Escaped,      // "%%": one '%'
    Argument,     // "%0" to "%9"
    AllArguments, // "%*"
    Tilde,        // "%~...": an argument's parts, whose length the modifiers decide
    Variable,     // "%name%", to the next '%'
};

/// The form of the percent reference at line[at] (a '%') and where it ends. For a tilde form
/// the end is the one the variable form would have, where the modifiers make no argument.
struct PercentReference {
    Percent form;
    std::size_t end;
};

constexpr PercentReference ReadPercent(std::string_view line, std::size_t at) {
    if (at + 1 >= line.size())
        return {Percent::Dropped, at + 1};
    const char next = line[at + 1];
    if (next == '%')
        return {Percent::Escaped, at + 2};
    if (next >= '0' && next <= '9')
        return {Percent::Argument, at + 2};
    if (next == '*')
        return {Percent::AllArguments, at + 2};
    const std::size_t close = line.find('%', at + 1);
    const Percent form = next == '~' ? Percent::Tilde : Percent::Variable;
    if (close == std::string_view::npos)
        return {form == Percent::Tilde ? form : Percent::Dropped, at + 1};
    return {form, close + 1};
}

} // namespace cmd
