// The long single-line edit's model: piece table, caret and selection rules, undo and the
// layout of the visible part.
#include "ui/long_edit.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace ui {

// Half the memory divided by the bytes per character: 16 GiB gives 8 GiB / 4 = 2147483648
// characters. The cap of half of size_t decides where size_t is narrower than the 64-bit result,
// and also stands in when the memory is unknown (0).
std::uint64_t LongEditLimit(std::uint64_t memory) {
    const std::uint64_t most = std::numeric_limits<std::size_t>::max() / 2;
    return memory == 0 ? most : std::min(most, memory / 2 / kLongEditBytesPerCharacter);
}

// ---- PieceText -------------------------------------------------------------------------------

std::string PieceText::Slice(std::size_t from, std::size_t to) const {
    // Copies piece by piece. An end past the text is clamped and an empty or reversed range
    // returns before Find, which needs a position inside the text.
    std::string slice;
    to = std::min(to, m_size);
    if (to <= from)
        return slice;
    slice.resize(to - from);
    char *out = slice.data();
    for (std::size_t k = Find(from); from < to; ++k) {
        const Piece &piece = m_pieces[k];
        // Only the first piece can be entered in its middle. After it, from stands exactly at the
        // next piece's start, so skip is 0.
        const std::size_t skip = from - m_starts[k];
        const std::size_t count = std::min(piece.length - skip, to - from);
        std::memcpy(out, DataOf(piece) + skip, count);
        out += count;
        from += count;
    }
    return slice;
}

// Leaves one piece over the whole text, or an empty table for an empty text: no piece ever has
// length 0 here. Insert and Erase also use it to fold a table that has grown too large, so it must
// reset everything that refers to old pieces or buffers.
void PieceText::Assign(std::string text) {
    m_original = std::move(text);
    m_added.clear();
    m_added.shrink_to_fit();
    m_size = m_original.size();
    m_pieces.clear();
    m_starts.clear();
    if (m_size > 0) {
        m_pieces.push_back({false, 0, m_size});
        m_starts.push_back(0);
    }
    // The remembered index belongs to the old table. SIZE_MAX means no piece can be lengthened by
    // typing.
    m_typing = SIZE_MAX;
    Changed();
}

// Compares in place, without building the whole text. The size check comes first, so each memcmp
// stays inside text.
bool PieceText::Equals(std::string_view text) const {
    if (text.size() != m_size)
        return false;
    for (std::size_t k = 0; k < m_pieces.size(); ++k)
        if (std::memcmp(DataOf(m_pieces[k]), text.data() + m_starts[k], m_pieces[k].length) != 0)
            return false;
    return true;
}

// The last piece whose start is not past i. With starts 0, 5, 9 and i = 5, upper_bound gives index
// 2, so the piece is 1. An empty table would wrap around below zero, hence the need for i <
// Size().
std::size_t PieceText::Find(std::size_t i) const {
    return static_cast<std::size_t>(std::upper_bound(m_starts.begin(), m_starts.end(), i) -
                                    m_starts.begin()) -
           1;
}

// Remembers one piece for At, as a raw pointer into a buffer. Each change of the text must call
// Changed, since appending may move the buffer and splitting changes the pieces; a cached length
// of 0 makes the next At come here again.
void PieceText::Locate(std::size_t i) const {
    const std::size_t k = Find(i);
    m_cacheFrom = m_starts[k];
    m_cacheLength = m_pieces[k].length;
    m_cacheData = DataOf(m_pieces[k]);
}

// With pieces starting at 0, 5, 9, a split at 7 shortens piece 1 to two bytes, adds its tail as
// piece 2 and returns 2; a split at 5 changes nothing and returns 1. At the end of the text it
// returns the index past the last piece, where an insertion appends.
std::size_t PieceText::Split(std::size_t at) {
    if (at >= m_size)
        return m_pieces.size();
    const std::size_t k = Find(at);
    const std::size_t into = at - m_starts[k];
    if (into == 0)
        return k;
    Piece &piece = m_pieces[k];
    // The tail is copied out before the insertion, which may move the vector and leave the
    // reference dangling.
    const Piece tail{piece.added, piece.offset + into, piece.length - into};
    piece.length = into;
    m_pieces.insert(m_pieces.begin() + static_cast<std::ptrdiff_t>(k + 1), tail);
    m_starts.insert(m_starts.begin() + static_cast<std::ptrdiff_t>(k + 1), at);
    // Pieces after k move up by one, and the typing index has to move with them.
    if (m_typing != SIZE_MAX && m_typing > k)
        ++m_typing;
    return k + 1;
}

