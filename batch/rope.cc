// A text held as pieces of other texts.
#include "batch/rope.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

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
    // The index is tested and then lowered, so the loop visits 0 without the unsigned value
    // wrapping. With five characters and from left at npos, i begins at 5 and the first look is at
    // 4. The empty case has to be answered before this, since size() - 1 would wrap.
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
    // With m_long set, StaysShort answers false, and a text this long is above kSmall, so
    // AppendOwned takes it over as one kept piece.
    m_long = std::make_unique<Long>();
    AppendOwned(std::move(text));
}

void Rope::CheckInvariants() const {
#ifdef VELMORA_ROPE_CHECKS
    auto broken = [](const char *rule) {
        std::fprintf(stderr, "batch::Rope: %s\n", rule);
        std::abort();
    };
    if (!m_long) {
        if (m_short.size() > kShort)
            broken("a short rope is longer than kShort");
        return;
    }
    if (!m_short.empty())
        broken("a long rope has a string of its own");
    if (m_shortKept)
        broken("a long rope holds what it kept while short apart");
    size_t size = 0;
    for (const Piece &piece : m_long->pieces) {
        if (piece.text.empty())
            broken("a piece is empty");
        if (piece.start != size)
            broken("a piece does not start where the ones before it end");
        size += piece.text.size();
    }
    if (size != m_long->size)
        broken("the pieces do not add up to the size");
    if (m_long->tail && m_long->tail->used > Tail::kSize)
        broken("a block is used past its end");
#endif
}

void Rope::Lengthen() {
    m_long = std::make_unique<Long>();
    // What it was given to keep while short it keeps now, before it points into any of it.
    if (m_shortKept) {
        for (const std::shared_ptr<const void> &kept : *m_shortKept)
            KeepText(kept);
        m_shortKept.reset();
    }
    if (m_short.empty())
        return;
    // The string moves to its final home before a view of it is taken. A view of m_short itself
    // would dangle once the rope is moved or the string changes.
    auto kept = std::make_shared<std::string>(std::move(m_short));
    // A moved-from string has no promised content, and a long rope must have an empty m_short.
    m_short = std::string();
    AddPiece(*kept);
    KeepText(std::move(kept));
}

void Rope::KeepText(std::shared_ptr<const void> owner) {
    if (!m_long->kept)
        m_long->kept = std::make_shared<KeptTexts>();
    else if (m_long->kept.use_count() > 1) // another rope shares the list as it was
        m_long->kept = std::make_shared<KeptTexts>(*m_long->kept);
    // Only the newest entry is compared, which is enough to keep a run of pieces from one text
    // down to one entry. A repeat further back costs an entry and does no harm.
    if (m_long->kept->empty() || m_long->kept->back() != owner)
        m_long->kept->push_back(std::move(owner));
}

void Rope::AddPiece(std::string_view piece) {
    if (piece.empty())
        return;
    // A piece that goes on where the last one ends is the same text read on: one piece.
    if (!m_long->pieces.empty()) {
        Piece &last = m_long->pieces.back();
        if (last.text.data() + last.text.size() == piece.data()) {
            last.text = std::string_view(last.text.data(), last.text.size() + piece.size());
            m_long->size += piece.size();
            return;
        }
    }
    // The size before the piece is added is where it starts: after 100 characters, a piece of 40
    // gets start 100 and the size becomes 140. PieceAt relies on these starts rising.
    m_long->pieces.push_back({piece, m_long->size});
    m_long->size += piece.size();
}

void Rope::AddCopy(std::string_view text) {
    while (!text.empty()) {
        // A block another rope shares is written on after what it wrote, never over it.
        if (!m_long->tail || m_long->tail->used == Tail::kSize) {
            m_long->tail = std::make_shared<Tail>();
            // The block goes on the kept list as well, because tail moves on to a new block when
            // this one is full while the pieces still point into the old one.
            KeepText(m_long->tail);
        }
        Tail &tail = *m_long->tail;
        // A text may be split over two blocks: with 4090 bytes used, a text of 20 puts 6 here and
        // 14 in a new block. The used count lives in the block, so ropes sharing it all see what
        // is taken.
        const size_t count = std::min(text.size(), Tail::kSize - tail.used);
        char *const at = tail.bytes + tail.used;
        std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(count), at);
        tail.used += count;
        AddPiece(std::string_view(at, count));
        text.remove_prefix(count);
    }
}

