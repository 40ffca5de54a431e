// The words of a command line, as every stage reads them: where one ends, where the next
// begins, and the words of a text.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/rope.h"
#include "batch/text.h"

namespace batch {

/// How a word is read. Grouped: quotes group, so a delimiter between them is part of the word
/// (a command's name, an argument, an item of a FOR set). AsShown: the word that cmd.exe
/// names in "... was unexpected at this time.", which ends at the first delimiter or line
/// break, quotes or not.
enum class Quotes { Grouped, AsShown };

/// Where the word that starts at from ends (in a std::string_view or a Rope).
template <typename Text>
std::size_t WordEndFrom(const Text &text, std::size_t from, Quotes quotes = Quotes::Grouped,
                        std::string_view alsoEnds = {}) {
    bool quoted = false;
    std::size_t i = from;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (quotes == Quotes::AsShown) {
            if (IsDelimiter(c) || c == '\n')
                break;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (IsDelimiter(c) ||
                               (!alsoEnds.empty() && alsoEnds.find(c) != std::string_view::npos))) {
            break;
        }
    }
    return i;
}
/// The same in a rope, from one character that may end the word to the next.
inline std::size_t WordEndFrom(const Rope &text, std::size_t from, Quotes quotes = Quotes::Grouped,
                               std::string_view alsoEnds = {}) {
    const CharSet ends = CharSet::Where([&](char c) {
        return IsDelimiter(c) ||
               (quotes == Quotes::AsShown ? c == '\n'
                                          : c == '"' || alsoEnds.find(c) != std::string_view::npos);
    });
    bool quoted = false;
    for (std::size_t i = from;;) {
        i = quoted ? text.find('"', i) : text.find_first_of(ends, i);
        if (i == Rope::npos)
            return text.size();
        if (quotes == Quotes::AsShown || text[i] != '"')
            return i;
        quoted = !quoted;
        ++i;
    }
}
/// The length of the word that starts text. Besides the delimiters, a character of alsoEnds
/// outside quotes ends it (COPY's '+').
inline std::size_t WordEnd(std::string_view text, Quotes quotes = Quotes::Grouped,
                           std::string_view alsoEnds = {}) {
    return WordEndFrom(text, 0, quotes, alsoEnds);
}
inline std::size_t WordEnd(const Rope &text, Quotes quotes = Quotes::Grouped,
                           std::string_view alsoEnds = {}) {
    return WordEndFrom(text, 0, quotes, alsoEnds);
}
/// Where the next word after from begins: past the delimiters there (text.size() if none).
template <typename Text> std::size_t SkipDelimitersFrom(const Text &text, std::size_t from) {
    while (from < text.size() && IsDelimiter(text[from]))
        ++from;
    return from;
}
inline std::size_t SkipDelimiters(std::string_view text, std::size_t from = 0) {
    return SkipDelimitersFrom(text, from);
}
inline std::size_t SkipDelimiters(const Rope &text, std::size_t from = 0) {
    return SkipDelimitersFrom(text, from);
}
/// The words of text, quotes grouping and kept, in order.
std::vector<std::string_view> Words(std::string_view text);
/// Where each word of text is, and its length.
template <typename Text>
std::vector<std::pair<std::size_t, std::size_t>> WordSpans(const Text &text) {
    std::vector<std::pair<std::size_t, std::size_t>> words;
    for (std::size_t i = SkipDelimiters(text); i < text.size(); i = SkipDelimiters(text, i)) {
        const std::size_t end = WordEndFrom(text, i);
        words.emplace_back(i, end - i);
        i = end;
    }
    return words;
}

} // namespace batch
