// The UTF-8 and UTF-16 arithmetic of the fields.
#include "ui/field/utf.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace ui {

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Counts the bytes of 0x80 and above eight at a time: Make hands over tens of megabytes.
std::size_t CountNonAscii(std::string_view text) {
    std::size_t count = 0, i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        word &= 0x8080808080808080ULL;
        if (word)
            count += static_cast<std::size_t>(std::popcount(word));
    }
    for (; i < text.size(); ++i)
        count += (static_cast<unsigned char>(text[i]) & 0x80) != 0;
    return count;
}

// The UTF-16 code units of the first bytes of text: one for each character, two for one past
// U+FFFF (a four-byte sequence).
std::size_t Utf16Units(std::string_view text, std::size_t bytes) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < bytes && i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        units += !IsContinuation(text[i]) + (c >= 0xF0);
    }
    return units;
}

// The byte position of a UTF-16 offset into text; an offset inside a character's pair of
// units, or past the end, stops after that character.
std::size_t BytesOfUtf16(std::string_view text, std::size_t offset) {
    std::size_t units = 0, i = 0;
    while (i < text.size() && units < offset) {
        units += 1 + (static_cast<unsigned char>(text[i]) >= 0xF0);
        ++i;
        while (i < text.size() && IsContinuation(text[i]))
            ++i;
    }
    return i;
}

// The bytes that two texts share at their start and at their end, cut back to whole
// characters and never overlapping.
std::pair<std::size_t, std::size_t> SharedEnds(std::string_view from, std::string_view to) {
    const std::size_t shorter = std::min(from.size(), to.size());
    std::size_t head = 0;
    while (head < shorter && from[head] == to[head])
        ++head;
    while (head > 0 && head < from.size() && IsContinuation(from[head]))
        --head;
    std::size_t tail = 0;
    while (tail < shorter - head && from[from.size() - 1 - tail] == to[to.size() - 1 - tail])
        ++tail;
    while (tail > 0 && IsContinuation(from[from.size() - tail]))
        --tail;
    return {head, tail};
}

char32_t DecodeAt(const PieceText &text, std::size_t i, std::size_t *length) {
    const auto lead = static_cast<unsigned char>(text.At(i));
    std::size_t count = lead < 0x80    ? 1
                        : lead >= 0xF0 ? 4
                        : lead >= 0xE0 ? 3
                        : lead >= 0xC0 ? 2
                                       : 0;
    char32_t c = count == 1 ? lead : count == 2 ? lead & 0x1F : count == 3 ? lead & 0x0F : lead & 7;
    if (count == 0 || i + count > text.Size()) {
        *length = 1;
        return 0xFFFD;
    }
    for (std::size_t k = 1; k < count; ++k) {
        const char next = text.At(i + k);
        if (!IsContinuation(next)) {
            *length = 1;
            return 0xFFFD;
        }
        c = (c << 6) | (static_cast<unsigned char>(next) & 0x3F);
    }
    *length = count;
    return c;
}

} // namespace ui