// This is more than a test: when the text would pass kShort it turns the rope long, so callers may
// use m_long straight after a false answer. At 65530 characters, 6 more stay short and 7 more do
// not. A rope that is long already stays so, whatever its size.
bool Rope::StaysShort(size_t more) {
    if (!m_long && m_short.size() + more <= kShort)
        return true;
    if (!m_long)
        Lengthen();
    return false;
}

void Rope::Append(std::string_view piece) {
    if (StaysShort(piece.size()))
        m_short.append(piece);
    else if (piece.size() < kSmall)
        AddCopy(piece);
    else
        AddPiece(piece);
    CheckInvariants();
}

void Rope::AppendOwned(std::string text) {
    if (text.empty())
        return;
    if (StaysShort(text.size())) {
        m_short.append(text);
        return;
    }
    if (text.size() < kSmall)
        return AddCopy(text);
    // The view is taken from the shared string, not from the parameter, which ends with this call.
    auto kept = std::make_shared<std::string>(std::move(text));
    AddPiece(*kept);
    KeepText(std::move(kept));
    CheckInvariants();
}

void Rope::Push(char c) {
    if (StaysShort(1))
        m_short += c;
    else
        AddCopy(std::string_view(&c, 1));
    CheckInvariants();
}

// Needs a long rope, a pos inside it and a count already cut to fit, so that pos + count cannot
// overflow. With pieces of 100 and 40, pos 90 and count 20 give the last 10 characters of the
// first and the first 10 of the second.
template <typename Each> void Rope::EachPart(size_t pos, size_t count, Each each) const {
    for (size_t k = PieceAt(pos); k < m_long->pieces.size(); ++k) {
        const Piece &piece = m_long->pieces[k];
        if (piece.start >= pos + count)
            break;
        const size_t from = std::max(pos, piece.start) - piece.start;
        const size_t to = std::min(pos + count, piece.start + piece.text.size()) - piece.start;
        each(piece.text.substr(from, to - from));
    }
}

void Rope::Append(const Rope &other, size_t pos, size_t count) {
    if (&other == this) {
        // Adding pieces while walking the same vector could move it under the loop. The copy has a
        // vector of its own and shares the kept texts, so a long text is not duplicated.
        const Rope copy = other;
        return Append(copy, pos, count);
    }
    // pos is cut first so that the subtraction below cannot wrap. For a size of 140, pos 90 with
    // npos becomes a count of 50, and a pos past the end becomes a count of 0.
    pos = std::min(pos, other.size());
    count = std::min(count, other.size() - pos);
    if (!other.m_long) {
        // Its string is its own, so it is copied: a view of it could outlive it.
        const std::string_view part = std::string_view(other.m_short).substr(pos, count);
        if (StaysShort(part.size()))
            m_short.append(part);
        else
            AppendOwned(std::string(part));
        return;
    }
    // PieceAt needs a position that lies inside the text, which an empty part does not have.
    if (count == 0)
        return;
    if (StaysShort(count)) {
        other.EachPart(pos, count, [&](std::string_view piece) { m_short.append(piece); });
        return;
    }
    // These characters are copied into this rope's own blocks, so nothing the other rope keeps has
    // to be kept here.
    if (count < kSmall) {
        other.EachPart(pos, count, [&](std::string_view piece) { AddCopy(piece); });
        return;
    }
    other.EachPart(pos, count, [&](std::string_view piece) { AddPiece(piece); });
    // The other's list of kept texts is shared, or kept whole as one entry: a text built of
    // many parts of one other keeps its list once. A list that is shared is never changed
    // again (KeepText copies it first), so no list comes to hold itself.
    if (!other.m_long->kept || other.m_long->kept == m_long->kept)
        return CheckInvariants();
    if (!m_long->kept)
        m_long->kept = other.m_long->kept;
    else
        KeepText(other.m_long->kept);
    CheckInvariants();
}

void Rope::Keep(std::shared_ptr<std::string> text) {
    if (!text)
        return;
    // KeepText works on m_long, so a short rope holds its list in m_shortKept until Lengthen hands
    // it over.
    if (m_long) {
        KeepText(std::move(text));
    } else {
        // A list another rope shares is copied before it changes.
        if (!m_shortKept)
            m_shortKept = std::make_shared<KeptTexts>();
        else if (m_shortKept.use_count() > 1)
            m_shortKept = std::make_shared<KeptTexts>(*m_shortKept);
        if (m_shortKept->empty() || m_shortKept->back() != text)
            m_shortKept->push_back(std::move(text));
    }
    CheckInvariants();
}

