// The field's kinds and its one-line rules.
#include "ui/field/field_kind.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace ui {

std::uint64_t LongEditLimit(std::uint64_t memory) {
    const std::uint64_t most = std::numeric_limits<std::size_t>::max() / 2;
    return memory == 0 ? most : std::min(most, memory / 2 / kLongEditBytesPerCharacter);
}

bool NeedsOneLine(std::u16string_view text) {
    for (char16_t c : text)
        if (c < 0x20 || c == 0x7F || c == 0x85 || c == 0x2028 || c == 0x2029)
            return true;
    return false;
}

std::string OneLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue; // CR LF is one line break: the LF makes its blank
        if (c == '\r' || c == '\n' || c == '\t' || c == '\v' || c == '\f') {
            line += ' ';
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) == 0x85) {
            line += ' '; // U+0085, the next-line character
            ++i;
        } else if (c == 0xE2 && i + 2 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) | 1) == 0xA9) {
            line += ' '; // U+2028 and U+2029, the line and paragraph separators
            i += 2;
        } else if (c >= 0x20 && c != 0x7F) {
            line += static_cast<char>(c);
        }
    }
    return line;
}

FieldKind KindFor(FieldKind now, std::size_t length, bool editing) {
    if (length > kLongFieldFrom)
        return FieldKind::Long;
    if (now == FieldKind::Long && (editing || length >= kStockFieldBelow))
        return FieldKind::Long;
    return FieldKind::Stock;
}

FieldKind KindForText(FieldKind now, std::string_view text) {
    std::size_t units = 0; // UTF-16 code units, as the toolkits count a text's length
    for (std::size_t i = 0; i < text.size() && units <= kLongFieldFrom; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        units += (byte & 0xC0) != 0x80;
        units += byte >= 0xF0; // a character beyond the BMP takes two
    }
    return KindFor(now, units, false); // the program's text: no typing to keep going
}

} // namespace ui
