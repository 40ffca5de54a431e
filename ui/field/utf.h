// The UTF-8 and UTF-16 arithmetic of the fields: the toolkits count UTF-16 code units, the
// long edit holds UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/field/piece_text.h"

namespace ui {

/// True for a byte that continues a UTF-8 sequence.
bool IsContinuation(char c);

/// The bytes of 0x80 and above in text.
std::size_t CountNonAscii(std::string_view text);

/// The UTF-16 code units of the first bytes of text: one for each character, two for one past
/// U+FFFF (a four-byte sequence).
std::size_t Utf16Units(std::string_view text, std::size_t bytes);

/// The byte position of a UTF-16 offset into text; an offset inside a character's pair of
/// units, or past the end, stops after that character.
std::size_t BytesOfUtf16(std::string_view text, std::size_t offset);

/// The bytes that two texts share at their start and at their end, cut back to whole
/// characters and never overlapping.
std::pair<std::size_t, std::size_t> SharedEnds(std::string_view from, std::string_view to);

/// Decodes the UTF-8 character that starts at byte i of text; a broken sequence reads as one
/// byte of U+FFFD.
char32_t DecodeAt(const PieceText &text, std::size_t i, std::size_t *length);

} // namespace ui
