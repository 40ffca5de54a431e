// Text helpers shared by the script builders and the field hints.
#include "core/text.h"

#include <algorithm>

namespace core {

// Stateless helpers that work on bytes and return new strings, except for the comparison at the
// end. The searching ones scan from the left and step past each match, so matches never overlap.
// Splitting an empty text gives no lines at all, while two markers in a row give an empty line
// between them.
std::vector<std::string> SplitMarkedLines(std::string_view text) {
    std::vector<std::string> lines;
    for (;;) {
        const size_t at = text.find(kLineMarker);
        if (at == std::string_view::npos)
            break;
        lines.emplace_back(text.substr(0, at));
        text.remove_prefix(at + kLineMarker.size());
    }
    if (!text.empty())
        lines.emplace_back(text);
    return lines;
}

std::string ReplaceAll(std::string_view text, std::string_view placeholder,
                       std::string_view value) {
    // An empty placeholder is found at every position without moving the scan forward, so the
    // loops below would not end.
    if (placeholder.empty())
        return std::string(text);
    // Measured first, so that a long value is copied once into a result of its final size.
    size_t size = text.size();
    // Must step through the same matches as the copying loop. Replacing "aa" in "aaa" by "b" finds
    // one match: 3 - 2 + 1 = 2, the size of "ba".
    for (size_t at = text.find(placeholder); at != std::string_view::npos;
         at = text.find(placeholder, at + placeholder.size()))
        size = size - placeholder.size() + value.size();
    std::string result;
    result.reserve(size);
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(placeholder, from);
        if (at == std::string_view::npos)
            break;
        result.append(text, from, at - from);
        result.append(value);
        from = at + placeholder.size();
    }
    result.append(text, from);
    return result;
}

std::string Abbreviated(std::string_view name) {
    if (name.size() <= kLongestShownName)
        return std::string(name);
    // Cut between characters: a UTF-8 continuation byte is never the first or last kept.
    auto continuation = [&](size_t i) {
        return (static_cast<unsigned char>(name[i]) & 0xc0) == 0x80;
    };
    // Names here exceed 100 bytes, so the two kept parts cannot meet. The head moves back and the
    // tail moves forward, so a character lying across a cut is dropped whole: if a two-byte
    // character starts at byte 59, head becomes 59.
    size_t head = 60, tail = name.size() - 20;
    while (head > 0 && continuation(head))
        --head;
    while (tail < name.size() && continuation(tail))
        ++tail;
    // Counts the bytes that start a UTF-8 character, so 150 two-byte characters show as 150, not
    // 300.
    const size_t characters =
        static_cast<size_t>(std::count_if(name.begin(), name.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
        }));
    return std::string(name.substr(0, head)) + "..." + std::string(name.substr(tail)) + " (" +
           Grouped(characters) + " characters)";
}

std::string JoinLines(const std::vector<std::string> &lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text.append(i ? "\n" : "").append(lines[i]);
    return text;
}

std::string Joined(const std::vector<std::string> &parts, std::string_view last) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? std::string(last) : ", ") + parts[i];
    return text;
}

std::string ListedOf(const std::vector<std::string> &shown, std::uint64_t count) {
    std::string text = Joined(shown);
    if (count > shown.size())
        text += ", and " + Grouped(count - shown.size()) + " more";
    return text;
}

bool EqualsAsciiFolded(std::string_view a, std::string_view b) {
    // Keeps b[i] within range in the loop below. Bytes outside a-z are compared exactly.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i]))
            return false;
    return true;
}

} // namespace core
