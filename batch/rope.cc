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
    if (text.size() <= kShort) {
        m_short = std::move(text);
        return;
    }
    m_long = true;
    AppendOwned(std::move(text));
}

void Rope::Lengthen() {
    m_long = true;
    m_size = 0;
    if (m_short.empty())
        return;
    auto kept = std::make_shared<std::string>(std::move(m_short));
    m_short = std::string();
    AddPiece(*kept);
    KeepText(std::move(kept));
}

void Rope::KeepText(std::shared_ptr<const void> owner) {
    if (!m_kept)
        m_kept = std::make_shared<KeptTexts>();
    else if (m_kept.use_count() > 1)
        m_kept = std::make_shared<KeptTexts>(*m_kept); // another rope shares the list as it was
    if (m_kept->empty() || m_kept->back() != owner)
        m_kept->push_back(std::move(owner));
}

void Rope::AddPiece(std::string_view piece) {
    if (piece.empty())
        return;
    m_pieces.push_back({piece, m_size});
    m_size += piece.size();
}

void Rope::Append(std::string_view piece) {
    if (!m_long && m_short.size() + piece.size() <= kShort) {
        m_short.append(piece);
        return;
    }
    if (!m_long)
        Lengthen();
    AddPiece(piece);
}

void Rope::AppendOwned(std::string text) {
    if (text.empty())
        return;
    if (!m_long && m_short.size() + text.size() <= kShort) {
        m_short.append(text);
        return;
    }
    if (!m_long)
        Lengthen();
    auto kept = std::make_shared<std::string>(std::move(text));
    AddPiece(*kept);
    KeepText(std::move(kept));
}

template <typename Each> void Rope::EachPart(size_t pos, size_t count, Each each) const {
    for (size_t k = PieceAt(pos); k < m_pieces.size(); ++k) {
        const Piece &piece = m_pieces[k];
        if (piece.start >= pos + count)
            break;
        const size_t from = std::max(pos, piece.start) - piece.start;
        const size_t to = std::min(pos + count, piece.start + piece.text.size()) - piece.start;
        each(piece.text.substr(from, to - from));
    }
}

void Rope::Append(const Rope &other, size_t pos, size_t count) {
    if (&other == this) {
        const Rope copy = other;
        return Append(copy, pos, count);
    }
    pos = std::min(pos, other.size());
    count = std::min(count, other.size() - pos);
    if (!other.m_long) {
        // Its string is its own, so it is copied: a view of it could outlive it.
        const std::string_view part = std::string_view(other.m_short).substr(pos, count);
        if (!m_long && m_short.size() + part.size() <= kShort)
            m_short.append(part);
        else
            AppendOwned(std::string(part));
        return;
    }
    if (count == 0)
        return;
    if (!m_long && m_short.size() + count <= kShort) {
        other.EachPart(pos, count, [&](std::string_view piece) { m_short.append(piece); });
        return;
    }
    if (!m_long)
        Lengthen();
    other.EachPart(pos, count, [&](std::string_view piece) { AddPiece(piece); });
    // The other's list of kept texts is shared, or kept whole as one entry: a text built of
    // many parts of one other keeps its list once. A list that is shared is never changed
    // again (KeepText copies it first), so no list comes to hold itself.
    if (!other.m_kept || other.m_kept == m_kept)
        return;
    if (!m_kept) {
        m_kept = other.m_kept;
        return;
    }
    KeepText(other.m_kept);
}

void Rope::Keep(std::shared_ptr<std::string> text) {
    if (m_long && text)
        KeepText(std::move(text));
}

void Rope::RemovePrefix(size_t count) {
    if (!m_long)
        m_short.erase(0, count);
    else if (count > 0)
        *this = substr(count);
}

void Rope::RemoveAll(char c) {
    if (!m_long)
        m_short.erase(std::remove(m_short.begin(), m_short.end(), c), m_short.end());
    else if (find(c) != npos)
        *this = Without(c);
}