// Recomputes starts from piece from onwards, relying on the start before it being right. Both
// vectors must already have equal length.
void PieceText::Reindex(std::size_t from) {
    for (std::size_t k = from; k < m_pieces.size(); ++k)
        m_starts[k] = k == 0 ? 0 : m_starts[k - 1] + m_pieces[k - 1].length;
}

// Requires at to be no more than Size(). The bytes always go to the end of m_added; only the table
// says where they stand in the text, so existing bytes are never moved to make room.
void PieceText::Insert(std::size_t at, std::string_view text) {
    if (text.empty())
        return;
    Changed();
    // Typing on where the last insert ended lengthens its piece.
    if (m_typing < m_pieces.size()) {
        Piece &last = m_pieces[m_typing];
        // Two conditions: the insertion is at the end of that piece in the text, and the piece
        // ends where m_added ends. Without the second, lengthening it would take in bytes that
        // belong to another piece or were left behind by an erasure.
        if (m_starts[m_typing] + last.length == at && last.offset + last.length == m_added.size()) {
            m_added.append(text);
            last.length += text.size();
            m_size += text.size();
            Reindex(m_typing + 1);
            return;
        }
    }
    // An insertion adds at most two pieces, the tail of a split and the new one, so the check
    // before it keeps the table within kMostPieces. Folding costs a copy of the whole text.
    if (m_pieces.size() + 2 > kMostPieces) {
        Assign(All()); // the table grew from edits all over: one text again
    }
    const std::size_t k = Split(at);
    const Piece added{true, m_added.size(), text.size()};
    m_added.append(text);
    m_pieces.insert(m_pieces.begin() + static_cast<std::ptrdiff_t>(k), added);
    m_starts.insert(m_starts.begin() + static_cast<std::ptrdiff_t>(k), at);
    m_size += text.size();
    Reindex(k + 1);
    m_typing = k;
}

void PieceText::Erase(std::size_t at, std::size_t count) {
    // Clamped by subtraction rather than by testing at + count, which could overflow for a huge
    // count. A start past the end leaves 0 to erase.
    count = std::min(count, m_size - std::min(at, m_size));
    if (count == 0)
        return;
    Changed();
    if (m_pieces.size() + 2 > kMostPieces)
        Assign(All());
    // The first split must come before the second: splitting later in the text inserts after first
    // and leaves that index valid, while the other order would shift end. Between them lie whole
    // pieces, which are dropped from the table; their bytes stay in the buffers.
    const std::size_t first = Split(at);
    const std::size_t end = Split(at + count);
    m_pieces.erase(m_pieces.begin() + static_cast<std::ptrdiff_t>(first),
                   m_pieces.begin() + static_cast<std::ptrdiff_t>(end));
    m_starts.erase(m_starts.begin() + static_cast<std::ptrdiff_t>(first),
                   m_starts.begin() + static_cast<std::ptrdiff_t>(end));
    m_size -= count;
    Reindex(first);
    // A backspace right after typing takes from the end of the typed piece, which typing
    // then lengthens again.
    if (m_typing != SIZE_MAX) {
        if (m_typing >= first && m_typing < end)
            m_typing = first > 0 && m_pieces[first - 1].added ? first - 1 : SIZE_MAX;
        else if (m_typing >= end)
            m_typing -= end - first;
    }
}

// ---- characters ------------------------------------------------------------------------------

namespace {

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Counts the bytes of 0x80 and above eight at a time: Make hands over tens of megabytes.
std::size_t CountNonAscii(std::string_view text) {
    std::size_t count = 0, i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        // memcpy reads the eight bytes whatever their alignment.
        std::memcpy(&word, text.data() + i, 8);
        // Keeps the top bit of each byte, so the popcount is the number of bytes of 0x80 and
        // above. These are bytes, not characters: é (C3 A9) counts as 2.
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
        // A lead byte counts 1 and one of F0 or above counts 1 more, while continuation bytes
        // count 0: F0 9F 98 80 gives 2.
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
    // Matching bytes may end inside a character: é (C3 A9) and è (C3 A8) share C3. The head then
    // steps back to the character's start, here to 0.
    while (head > 0 && head < from.size() && IsContinuation(from[head]))
        --head;
    std::size_t tail = 0;
    // Limiting the tail to what the head left over keeps the two from overlapping. From "aa" to
    // "aaa" the head is 2 and the tail 0, so the change is one inserted "a".
    while (tail < shorter - head && from[from.size() - 1 - tail] == to[to.size() - 1 - tail])
        ++tail;
    while (tail > 0 && IsContinuation(from[from.size() - tail]))
        --tail;
    return {head, tail};
}

} // namespace

