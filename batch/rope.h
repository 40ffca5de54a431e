// The interpreter's text: one string while it is short, pieces of other texts when it is long,
// so that a long value a line names several times is held once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cmdlang/syntax.h"

namespace batch {

/// A set of characters to look for, looked up by table: a long text is searched at the speed
/// of a read, where a search for any of several characters compares each with every one.
class CharSet {
public:
    explicit CharSet(std::string_view chars) {
        for (char c : chars)
            m_in[static_cast<unsigned char>(c)] = true;
    }
    /// The characters for which in(c) is true.
    template <typename In> static CharSet Where(In in) {
        CharSet set({});
        for (int c = 0; c < 256; ++c)
            set.m_in[c] = in(static_cast<char>(c));
        return set;
    }
    bool operator()(char c) const { return m_in[static_cast<unsigned char>(c)]; }

private:
    bool m_in[256] = {};
};

/// The first character at or after from that is (or is not) in set; npos if none.
size_t FindFirstOf(std::string_view text, const CharSet &set, size_t from = 0);
size_t FindFirstNotOf(std::string_view text, const CharSet &set, size_t from = 0);
/// The last character at or before from that is (or is not) in set; npos if none.
size_t FindLastOf(std::string_view text, const CharSet &set, size_t from = std::string_view::npos);
size_t FindLastNotOf(std::string_view text, const CharSet &set,
                     size_t from = std::string_view::npos);

/// The interpreter's text, from the percent phase on. It reads like a std::string_view (size,
/// [], substr, the finds). A text of up to kShort characters is held in one string of its own,
/// as a std::string would hold it; a longer one that is built of other texts is held as pieces
/// of them (texts that outlive it, or that it keeps), so that a long value a line names several
/// times is held once, however many times the line and the commands after it take it.
///
/// Its rules, which CheckInvariants holds it to after every change in the debug and sanitizer
/// builds:
/// - Short: no pieces; its string is its own and at most kShort long.
/// - Long: no string of its own; its pieces are not empty, each starts where the ones before
///   it end, and they add up to its size; its blocks are never written over.
/// - A piece points into a text the rope keeps (its own copies, its blocks, a text given to
///   Keep or AppendOwned, what another rope it took parts of keeps), or into a text the caller
///   of Append(string_view) promised outlives the rope.
/// - Keep works alike on a short rope and a long one: a view of the kept text appended later,
///   which may make the rope long, points into a text the rope keeps. A copy of a rope keeps
///   what it keeps.
class Rope {
public:
    static constexpr size_t npos = std::string_view::npos;
    /// The longest text held in one string when it is built of others.
    static constexpr size_t kShort = 64 * 1024;

    Rope() = default;
    Rope(const Rope &other)
        : m_short(other.m_short), m_shortKept(other.m_shortKept),
          m_long(other.m_long ? std::make_unique<Long>(*other.m_long) : nullptr) {}
    Rope(Rope &&) noexcept = default;
    Rope &operator=(const Rope &other) {
        if (this != &other)
            *this = Rope(other);
        return *this;
    }
    Rope &operator=(Rope &&) noexcept = default;
    /// The text, which the rope keeps (a long one as its one piece, which its parts share). A
    /// string, a view or a literal is taken where a rope is asked for, as a copy of its own.
    Rope(std::string text);
    Rope(std::string_view text) : Rope(std::string(text)) {}
    Rope(const char *text) : Rope(std::string(text)) {}

    /// Appends a view of a text that outlives the rope (copied while the whole is short, and
    /// when it is small).
    void Append(std::string_view piece);
    /// Appends a text the rope keeps.
    void AppendOwned(std::string text);
    /// Appends another rope, or the part of it from pos of at most count characters, keeping
    /// what it keeps.
    void Append(const Rope &other, size_t pos = 0, size_t count = npos);
    /// Appends one character.
    void Push(char c);
    /// Keeps a text that pieces point into, or will once views of it are appended.
    void Keep(std::shared_ptr<std::string> text);
    /// Checks the rules above; does nothing but in the debug and sanitizer builds, where a
    /// broken rule ends the program.
    void CheckInvariants() const;
    /// Makes room for a short text of size characters, so that it is built in one allocation.
    void Reserve(size_t size) {
        if (!m_long)
            m_short.reserve(std::min(size, kShort));
    }
    /// Drops the first count characters (all of them when there are fewer), in place.
    void RemovePrefix(size_t count);
    /// Drops every c, in place.
    void RemoveAll(char c);