size_t Rope::PieceAt(size_t i) const {
    if (m_last < m_pieces.size()) {
        const Piece &last = m_pieces[m_last];
        if (i >= last.start && i - last.start < last.text.size())
            return m_last;
        const size_t next = m_last + 1;
        if (next < m_pieces.size() && i >= m_pieces[next].start &&
            i - m_pieces[next].start < m_pieces[next].text.size())
            return m_last = next;
    }
    const auto after = std::upper_bound(m_pieces.begin(), m_pieces.end(), i,
                                        [](size_t at, const Piece &piece) { return at < piece.start; });
    return m_last = static_cast<size_t>(after - m_pieces.begin()) - 1;
}

char Rope::At(size_t i) const {
    const Piece &piece = m_pieces[PieceAt(i)];
    return piece.text[i - piece.start];
}

Rope Rope::substr(size_t pos, size_t count) const {
    if (!m_long) {
        Rope part;
        part.m_short.assign(m_short, std::min(pos, m_short.size()), count);
        return part;
    }
    Rope part;
    part.Append(*this, pos, count);
    return part;
}

size_t Rope::find(char c, size_t from) const {
    if (!m_long)
        return m_short.find(c, from);
    return FindForward(from, [c](std::string_view piece, size_t at) { return piece.find(c, at); });
}

template <typename Find> size_t Rope::FindForward(size_t from, Find find) const {
    if (from >= m_size)
        return npos;
    for (size_t k = PieceAt(from); k < m_pieces.size(); ++k) {
        const Piece &piece = m_pieces[k];
        const size_t at = find(piece.text, from > piece.start ? from - piece.start : 0);
        if (at != std::string_view::npos)
            return piece.start + at;
    }
    return npos;
}

template <typename Find> size_t Rope::FindBackward(size_t from, Find find) const {
    if (m_size == 0)
        return npos;
    from = std::min(from, m_size - 1);
    for (size_t k = PieceAt(from) + 1; k-- > 0;) {
        const Piece &piece = m_pieces[k];
        const size_t at = find(piece.text, from - piece.start);
        if (at != std::string_view::npos)
            return piece.start + at;
        if (k > 0)
            from = piece.start - 1;
    }
    return npos;
}

size_t Rope::find_first_of(const CharSet &set, size_t from) const {
    if (!m_long)
        return FindFirstOf(m_short, set, from);
    return FindForward(
        from, [&](std::string_view piece, size_t at) { return FindFirstOf(piece, set, at); });
}

size_t Rope::find_first_not_of(const CharSet &set, size_t from) const {
    if (!m_long)
        return FindFirstNotOf(m_short, set, from);
    return FindForward(
        from, [&](std::string_view piece, size_t at) { return FindFirstNotOf(piece, set, at); });
}

size_t Rope::find_last_of(const CharSet &set, size_t from) const {
    if (!m_long)
        return FindLastOf(m_short, set, from);
    return FindBackward(
        from, [&](std::string_view piece, size_t at) { return FindLastOf(piece, set, at); });
}

size_t Rope::find_last_not_of(const CharSet &set, size_t from) const {
    if (!m_long)
        return FindLastNotOf(m_short, set, from);
    return FindBackward(
        from, [&](std::string_view piece, size_t at) { return FindLastNotOf(piece, set, at); });
}

std::string Rope::Flat() const {
    if (!m_long)
        return m_short;
    std::string text;
    text.reserve(m_size);
    for (const Piece &piece : m_pieces)
        text.append(piece.text);
    return text;
}

std::string Rope::TakeFlat() && {
    if (!m_long)
        return std::move(m_short);
    return Flat();
}

Rope Rope::Without(char c) const {
    if (!m_long) {
        std::string text = m_short;
        text.erase(std::remove(text.begin(), text.end(), c), text.end());
        return Rope(std::move(text));
    }
    Rope out;
    out.m_long = true;
    for (const Piece &whole : m_pieces) {
        std::string_view piece = whole.text;
        for (size_t at; (at = piece.find(c)) != std::string_view::npos;) {
            out.AddPiece(piece.substr(0, at));
            piece.remove_prefix(at + 1);
        }
        out.AddPiece(piece);
    }
    out.m_kept = m_kept;
    return out;
}

} // namespace batch
