// The words of a command line, as every stage reads them: where one ends, where the next
// begins, and the words of a text.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace batch {

/// How a word is read. Grouped: quotes group, so a delimiter between them is part of the word
/// (a command's name, an argument, an item of a FOR set). AsShown: the word that cmd.exe
/// names in "... was unexpected at this time.", which ends at the first delimiter or line
/// break, quotes or not.
enum class Quotes { Grouped, AsShown };

/// The length of the word that starts text. Besides the delimiters, a character of alsoEnds
/// outside quotes ends it (COPY's '+').
std::size_t WordEnd(std::string_view text, Quotes quotes = Quotes::Grouped,
                    std::string_view alsoEnds = {});
/// Where the next word after from begins: past the delimiters there (text.size() if none).
std::size_t SkipDelimiters(std::string_view text, std::size_t from = 0);
/// The words of text, quotes grouping and kept, in order.
std::vector<std::string_view> Words(std::string_view text);

} // namespace batch