// Has to cover the same characters as OneLine, or text needing conversion would be passed over.
// Here they are single UTF-16 units, there UTF-8 byte sequences.
bool NeedsOneLine(std::u16string_view text) {
    for (char16_t c : text)
        if (c < 0x20 || c == 0x7F || c == 0x85 || c == 0x2028 || c == 0x2029)
            return true;
    return false;
}

// "a\r\nb\tc" becomes "a b c". The result is never longer than the input, which the reserve relies
// on. Bytes of other non-ASCII characters pass through unchanged.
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

// The two thresholds keep a field from flipping back and forth. A length of 300 leaves either kind
// as it is; 513 makes it Long; below 256 a Long field turns Stock only once editing is false.
FieldKind KindFor(FieldKind now, std::size_t length, bool editing) {
    if (length > kLongFieldFrom)
        return FieldKind::Long;
    if (now == FieldKind::Long && (editing || length >= kStockFieldBelow))
        return FieldKind::Long;
    return FieldKind::Stock;
}

FieldKind KindForText(FieldKind now, std::string_view text) {
    std::size_t units = 0; // UTF-16 code units, as the toolkits count a text's length
    // Stops as soon as the count passes kLongFieldFrom, because KindFor treats all greater lengths
    // alike.
    for (std::size_t i = 0; i < text.size() && units <= kLongFieldFrom; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        units += (byte & 0xC0) != 0x80;
        units += byte >= 0xF0; // a character beyond the BMP takes two
    }
    return KindFor(now, units, false); // the program's text: no typing to keep going
}

