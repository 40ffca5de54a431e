// When a field is the toolkit's own edit and when the long edit, what it costs, and what
// a field makes of the text it is given: the one-line rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui {

/// What the field costs in memory for each character it holds, beyond nothing else: its UTF-8
/// text (one byte for the digits and commas Make writes), what was typed since, and the copy that
/// Create reads, with room to spare.
constexpr std::uint64_t kLongEditBytesPerCharacter = 4;

/// The longest text the field takes on a machine of that much physical memory (0: not known):
/// what half the memory holds.
std::uint64_t LongEditLimit(std::uint64_t physicalMemory);

/// What a field makes of typed, pasted or dropped text, as it holds one line: every line break
/// (CR LF being one) and tab becomes a blank, since a blank separates items in the scripts'
/// lists and keeps a name on its line; other control characters are dropped.
std::string OneLine(std::string_view text);
/// True when OneLine would change the text, read in the UTF-16 the toolkits hand over: a quick
/// look before any conversion.
bool NeedsOneLine(std::u16string_view text);

/// Every edit of the window is the toolkit's own edit up to this many characters (UTF-16 code
/// units), where a keystroke in that edit costs about twice one on a short text, and the long
/// edit beyond; text, caret, selection and focus go across with the change.
constexpr std::size_t kLongFieldFrom = 512;
/// A long field whose text has become shorter than this is the toolkit's edit again once
/// the user has left it, so the undo history of the edit in hand is kept while typing.
constexpr std::size_t kStockFieldBelow = 256;

enum class FieldKind { Stock, Long };

/// The kind a field is to be, now this kind, with a text this long; editing while the user
/// is in the field (it keeps a long field long until left).
FieldKind KindFor(FieldKind now, std::size_t length, bool editing);

/// The kind for a whole new text set by the program (UTF-8); only as much of it is counted as
/// decides the kind, so a long text costs no more than a short one.
FieldKind KindForText(FieldKind now, std::string_view text);

/// True when replacing selected of length characters by inserted ones passes the stock
/// edit's length: such a paste or drop goes to the long edit directly.
constexpr bool PassesStockLength(std::size_t length, std::size_t selected, std::size_t inserted) {
    return length - selected + inserted > kLongFieldFrom;
}

} // namespace ui
