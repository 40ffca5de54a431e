// The words of a command line.
#include "batch/tokens.h"

#include "batch/text.h"

namespace batch {

std::size_t WordEnd(std::string_view text, Quotes quotes, std::string_view alsoEnds) {
    bool quoted = false;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (quotes == Quotes::AsShown) {
            if (IsDelimiter(c) || c == '\n')
                break;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (IsDelimiter(c) || alsoEnds.find(c) != std::string_view::npos)) {
            break;
        }
    }
    return i;
}

std::size_t SkipDelimiters(std::string_view text, std::size_t from) {
    while (from < text.size() && IsDelimiter(text[from]))
        ++from;
    return from;
}

std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    for (std::size_t i = SkipDelimiters(text); i < text.size(); i = SkipDelimiters(text, i)) {
        const std::size_t length = WordEnd(text.substr(i));
        words.push_back(text.substr(i, length));
        i += length;
    }
    return words;
}

} // namespace batch
