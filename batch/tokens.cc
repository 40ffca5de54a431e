// The words of a command line.
#include "batch/tokens.h"

namespace batch {

CharSet WordEnds(std::string_view also) {
    return CharSet::Where([&](char c) {
        // The quote is a stop so that WordEndFrom can toggle its quoted state there; it does not
        // end a word.
        return IsDelimiter(c) || c == '"' || also.find(c) != std::string_view::npos;
    });
}

std::vector<std::pair<std::size_t, std::size_t>> WordSpans(const Rope &text) {
    std::vector<std::pair<std::size_t, std::size_t>> words;
    for (std::size_t i = SkipDelimiters(text); i < text.size(); i = SkipDelimiters(text, i)) {
        const std::size_t end = WordEndFrom(text, i);
        words.emplace_back(i, end - i);
        // The loop step skips delimiters from here, so trailing ones add no empty word.
        i = end;
    }
    return words;
}

} // namespace batch
