// The long edit's text: a piece table of UTF-8.
#include "ui/field/piece_text.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace ui {

// Past the first piece, skip is 0 because from has reached that piece's start. With pieces of 5
// and 4 bytes, Slice(3, 7) copies 2 bytes from offset 3 of the first, then 2 from the start of the
// second.
std::string PieceText::Slice(std::size_t from, std::size_t to) const {
    std::string slice;
    to = std::min(to, m_size);
    // This also keeps an empty table away from Find, which needs a piece that holds the position.
    if (to <= from)
        return slice;
    slice.resize(to - from);
    char *out = slice.data();
    for (std::size_t k = Find(from); from < to; ++k) {
        const Piece &piece = m_pieces[k];
        const std::size_t skip = from - m_starts[k];
        const std::size_t count = std::min(piece.length - skip, to - from);
        std::memcpy(out, DataOf(piece) + skip, count);
        out += count;
        from += count;
    }
    return slice;
}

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
    m_typing = SIZE_MAX;
    // The cached pointer may refer to a replaced buffer; a cache length of 0 makes the next At
    // look its piece up again.
    Changed();
}

bool PieceText::Equals(std::string_view text) const {
    if (text.size() != m_size)
        return false;
    // The equal sizes checked above keep every piece's range inside text.
    for (std::size_t k = 0; k < m_pieces.size(); ++k)
        if (std::memcmp(DataOf(m_pieces[k]), text.data() + m_starts[k], m_pieces[k].length) != 0)
            return false;
    return true;
}

std::size_t PieceText::Find(std::size_t i) const {
    // The last start not above i marks the piece: with starts 0, 5, 9, position 5 gives index 2 -
    // 1 = 1.
    return static_cast<std::size_t>(std::upper_bound(m_starts.begin(), m_starts.end(), i) -
                                    m_starts.begin()) -
           1;
}

void PieceText::Locate(std::size_t i) const {
    const std::size_t k = Find(i);
    m_cacheFrom = m_starts[k];
    m_cacheLength = m_pieces[k].length;
    m_cacheData = DataOf(m_pieces[k]);
}

// Only table entries change, no text bytes move. At or past the end the result is the piece count,
// which serves as an insertion index or range end.
std::size_t PieceText::Split(std::size_t at) {
    if (at >= m_size)
        return m_pieces.size();
    const std::size_t k = Find(at);
    const std::size_t into = at - m_starts[k];
    if (into == 0)
        return k;
    Piece &piece = m_pieces[k];
    const Piece tail{piece.added, piece.offset + into, piece.length - into};
    piece.length = into;
    m_pieces.insert(m_pieces.begin() + static_cast<std::ptrdiff_t>(k + 1), tail);
    m_starts.insert(m_starts.begin() + static_cast<std::ptrdiff_t>(k + 1), at);
    if (m_typing != SIZE_MAX && m_typing > k)
        ++m_typing;
    return k + 1;
}

// Needs the start before from to be right already, and m_starts to be as long as m_pieces.
void PieceText::Reindex(std::size_t from) {
    for (std::size_t k = from; k < m_pieces.size(); ++k)
        m_starts[k] = k == 0 ? 0 : m_starts[k - 1] + m_pieces[k - 1].length;
}

void PieceText::Insert(std::size_t at, std::string_view text) {
    if (text.empty())
        return;
    Changed();
    // Typing on where the last insert ended lengthens its piece.
    if (m_typing < m_pieces.size()) {
        Piece &last = m_pieces[m_typing];
        // Both tests matter: the insert must touch the piece's end in the text, and the piece must
        // end the added buffer, since append writes only there.
        if (m_starts[m_typing] + last.length == at && last.offset + last.length == m_added.size()) {
            m_added.append(text);
            last.length += text.size();
            m_size += text.size();
            Reindex(m_typing + 1);
            return;
        }
    }
    // An insert adds at most two entries, a split tail and the new piece, so 2046 pieces may still
    // grow to 2048, while 2047 are merged first.
    if (m_pieces.size() + 2 > kMostPieces) {
        Assign(All()); // the table grew from edits all over: one text again
    }
    const std::size_t k = Split(at);
    const Piece added{true, m_added.size(), text.size()};
    m_added.append(text);
    m_pieces.insert(m_pieces.begin() + static_cast<std::ptrdiff_t>(k), added);
    // Position at is stored as given and Reindex starts after it, so at must not exceed Size().
    m_starts.insert(m_starts.begin() + static_cast<std::ptrdiff_t>(k), at);
    m_size += text.size();
    Reindex(k + 1);
    m_typing = k;
}

void PieceText::Erase(std::size_t at, std::size_t count) {
    // With 10 bytes, erasing 5 at 8 is cut to 2, and erasing at 12 to 0 without wrapping below
    // zero.
    count = std::min(count, m_size - std::min(at, m_size));
    if (count == 0)
        return;
    Changed();
    if (m_pieces.size() + 2 > kMostPieces)
        Assign(All());
    // The lower split comes first: the second one inserts only behind it, so first stays valid.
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
        // If the remembered piece was erased, the one before it takes over when it lies in the
        // added buffer. A piece behind the gap just shifts: erasing indexes 2 and 3 turns 6 into
        // 4.
        if (m_typing >= first && m_typing < end)
            m_typing = first > 0 && m_pieces[first - 1].added ? first - 1 : SIZE_MAX;
        else if (m_typing >= end)
            m_typing -= end - first;
    }
}

} // namespace ui
