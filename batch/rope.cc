// A text held as pieces of other texts.
#include "batch/rope.h"

#include <algorithm>

namespace batch {

namespace {

// The first character at or after from, or the last at or before it, whose being in set is in.
size_t Forward(std::string_view text, const CharSet &set, size_t from, bool in) {
    for (size_t i = from; i < text.size(); ++i)
        if (set(text[i]) == in)
            return i;
    return std::string_view::npos;
}

size_t Backward(std::string_view text, const CharSet &set, size_t from, bool in) {
    if (text.empty())
        return std::string_view::npos;
    // i starts one past the first character to look at and is lowered in the test, so index 0 is
    // still tried and the unsigned index stays in range. An npos from is cut to the last index: 4
    // in a text of five.
    for (size_t i = std::min(from, text.size() - 1) + 1; i-- > 0;)
        if (set(text[i]) == in)
            return i;
    return std::string_view::npos;
}

} // namespace

size_t FindFirstOf(std::string_view text, const CharSet &set, size_t from) {
    return Forward(text, set, from, true);
}

size_t FindFirstNotOf(std::string_view text, const CharSet &set, size_t from) {
    return Forward(text, set, from, false);
}

size_t FindLastOf(std::string_view text, const CharSet &set, size_t from) {
    return Backward(text, set, from, true);
}

size_t FindLastNotOf(std::string_view text, const CharSet &set, size_t from) {
    return Backward(text, set, from, false);
}

Rope::Rope(std::string text) {
    AppendOwned(std::move(text));
}

void Rope::Append(std::string_view piece) {
    // Empty pieces are dropped so that m_starts rises strictly and each index lies in exactly one
    // piece, as PieceAt needs.
    if (piece.empty())
        return;
    m_pieces.push_back(piece);
    m_starts.push_back(m_size);
    m_size += piece.size();
}

void Rope::AppendOwned(std::string text) {
    if (text.empty())
        return;
    // The string goes on the heap before a view of it is taken: when m_kept grows, only pointers
    // move, where moving a short string itself would leave its view dangling.
    auto kept = std::make_shared<const std::string>(std::move(text));
    Append(std::string_view(*kept));
    m_kept.push_back(std::move(kept));
}

void Rope::Append(const Rope &other) {
    for (std::string_view piece : other.m_pieces)
        Append(piece);
    m_kept.insert(m_kept.end(), other.m_kept.begin(), other.m_kept.end());
}

// i must be below m_size. The piece of the last look and the one after it are tried before the
// binary search. m_last is written even in this const method, so threads reading one rope need a
// lock.
size_t Rope::PieceAt(size_t i) const {
    if (m_last < m_pieces.size()) {
        if (i >= m_starts[m_last] && i - m_starts[m_last] < m_pieces[m_last].size())
            return m_last;
        const size_t next = m_last + 1;
        if (next < m_pieces.size() && i >= m_starts[next] &&
            i - m_starts[next] < m_pieces[next].size())
            return m_last = next;
    }
    // The piece before the first start beyond i holds i: with starts 0, 3 and 7, i = 5 stops at
    // the 7 and gives piece 1.
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), i);
    return m_last = static_cast<size_t>(after - m_starts.begin()) - 1;
}

char Rope::operator[](size_t i) const {
    const size_t k = PieceAt(i);
    return m_pieces[k][i - m_starts[k]];
}

Rope Rope::substr(size_t pos, size_t count) const {
    Rope part;
    pos = std::min(pos, m_size);
    // Comparing count with what is left keeps pos + count from overflowing when count is npos.
    const size_t end = count >= m_size - pos ? m_size : pos + count;
    // An empty part ends here, since PieceAt cannot take pos == m_size.
    if (pos == end)
        return part;
    for (size_t k = PieceAt(pos); k < m_pieces.size() && m_starts[k] < end; ++k) {
        // With pieces "abc" and "defg", substr(2, 3) has end 5: the first piece gives 2 to 3, "c",
        // and the second 0 to 2, "de".
        const size_t from = std::max(pos, m_starts[k]) - m_starts[k];
        const size_t to = std::min(end, m_starts[k] + m_pieces[k].size()) - m_starts[k];
        part.Append(m_pieces[k].substr(from, to - from));
    }
    // The views do not tell which text they point into, so the part shares all the kept ones.
    part.m_kept = m_kept;
    return part;
}

size_t Rope::find(char c, size_t from) const {
    return FindForward(from, [c](std::string_view piece, size_t at) { return piece.find(c, at); });
}

template <typename Find> size_t Rope::FindForward(size_t from, Find find) const {
    if (from >= m_size)
        return npos;
    for (size_t k = PieceAt(from); k < m_pieces.size(); ++k) {
        // Only the first piece is entered part-way; later ones are searched from their start.
        const size_t at = find(m_pieces[k], from > m_starts[k] ? from - m_starts[k] : 0);
        if (at != std::string_view::npos)
            return m_starts[k] + at;
    }
    return npos;
}

template <typename Find> size_t Rope::FindBackward(size_t from, Find find) const {
    if (m_size == 0)
        return npos;
    from = std::min(from, m_size - 1);
    for (size_t k = PieceAt(from) + 1; k-- > 0;) {
        const size_t at = find(m_pieces[k], from - m_starts[k]);
        if (at != std::string_view::npos)
            return m_starts[k] + at;
        // The next search starts at the last character of the piece before, which also keeps from
        // - m_starts[k] from going below zero.
        if (k > 0)
            from = m_starts[k] - 1;
    }
    return npos;
}

size_t Rope::find_first_of(const CharSet &set, size_t from) const {
    return FindForward(
        from, [&](std::string_view piece, size_t at) { return FindFirstOf(piece, set, at); });
}

size_t Rope::find_first_not_of(const CharSet &set, size_t from) const {
    return FindForward(
        from, [&](std::string_view piece, size_t at) { return FindFirstNotOf(piece, set, at); });
}

size_t Rope::find_last_of(const CharSet &set, size_t from) const {
    return FindBackward(
        from, [&](std::string_view piece, size_t at) { return FindLastOf(piece, set, at); });
}

size_t Rope::find_last_not_of(const CharSet &set, size_t from) const {
    return FindBackward(
        from, [&](std::string_view piece, size_t at) { return FindLastNotOf(piece, set, at); });
}

std::string Rope::Flat() const {
    std::string text;
    text.reserve(m_size);
    for (std::string_view piece : m_pieces)
        text.append(piece);
    return text;
}

Rope Rope::Without(char c) const {
    Rope out;
    for (std::string_view piece : m_pieces) {
        // Each c cuts the piece in two; between neighbouring ones the cut is empty and Append
        // drops it.
        for (size_t at; (at = piece.find(c)) != std::string_view::npos;) {
            out.Append(piece.substr(0, at));
            piece.remove_prefix(at + 1);
        }
        out.Append(piece);
    }
    out.m_kept = m_kept;
    return out;
}

} // namespace batch