// Needs i < Size(). C3 A9 gives 3 << 6 | 0x29 = 0xE9. On a broken sequence the length is 1, never
// 0, so loops that advance by it always make progress.
char32_t DecodeAt(const PieceText &text, std::size_t i, std::size_t *length) {
    const auto lead = static_cast<unsigned char>(text.At(i));
    std::size_t count = lead < 0x80    ? 1
                        : lead >= 0xF0 ? 4
                        : lead >= 0xE0 ? 3
                        : lead >= 0xC0 ? 2
                                       : 0;
    char32_t c = count == 1 ? lead : count == 2 ? lead & 0x1F : count == 3 ? lead & 0x0F : lead & 7;
    // Covers a stray continuation byte and a sequence cut off by the end of the text, whose
    // missing bytes must not be read through At.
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

std::size_t LongEdit::Next(std::size_t position) const {
    if (position >= Size())
        return Size();
    std::size_t length;
    DecodeAt(m_text, position, &length);
    return position + length;
}

// Steps back over at most three continuation bytes, the most a character has, then checks that
// decoding forward from there ends at position. If not, the bytes are broken and it goes back just
// one: in "a" followed by a lone 0x80, Previous(2) is 1, matching how Next walks them.
std::size_t LongEdit::Previous(std::size_t position) const {
    if (position == 0)
        return 0;
    std::size_t p = position - 1;
    for (int k = 0; k < 3 && p > 0 && IsContinuation(m_text.At(p)); ++k)
        --p;
    return Next(p) == position ? p : position - 1;
}

std::size_t LongEdit::Utf16Length() const {
    return Utf16OfPosition(Size());
}

// ASCII text answers at once. Otherwise each character before position is decoded, so the cost
// grows with the distance from the start.
std::size_t LongEdit::Utf16OfPosition(std::size_t position) const {
    if (IsAscii())
        return position;
    std::size_t units = 0;
    for (std::size_t i = 0; i < position;) {
        std::size_t length;
        units += DecodeAt(m_text, i, &length) > 0xFFFF ? 2 : 1;
        i += length;
    }
    return units;
}

std::size_t LongEdit::PositionOfUtf16(std::size_t offset) const {
    if (IsAscii())
        return std::min(offset, Size());
    std::size_t units = 0, i = 0;
    // An offset between the two units of a pair stops after the character: offset 1 into a text of
    // one four-byte character gives position 4.
    while (i < Size() && units < offset) {
        std::size_t length;
        units += DecodeAt(m_text, i, &length) > 0xFFFF ? 2 : 1;
        i += length;
    }
    return i;
}

// ---- the text --------------------------------------------------------------------------------

void LongEdit::SetText(std::string text) {
    // An equal text changes nothing: no change event, the caret and selection stay.
    if (m_text.Equals(text))
        return;
    // Recorded before the text is moved away and replaced, as it needs both sizes. The old text is
    // not kept, so removedKept is true only when there was nothing to remove.
    m_lastChange = {0, Size(), text.size(), {}, Size() == 0};
    m_nonAscii = CountNonAscii(text);
    m_text.Assign(std::move(text));
    m_caret = m_anchor = Size();
    // Steps hold byte positions in the old text and would edit the wrong places in the new one.
    m_steps.clear();
    m_done = 0;
    Changed();
}

// Turns each pair of neighbouring states into one step holding just their difference. States "ab",
// "abc" with the present "abcd" give the insertion of "c" at 2 and of "d" at 3. The text itself is
// not changed, so no change event runs.
void LongEdit::TakeHistory(const std::vector<EditState> &earlier) {
    std::vector<Step> steps;
    steps.reserve(earlier.size());
    const std::string now = earlier.empty() ? std::string() : Text();
    for (std::size_t i = 0; i < earlier.size(); ++i) {
        const std::string &from = earlier[i].text;
        const std::string_view next = i + 1 < earlier.size() ? earlier[i + 1].text : now;
        const auto [head, tail] = SharedEnds(from, next);
        // The final false marks the step as not typed, so the next character typed starts a step
        // of its own instead of joining an imported one.
        steps.push_back({head, from.substr(head, from.size() - head - tail),
                         std::string(next.substr(head, next.size() - head - tail)),
                         BytesOfUtf16(from, earlier[i].caret),
                         BytesOfUtf16(from, earlier[i].anchor), false});
    }
    m_steps = std::move(steps);
    m_done = m_steps.size();
}

// Undoes the steps on a copy of the text, leaving the model alone. It ends at the first state that
// is too long rather than skipping it, since each step applies only to the text right after it. A
// present text over limit gives no states at all.
std::vector<EditState> LongEdit::History(std::size_t limit, std::size_t most) const {
    std::vector<EditState> states;
    if (Utf16Length() > limit)
        return states;
    std::string text = Text();
    for (std::size_t k = m_done; k > 0 && states.size() < most; --k) {
        const Step &step = m_steps[k - 1];
        // The text before the step, counted before it is built: a step may have put in or
        // taken out millions of characters.
        if (text.size() - step.inserted.size() + step.removed.size() > 4 * limit)
            break;
        text.replace(step.at, step.inserted.size(), step.removed);
        if (Utf16Units(text, text.size()) > limit)
            break;
        states.push_back(
            {text, Utf16Units(text, step.caretBefore), Utf16Units(text, step.anchorBefore)});
    }
    std::reverse(states.begin(), states.end());
    return states;
}

void LongEdit::ReplaceRange(std::size_t at, std::size_t removed, std::string_view text) {
    at = std::min(at, Size());
    removed = std::min(removed, Size() - at);
    if (removed == text.size() && m_text.Slice(at, at + removed) == text)
        return;
    Replace(at, removed, text);
    // Replacing 3 bytes at 2 with 5 moves a caret at 6 to 8 and one at 4, inside the range, to 7,
    // the end of the new text; one at 2 stays. When nothing is removed, a caret exactly at the
    // insertion moves behind the new text.
    const auto keep = [&](std::size_t position) {
        if (position >= at + removed)
            return position - removed + text.size();
        return position > at ? at + text.size() : position;
    };
    m_caret = keep(m_caret);
    m_anchor = keep(m_anchor);
    m_steps.clear();
    m_done = 0;
    Changed();
}

// Callers run this last, so the handler sees the text, caret, selection and undo state already in
// agreement.
void LongEdit::Changed() {
    if (onChanged)
        onChanged();
}

// ---- caret and selection ---------------------------------------------------------------------

void LongEdit::SetCaret(std::size_t position, bool extend) {
    position = std::min(position, Size());
    // Upholds the rule that positions stand at a character's start, also for a caller's arbitrary
    // byte offset.
    while (position > 0 && position < Size() && IsContinuation(m_text.At(position)))
        --position;
    m_caret = position;
    if (!extend)
        m_anchor = position;
}

void LongEdit::Move(Motion motion, bool extend) {
    std::size_t to = m_caret;
    switch (motion) {
    case Motion::Left:
        // Without Shift, a selection collapses to its start.
        to = HasSelection() && !extend ? SelectionStart() : Previous(m_caret);
        break;
    case Motion::Right:
        to = HasSelection() && !extend ? SelectionEnd() : Next(m_caret);
        break;
    case Motion::WordLeft:
        // Word motions start from the caret even with a selection, which SetCaret then drops
        // unless extend is set.
        to = WordBoundary(m_caret, false);
        break;
    case Motion::WordRight:
        to = WordBoundary(m_caret, true);
        break;
    case Motion::Home:
        to = 0;
        break;
    case Motion::End:
        to = Size();
        break;
    }
    SetCaret(to, extend);
}

void LongEdit::SelectAll() {
    m_anchor = 0;
    m_caret = Size();
}

// 0: blank, 1: punctuation, 2: a word character (letters, digits, '_' and every non-ASCII one).
int LongEdit::ClassAt(std::size_t position) const {
    const auto c = static_cast<unsigned char>(m_text.At(position));
    if (c == ' ')
        return 0;
    // Setting bit 0x20 folds capitals onto small letters: 'A' (0x41) becomes 'a' (0x61).
    if (c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'))
        return 2;
    return 1;
}

// In "foo  bar", forward from 1 gives 5, the start of "bar", and backward from 5 gives 0. Forward
// skips blanks after the run, backward skips them before it, so both land on the start of a run or
// an end of the text.
std::size_t LongEdit::WordBoundary(std::size_t position, bool forward) const {
    if (forward) {
        // To the start of the next word: past this run, then past the blanks after it.
        if (position >= Size())
            return Size();
        const int kind = ClassAt(position);
        while (position < Size() && ClassAt(position) == kind)
            position = Next(position);
        while (position < Size() && ClassAt(position) == 0)
            position = Next(position);
        return position;
    }
    while (position > 0 && ClassAt(Previous(position)) == 0)
        position = Previous(position);
    if (position == 0)
        return 0;
    const int kind = ClassAt(Previous(position));
    while (position > 0 && ClassAt(Previous(position)) == kind)
        position = Previous(position);
    return position;
}

std::pair<std::size_t, std::size_t> LongEdit::WordAround(std::size_t position) const {
    if (Empty())
        return {0, 0};
    // A position at or past the end takes the last character, so a double click behind the text
    // selects its last run.
    position = std::min(position, Previous(Size()));
    while (position > 0 && position < Size() &&
           (static_cast<unsigned char>(m_text.At(position)) & 0xC0) == 0x80)
        --position;
    const int kind = ClassAt(position);
    std::size_t start = position, end = position;
    while (start > 0 && ClassAt(Previous(start)) == kind)
        start = Previous(start);
    while (end < Size() && ClassAt(end) == kind)
        end = Next(end);
    return {start, end};
}

void LongEdit::SelectWordAt(std::size_t position) {
    if (Empty())
        return;
    const auto [start, end] = WordAround(position);
    m_anchor = start;
    m_caret = end;
}

// With "abcd" at 10 pixels each and 1 to 3 selected, the runs are 0-1 at x 0, 1-3 at x 10 and 3-4
// at x 30. The runs join without gaps.
std::vector<LongEdit::Run> LongEdit::VisibleRuns(int viewWidth, const Measure &measure,
                                                 bool focused) const {
    std::vector<Run> runs;
    const std::size_t end = VisibleEnd(viewWidth, measure);
    // Without focus both ends are 0, which makes the half-open range empty and every character
    // unselected.
    const std::size_t selStart = focused ? SelectionStart() : 0;
    const std::size_t selEnd = focused ? SelectionEnd() : 0;
    int x = 0;
    for (std::size_t i = m_scroll; i < end;) {
        std::size_t length;
        const char32_t c = DecodeAt(m_text, i, &length);
        const bool selected = i >= selStart && i < selEnd;
        if (runs.empty() || runs.back().selected != selected)
            runs.push_back({i, i, x, selected});
        i += length;
        runs.back().to = i;
        x += measure(c);
    }
    return runs;
}

// Change records only the length of what was inserted, so the bytes are read from the present
// text, where they still stand after at.
TextChange LastTextChange(const LongEdit &edit) {
    const LongEdit::Change &change = edit.LastChange();
    return {change.at, change.removed, edit.Slice(change.at, change.at + change.inserted)};
}

// The positions are counted in from, the text before the change. From "aéb" to "aéxb" the shared
// head is 3 bytes, which gives at 2, removed 0 and inserted "x".
Utf16Change ChangeBetween(std::string_view from, std::string_view to) {
    const auto [head, tail] = SharedEnds(from, to);
    return {Utf16Units(from, head), Utf16Units(from.substr(head), from.size() - head - tail),
            std::string(to.substr(head, to.size() - head - tail))};
}

// History "a", "ab" with now "abc" gives first "a" and the insertions "b" at 1 and "c" at 2. An
// empty history gives now itself and no changes.
HistoryReplay Replay(const std::vector<EditState> &history, std::string_view now) {
    HistoryReplay replay{std::string(history.empty() ? now : history.front().text), {}};
    for (std::size_t i = 0; i < history.size(); ++i) {
        const std::string_view next = i + 1 < history.size() ? history[i + 1].text : now;
        replay.changes.push_back(ChangeBetween(history[i].text, next));
    }
    return replay;
}

std::vector<EditState> ReadHistory(const std::function<bool()> &undo,
                                   const std::function<EditState()> &state,
                                   const std::function<void()> &redo) {
    // Bounded, should an edit's undo ever not come to an end.
    constexpr std::size_t kMostSteps = 100000;
    std::vector<EditState> states;
    // The state is read after each undo, so the present text is not among the states and the
    // newest earlier one comes first, until the reversal below.
    while (states.size() < kMostSteps && undo())
        states.push_back(state());
    // Redoes exactly as many steps as were undone, which brings the edit back to where it stood,
    // also when the bound ended the loop.
    for (std::size_t i = 0; i < states.size(); ++i)
        redo();
    std::reverse(states.begin(), states.end());
    return states;
}

// ---- actions, keys and the menu ----------------------------------------------------------------

EditAction ActionForKey(EditKey key, char letter, bool shift, bool control) {
    using A = EditAction;
    switch (key) {
    case EditKey::Left:
        return control ? (shift ? A::SelectWordLeft : A::WordLeft)
                       : (shift ? A::SelectLeft : A::Left);
    case EditKey::Right:
        return control ? (shift ? A::SelectWordRight : A::WordRight)
                       : (shift ? A::SelectRight : A::Right);
    case EditKey::Home:
        return shift ? A::SelectHome : A::Home;
    case EditKey::End:
        return shift ? A::SelectEnd : A::End;
    case EditKey::Backspace:
        return control ? A::BackspaceWord : A::Backspace;
    case EditKey::Delete:
        // Shift is tested before Ctrl, so Shift+Ctrl+Delete cuts. For Insert, Ctrl is tested first
        // and both together copy.
        return shift ? A::Cut : control ? A::DeleteWord : A::Delete;
    case EditKey::Insert:
        return control ? A::Copy : shift ? A::Paste : A::None;
    case EditKey::Letter:
        if (!control)
            return A::None;
        // Letters are matched as capitals only; the caller must pass 'A', not 'a'.
        switch (letter) {
        case 'A':
            return A::SelectAll;
        case 'C':
            return A::Copy;
        case 'V':
            return A::Paste;
        case 'X':
            return A::Cut;
        case 'Y':
            return A::Redo;
        case 'Z':
            return shift ? A::Redo : A::Undo;
        default:
            return A::None;
        }
    }
    return A::None;
}

// The result says whether the action applied, not whether the text changed: Undo with an empty
// history or Left at the start still gives true. Cut, Copy and DeleteSelection give false without
// a selection.
bool Perform(LongEdit &edit, EditAction action, EditClipboard &clipboard) {
    using A = EditAction;
    using M = LongEdit::Motion;
    switch (action) {
    case A::None:
        return false;
    case A::Left:
    case A::SelectLeft:
        edit.Move(M::Left, action == A::SelectLeft);
        return true;
    case A::Right:
    case A::SelectRight:
        edit.Move(M::Right, action == A::SelectRight);
        return true;
    case A::WordLeft:
    case A::SelectWordLeft:
        edit.Move(M::WordLeft, action == A::SelectWordLeft);
        return true;
    case A::WordRight:
    case A::SelectWordRight:
        edit.Move(M::WordRight, action == A::SelectWordRight);
        return true;
    case A::Home:
    case A::SelectHome:
        edit.Move(M::Home, action == A::SelectHome);
        return true;
    case A::End:
    case A::SelectEnd:
        edit.Move(M::End, action == A::SelectEnd);
        return true;
    case A::Backspace:
    case A::BackspaceWord:
        edit.Backspace(action == A::BackspaceWord);
        return true;
    case A::Delete:
    case A::DeleteWord:
        edit.DeleteForward(action == A::DeleteWord);
        return true;
    case A::CutToEnd: // as the stock edit's Ctrl+K: the rest of the line to the clipboard
        // Extending keeps the anchor, so with the caret at 3 of 8 and no selection, 3 to 8 is
        // selected and cut. At the end nothing gets selected, and Cut then gives false and leaves
        // the clipboard alone.
        edit.Move(M::End, true);
        return Perform(edit, A::Cut, clipboard);
    case A::Undo:
        edit.Undo();
        return true;
    case A::Redo:
        edit.Redo();
        return true;
    case A::Cut:
        if (!edit.HasSelection())
            return false;
        // The clipboard is filled before the removal, while the selection still exists.
        clipboard.SetText(edit.SelectedText());
        edit.Cut();
        return true;
    case A::Copy:
        if (!edit.HasSelection())
            return false;
        clipboard.SetText(edit.SelectedText());
        return true;
    case A::Paste:
        edit.Insert(clipboard.Text());
        return true;
    case A::DeleteSelection:
        if (!edit.HasSelection())
            return false;
        edit.DeleteForward();
        return true;
    case A::SelectAll:
        edit.SelectAll();
        return true;
    }
    return false;
}

std::vector<MenuEntry> MenuFor(const LongEdit &edit, bool clipboardHasText, bool withRedo) {
    std::vector<MenuEntry> menu;
    // The separator closes the undo group: it follows Undo when there is no Redo entry, else Redo.
    menu.push_back({EditAction::Undo, "&Undo", edit.CanUndo(), !withRedo});
    if (withRedo)
        menu.push_back({EditAction::Redo, "&Redo", edit.CanRedo(), true});
    menu.push_back({EditAction::Cut, "Cu&t", edit.HasSelection(), false});
    menu.push_back({EditAction::Copy, "&Copy", edit.HasSelection(), false});
    menu.push_back({EditAction::Paste, "&Paste", clipboardHasText, false});
    menu.push_back({EditAction::DeleteSelection, "&Delete", edit.HasSelection(), true});
    menu.push_back({EditAction::SelectAll, "Select &All", !edit.Empty(), false});
    return menu;
}

// ---- editing ---------------------------------------------------------------------------------

void LongEdit::Replace(std::size_t at, std::size_t removeCount, std::string_view insert) {
    m_lastChange = {at, removeCount, insert.size(), {}, removeCount <= kKeptRemoval};
    if (removeCount > 0) {
        // The removed bytes are taken before the erasure, as they are needed for the count and, up
        // to kKeptRemoval, for the last change.
        std::string removed = m_text.Slice(at, at + removeCount);
        m_nonAscii -= CountNonAscii(removed);
        m_text.Erase(at, removeCount);
        if (m_lastChange.removedKept)
            m_lastChange.removedText = std::move(removed);
    }
    m_text.Insert(at, insert);
    m_nonAscii += CountNonAscii(insert);
}

// The common path of the user's edits: record the step, change the text, put the caret behind the
// insertion, then notify. An edit that neither removes nor inserts returns early and so keeps what
// could be redone.
void LongEdit::Apply(std::size_t at, std::size_t removeCount, std::string_view insert,
                     bool typing) {
    if (removeCount == 0 && insert.empty())
        return;
    m_steps.resize(m_done); // a new edit drops what could be redone
    Step *last = m_steps.empty() ? nullptr : &m_steps.back();
    // After "a" typed at 5 the step ends at 6, so "b" typed at 6 joins it and one Undo removes
    // both. A removal never joins, and typing elsewhere starts a new step.
    const bool joins = typing && removeCount == 0 && last && last->typing &&
                       last->at + last->inserted.size() == at;
    if (joins) {
        last->inserted += insert;
    } else {
        // The removed text, caret and anchor have to be saved before Replace and the caret
        // assignment below overwrite them.
        m_steps.push_back({at, m_text.Slice(at, at + removeCount), std::string(insert), m_caret,
                           m_anchor, typing});
        m_done = m_steps.size();
    }
    Replace(at, removeCount, insert);
    m_caret = m_anchor = at + insert.size();
    Changed();
}

void LongEdit::Insert(std::string_view text) {
    const std::string line = OneLine(text);
    // OneLine may drop everything, for instance a lone control character. With a selection the
    // edit still goes on and removes it.
    if (line.empty() && !HasSelection())
        return;
    // A typed character, also one that replaces the selection, starts or goes on a step
    // that the characters typed right after it join, as in the system's edit.
    const bool typing = line.size() <= 4;
    Apply(SelectionStart(), SelectionEnd() - SelectionStart(), line, typing);
}

void LongEdit::Backspace(bool word) {
    if (HasSelection())
        return Apply(SelectionStart(), SelectionEnd() - SelectionStart(), {}, false);
    // At the start of the text both choices give 0, so Apply gets nothing to remove and records no
    // step.
    const std::size_t from = word ? WordBoundary(m_caret, false) : Previous(m_caret);
    Apply(from, m_caret - from, {}, false);
}

void LongEdit::DeleteForward(bool word) {
    if (HasSelection())
        return Apply(SelectionStart(), SelectionEnd() - SelectionStart(), {}, false);
    const std::size_t to = word ? WordBoundary(m_caret, true) : Next(m_caret);
    Apply(m_caret, to - m_caret, {}, false);
}

std::string LongEdit::Cut() {
    std::string text = SelectedText();
    if (!text.empty())
        Apply(SelectionStart(), text.size(), {}, false);
    return text;
}

void LongEdit::Undo() {
    if (!CanUndo())
        return;
    // The step stays in m_steps behind m_done, where Redo finds it until a new edit drops it.
    const Step &step = m_steps[--m_done];
    // The reverse of the step: for removed "x" and inserted "abc" at 2, three bytes at 2 give way
    // to "x". The positions fit because steps are undone strictly last to first.
    Replace(step.at, step.inserted.size(), step.removed);
    m_caret = step.caretBefore;
    m_anchor = step.anchorBefore;
    Changed();
}

void LongEdit::Redo() {
    if (!CanRedo())
        return;
    const Step &step = m_steps[m_done++];
    Replace(step.at, step.removed.size(), step.inserted);
    // The same place where Apply left the caret after the edit.
    m_caret = m_anchor = step.at + step.inserted.size();
    Changed();
}

// ---- layout ----------------------------------------------------------------------------------

void LongEdit::KeepCaretVisible(int viewWidth, const Measure &measure) {
    // Edits never adjust m_scroll, so after a change it may lie past the end or inside a
    // character. Both are mended before anything is decoded from it.
    m_scroll = std::min(m_scroll, Size());
    while (m_scroll > 0 && m_scroll < Size() && IsContinuation(m_text.At(m_scroll)))
        --m_scroll;
    const int room = std::max(1, viewWidth - 1); // the caret itself needs a pixel
    if (m_caret <= m_scroll) {
        m_scroll = m_caret;
    } else {
        // Walk back from the caret no further than the view is wide: the cost is the view's.
        int width = 0;
        std::size_t first = m_caret;
        while (first > m_scroll) {
            const std::size_t before = Previous(first);
            std::size_t length;
            width += measure(DecodeAt(m_text, before, &length));
            if (width > room)
                break;
            first = before;
        }
        // With 10-pixel characters, room 100, scroll 4 and caret 20, the walk takes ten characters
        // and stops at 10, the new scroll. If the walk reaches the old scroll, the caret was
        // already in view and nothing moves.
        if (first > m_scroll)
            m_scroll = first;
    }
    // A view that grew, or a text that shrank (an undone paste, say, whose caret goes back
    // before the view), leaves room at the right: earlier characters come back into view
    // while everything up to the end still fits.
    int used = 0;
    std::size_t end = m_scroll;
    while (end < Size() && used <= room) {
        std::size_t length;
        used += measure(DecodeAt(m_text, end, &length));
        end += length;
    }
    // Text still runs past the right edge, so there is no free room to fill.
    if (end < Size() || used > room)
        return;
    // With eight characters of 10 pixels, scroll 5 and room 60, the last three use 30 pixels, so
    // three more come in and the scroll becomes 2.
    while (m_scroll > 0) {
        const std::size_t before = Previous(m_scroll);
        std::size_t length;
        const int width = measure(DecodeAt(m_text, before, &length));
        if (used + width > room)
            break;
        used += width;
        m_scroll = before;
    }
}

std::size_t LongEdit::HitTest(int x, const Measure &measure) const {
    std::size_t position = m_scroll;
    int left = 0;
    // Left of the edge (a drag past it): the characters scrolled out, as far as the pointer
    // went, so the view follows it there as the stock edit's does.
    while (x < 0 && position > 0) {
        const std::size_t before = Previous(position);
        std::size_t length;
        const int width = measure(DecodeAt(m_text, before, &length));
        // The middle of a character decides. At width 10, x = -4 stays at the scroll position,
        // while x = -6 goes one character further left.
        if (x >= left - width / 2)
            return position;
        left -= width;
        position = before;
    }
    while (position < Size()) {
        std::size_t length;
        const int width = measure(DecodeAt(m_text, position, &length));
        // The nearer edge wins, a tie going right: with 10-pixel characters x = 14 gives the
        // position after the first character, x = 15 the one after the second.
        if (x < left + width / 2)
            break;
        left += width;
        position += length;
    }
    return position;
}

// Sums the widths from the scroll position, so the cost grows with the distance from it. A
// position past the end gives the width up to the end.
int LongEdit::XOf(std::size_t position, const Measure &measure) const {
    int x = 0;
    for (std::size_t i = m_scroll; i < position && i < Size();) {
        std::size_t length;
        x += measure(DecodeAt(m_text, i, &length));
        i += length;
    }
    return x;
}

std::size_t LongEdit::VisibleEnd(int viewWidth, const Measure &measure) const {
    std::size_t position = m_scroll;
    int x = 0;
    // A character cut by the right edge still counts as visible: a view of 25 pixels with 10-pixel
    // characters takes in three.
    while (position < Size() && x < viewWidth) {
        std::size_t length;
        x += measure(DecodeAt(m_text, position, &length));
        position += length;
    }
    return position;
}

} // namespace ui