    size_t size() const { return m_long ? m_long->size : m_short.size(); }
    bool empty() const { return size() == 0; }
    char operator[](size_t i) const { return m_long ? At(i) : m_short[i]; }
    char back() const { return (*this)[size() - 1]; }
    /// The part from pos, of at most count characters, sharing this rope's texts.
    Rope substr(size_t pos, size_t count = npos) const;
    size_t find(char c, size_t from = 0) const;
    // A short text is searched for a few characters as a string is; a long one by table.
    size_t find_first_of(std::string_view chars, size_t from = 0) const {
        return m_long ? find_first_of(CharSet(chars), from)
                      : std::string_view(m_short).find_first_of(chars, from);
    }
    size_t find_first_not_of(std::string_view chars, size_t from = 0) const {
        return m_long ? find_first_not_of(CharSet(chars), from)
                      : std::string_view(m_short).find_first_not_of(chars, from);
    }
    size_t find_last_of(std::string_view chars, size_t from = npos) const {
        return m_long ? find_last_of(CharSet(chars), from)
                      : std::string_view(m_short).find_last_of(chars, from);
    }
    size_t find_last_not_of(std::string_view chars, size_t from = npos) const {
        return m_long ? find_last_not_of(CharSet(chars), from)
                      : std::string_view(m_short).find_last_not_of(chars, from);
    }
    size_t find_first_of(const CharSet &set, size_t from = 0) const;
    size_t find_first_not_of(const CharSet &set, size_t from = 0) const;
    size_t find_last_of(const CharSet &set, size_t from = npos) const;
    size_t find_last_not_of(const CharSet &set, size_t from = npos) const;

    /// The text in one string.
    std::string Flat() const;
    /// The text in one string, taken over from a short rope.
    std::string TakeFlat() &&;
    /// The text without any c, as pieces of the same texts.
    Rope Without(char c) const;
    /// Calls each(piece) for the pieces of the text, in order.
    template <typename Each> void EachPiece(Each each) const {
        if (!m_long) {
            if (!m_short.empty())
                each(std::string_view(m_short));
            return;
        }
        for (const Piece &piece : m_long->pieces)
            each(piece.text);
    }

    /// Compared piece by piece, with no copy of either.
    friend bool operator==(const Rope &rope, std::string_view text) {
        if (rope.size() != text.size())
            return false;
        bool same = true;
        rope.EachPiece([&](std::string_view piece) {
            same = same && text.substr(0, piece.size()) == piece;
            text.remove_prefix(piece.size());
        });
        return same;
    }

private:
    struct Piece {
        std::string_view text;
        size_t start; // where it begins in the whole
    };
    /// Turns a short rope into pieces, its text the first, kept.
    void Lengthen();
    /// True when the short rope takes more characters and stays short; else the rope is (made)
    /// long.
    bool StaysShort(size_t more);
    void AddPiece(std::string_view piece);
    /// Appends a copy of text, in the rope's own blocks: how a long rope takes a small part,
    /// so that a text built of many small parts costs about its size.
    void AddCopy(std::string_view text);
    /// The parts shorter than this that a long rope copies rather than points to.
    static constexpr size_t kSmall = 32;
    /// Keeps a text, or another rope's list of kept texts.
    void KeepText(std::shared_ptr<const void> owner);
    char At(size_t i) const;
    /// Calls each(part) for the parts of the pieces of a long rope from pos, count characters.
    template <typename Each> void EachPart(size_t pos, size_t count, Each each) const;
    template <typename Find> size_t FindForward(size_t from, Find find) const;
    template <typename Find> size_t FindBackward(size_t from, Find find) const;
    size_t PieceAt(size_t i) const;

    /// What a long rope keeps (texts, and the lists of the ropes it took parts of), shared with
    /// the ropes made of its parts.
    using KeptTexts = std::vector<std::shared_ptr<const void>>;
    /// Where a long rope's pushed characters go: a block filled from its start, never moved.
    struct Tail {
        static constexpr size_t kSize = 4096;
        char bytes[kSize];
        size_t used = 0;
    };
    /// A long rope's pieces and what they point into, apart, so that a short one is no more
    /// than its string.
    struct Long {
        std::vector<Piece> pieces;
        std::shared_ptr<KeptTexts> kept;
        std::shared_ptr<Tail> tail;
        size_t size = 0;
        mutable size_t last = 0; // the piece the last look fell in: reading in order is cheap
    };

    std::string m_short; // the text, while it is short
    /// What a short rope was given to keep, which it keeps once it is long.
    std::shared_ptr<KeptTexts> m_shortKept;
    std::unique_ptr<Long> m_long;
};

/// The text with every double quote removed, as pieces of the same texts.
inline Rope RemoveQuotes(const Rope &text) {
    return text.Without('"');
}
/// True when the text holds a wildcard at or after from.
inline bool HasWildcard(const Rope &text, size_t from = 0) {
    static const CharSet wildcards = CharSet::Where(cmd::IsWildcard);
    return text.find_first_of(wildcards, from) != Rope::npos;
}

} // namespace batch
