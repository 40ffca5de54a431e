// The rules of cmd's batch language that Velmora's scripts and its interpreter share: where
// words and the items of a FOR set part, how far a percent reference reaches, and which
// characters the interpreter expands or rewrites on their way to a command. core/ writes its
// scripts and reads their tests by them; batch/ runs the scripts by them.
#pragma once

#include <cstddef>
#include <string>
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

/// The character that joins COPY's sources into one file, outside quotes: "copy a+b c".
constexpr char kCopyJoin = '+';

/// The characters that make a name a pattern.
constexpr bool IsWildcard(char c) {
    return c == '*' || c == '?';
}

/// What the interpreter expands or rewrites on the way from a FOR set to a command: quotes,
/// percent references, the caret that escapes, the delayed expansion mark and the operators.
constexpr bool IsRewritten(char c) {
    return c == '"' || c == '%' || c == '^' || c == '!' || IsOperator(c);
}

/// The modifiers of a "%~" reference to an argument: "%~nx1".
constexpr bool IsTildeModifier(char c) {
    switch (c) {
    case 'f':
    case 'd':
    case 'p':
    case 'n':
    case 'x':
    case 's':
    case 'a':
    case 't':
    case 'z':
        return true;
    default:
        return false;
    }
}

/// The characters that part the folders of a path.
constexpr bool IsPathSeparator(char c) {
    return c == '\\' || c == '/';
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

/// CALL's second special-character phase: carets are used up outside quotes, quotes stay, and
/// an operator that the first pass had escaped ends the text (it is not run as an operator).
/// The text only ever shrinks, so it is done in place: a long CALL line is not copied.
inline void SecondSpecialPhase(std::string &text) {
    std::size_t out = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            quoted = c != '"';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '^') {
            if (i + 1 < text.size())
                text[out++] = text[++i];
            continue;
        } else if (IsOperator(c)) {
            break;
        }
        text[out++] = c;
    }
    text.resize(out);
}

} // namespace cmd
