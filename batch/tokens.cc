// The words of a command line.
#include "batch/tokens.h"

#include "batch/text.h"

namespace batch {

// The words are views into text, which must outlive them. Each starts on a non-delimiter, so its
// length is at least 1 and the loop advances.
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
