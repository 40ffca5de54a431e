// A text held as pieces of other texts, so that a long value a line names several times is
// held once, however many times the line and the commands after it take it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/cmd_syntax.h"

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

/// Reads like a std::string_view (size, [], substr, the finds); its pieces point into texts
/// that outlive it, or that it keeps.
class Rope {
public:
    static constexpr size_t npos = std::string_view::npos;

    Rope() = default;
    /// A rope of one text, which it keeps.
    explicit Rope(std::string text);

    /// Appends a view of a text that outlives the rope.
    void Append(std::string_view piece);
    /// Appends a text the rope keeps.
    void AppendOwned(std::string text);
    /// Appends another rope, keeping what it keeps.
    void Append(const Rope &other);
    /// Keeps a text that pieces point into.
    void Keep(std::shared_ptr<const std::string> text) { m_kept.push_back(std::move(text)); }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    char operator[](size_t i) const;
    char back() const { return (*this)[m_size - 1]; }
    /// The part from pos, of at most count characters, sharing this rope's texts.
    Rope substr(size_t pos, size_t count = npos) const;
    size_t find(char c, size_t from = 0) const;
    size_t find_first_of(std::string_view chars, size_t from = 0) const {
        return find_first_of(CharSet(chars), from);
    }
    size_t find_first_not_of(std::string_view chars, size_t from = 0) const {
        return find_first_not_of(CharSet(chars), from);
    }
    size_t find_last_of(std::string_view chars, size_t from = npos) const {
        return find_last_of(CharSet(chars), from);
    }
    size_t find_last_not_of(std::string_view chars, size_t from = npos) const {
        return find_last_not_of(CharSet(chars), from);
    }
    size_t find_first_of(const CharSet &set, size_t from = 0) const;
    size_t find_first_not_of(const CharSet &set, size_t from = 0) const;
    size_t find_last_of(const CharSet &set, size_t from = npos) const;
    size_t find_last_not_of(const CharSet &set, size_t from = npos) const;

    /// The text in one string.
    std::string Flat() const;
    /// The text without any c, as pieces of the same texts.
    Rope Without(char c) const;
    const std::vector<std::string_view> &Pieces() const { return m_pieces; }

private:
    template <typename Find> size_t FindForward(size_t from, Find find) const;
    template <typename Find> size_t FindBackward(size_t from, Find find) const;
    size_t PieceAt(size_t i) const;

    std::vector<std::string_view> m_pieces;
    std::vector<size_t> m_starts; // where each piece begins in the whole
    std::vector<std::shared_ptr<const std::string>> m_kept;
    size_t m_size = 0;
    mutable size_t m_last = 0; // the piece the last look fell in: reading in order is cheap
};

/// The text with every double quote removed, as pieces of the same texts.
inline Rope RemoveQuotes(const Rope &text) {
    return text.Without('"');
}
inline bool HasWildcard(const Rope &text) {
    static const CharSet wildcards = CharSet::Where(cmd::IsWildcard);
    return text.find_first_of(wildcards) != Rope::npos;
}

/// The finds of a CharSet in either form of text.
inline size_t FindFirstOf(const Rope &text, const CharSet &set, size_t from = 0) {
    return text.find_first_of(set, from);
}
inline size_t FindFirstNotOf(const Rope &text, const CharSet &set, size_t from = 0) {
    return text.find_first_not_of(set, from);
}
inline size_t FindLastNotOf(const Rope &text, const CharSet &set, size_t from = Rope::npos) {
    return text.find_last_not_of(set, from);
}

/// What builds a text, a string or a rope alike, appends with these: a view of a text that
/// outlives the result, or a text made for it.
inline void AddText(std::string &out, std::string_view text) {
    out.append(text);
}
inline void AddText(Rope &out, std::string_view text) {
    out.Append(text);
}
inline void AddMade(std::string &out, std::string text) {
    out.append(text);
}
inline void AddMade(Rope &out, std::string text) {
    out.AppendOwned(std::move(text));
}

/// The text in one string, whichever form it has.
inline std::string Flat(std::string_view text) {
    return std::string(text);
}
inline std::string Flat(const Rope &text) {
    return text.Flat();
}

} // namespace batch