// A long rope is rebuilt from its remainder, and becomes short again when that fits: 70000
// characters less 10000 leave 60000, which are copied into one string, and this rope's hold on the
// old texts is dropped.
void Rope::RemovePrefix(size_t count) {
    if (!m_long)
        m_short.erase(0, count);
    else if (count > 0)
        *this = substr(count);
    CheckInvariants();
}

void Rope::RemoveAll(char c) {
    if (!m_long)
        m_short.erase(std::remove(m_short.begin(), m_short.end(), c), m_short.end());
    else if (find(c) != npos)
        *this = Without(c);
    CheckInvariants();
}

// Needs a long rope and i below its size. The remembered piece and the one after it are tried
// first, which serves reading in order; other positions take a binary search. Even a const read
// updates the remembered index.
size_t Rope::PieceAt(size_t i) const {
    if (m_long->last < m_long->pieces.size()) {
        const Piece &last = m_long->pieces[m_long->last];
        if (i >= last.start && i - last.start < last.text.size())
            return m_long->last;
        const size_t next = m_long->last + 1;
        if (next < m_long->pieces.size() && i >= m_long->pieces[next].start &&
            i - m_long->pieces[next].start < m_long->pieces[next].text.size())
            return m_long->last = next;
    }
    // This finds the first piece that starts after i, so the one before it holds i. With starts 0,
    // 100 and 140, i = 120 finds the third and gives the second. The first piece starts at 0, so
    // there is always one before.
    const auto after =
        std::upper_bound(m_long->pieces.begin(), m_long->pieces.end(), i,
                         [](size_t at, const Piece &piece) { return at < piece.start; });
    return m_long->last = static_cast<size_t>(after - m_long->pieces.begin()) - 1;
}

char Rope::At(size_t i) const {
    const Piece &piece = m_long->pieces[PieceAt(i)];
    return piece.text[i - piece.start];
}

Rope Rope::substr(size_t pos, size_t count) const {
    Rope part;
    // assign throws when its start is past the end, hence the cut; it limits count by itself.
    if (!m_long)
        part.m_short.assign(m_short, std::min(pos, m_short.size()), count);
    else
        part.Append(*this, pos, count);
    return part;
}

size_t Rope::find(char c, size_t from) const {
    if (!m_long)
        return m_short.find(c, from);
    return FindForward(from, [c](std::string_view piece, size_t at) { return piece.find(c, at); });
}

// Searching piece by piece is enough because a match is a single character and cannot straddle two
// pieces. Only the first piece is entered partway; later ones are searched from 0.
template <typename Find> size_t Rope::FindForward(size_t from, Find find) const {
    if (from >= m_long->size)
        return npos;
    for (size_t k = PieceAt(from); k < m_long->pieces.size(); ++k) {
        const Piece &piece = m_long->pieces[k];
        const size_t at = find(piece.text, from > piece.start ? from - piece.start : 0);
        if (at != std::string_view::npos)
            return piece.start + at;
    }
    return npos;
}

template <typename Find> size_t Rope::FindBackward(size_t from, Find find) const {
    if (m_long->size == 0)
        return npos;
    from = std::min(from, m_long->size - 1);
    // Each step back sets from to the last character of the piece before, so from - piece.start
    // stays within the piece being searched. The first piece has none before it, and its start of
    // 0 less 1 would wrap.
    for (size_t k = PieceAt(from) + 1; k-- > 0;) {
        const Piece &piece = m_long->pieces[k];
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
    text.reserve(m_long->size);
    for (const Piece &piece : m_long->pieces)
        text.append(piece.text);
    return text;
}

std::string Rope::TakeFlat() && {
    if (!m_long)
        return std::move(m_short);
    // The pieces may point into texts that other ropes or the caller own, so a long rope has no
    // single string to hand over.
    return Flat();
}

Rope Rope::Without(char c) const {
    // The parts between, as any parts of a text are taken: a text of many c is few pieces.
    Rope out;
    size_t from = 0;
    // For a"bc"d without the quote, the parts taken are a, then bc, then d from the last append.
    // Neighbouring matches give a count of 0, which adds nothing.
    for (size_t at; (at = find(c, from)) != npos; from = at + 1)
        out.Append(*this, from, at - from);
    out.Append(*this, from);
    return out;
}

} // namespace batch
