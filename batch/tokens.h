// The words of a command line, as every stage reads them: where one ends, where the next
// begins, and the words of a text.
#pragma once

#include <algorithm>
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

/// What ends a word read with Quotes::Grouped, outside quotes: the delimiters and the
/// characters of also (COPY's '+'). A reader that needs more than the delimiters makes its set
/// once and gives it to WordEndFrom.
CharSet WordEnds(std::string_view also = {});

/// Where the word that starts at from ends, from one character that may end it to the next:
/// ends, when given, is a WordEnds set for Quotes::Grouped.
inline std::size_t WordEndFrom(const Rope &text, std::size_t from, Quotes quotes = Quotes::Grouped,
                               const CharSet *ends = nullptr) {
    static const CharSet kGrouped = WordEnds();
    static const CharSet kAsShown =
        CharSet::Where([](char c) { return IsDelimiter(c) || c == '\n'; });
    const CharSet &stops = quotes == Quotes::AsShown ? kAsShown : ends ? *ends : kGrouped;
    bool quoted = false;
    for (std::size_t i = from;;) {
        i = quoted ? text.find('"', i) : text.find_first_of(stops, i);
        if (i == Rope::npos)
            return text.size();
        if (quotes == Quotes::AsShown || text[i] != '"')
            return i;
        quoted = !quoted;
        ++i;
    }
}
/// The length of the word that starts text.
inline std::size_t WordEnd(const Rope &text, Quotes quotes = Quotes::Grouped,
                           const CharSet *ends = nullptr) {
    return WordEndFrom(text, 0, quotes, ends);
}
/// Where the next word after from begins: past the delimiters there (text.size() if none).
inline std::size_t SkipDelimiters(const Rope &text, std::size_t from = 0) {
    static const CharSet kDelimiters = CharSet::Where(IsDelimiter);
    return std::min(text.find_first_not_of(kDelimiters, from), text.size());
}
/// Where each word of text is, and its length, quotes grouping and kept, in order.
std::vector<std::pair<std::size_t, std::size_t>> WordSpans(const Rope &text);

} // namespace batch
