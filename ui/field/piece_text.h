// The long edit's text: a piece table of UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui {

/// UTF-8 text as a table of pieces: the text as it was given, untouched, and what was typed or
/// pasted since, appended to a second buffer. An edit anywhere splits a piece and costs the
/// same at any length and any distance from the last one; reading goes through the piece of
/// the last read, so reading in order costs no search.
class PieceText {
public:
    std::size_t Size() const { return m_size; }
    char At(std::size_t i) const {
        if (i - m_cacheFrom >= m_cacheLength)
            Locate(i);
        return m_cacheData[i - m_cacheFrom];
    }
    std::string Slice(std::size_t from, std::size_t to) const;
    std::string All() const { return Slice(0, Size()); }
    /// Takes the text over without copying it.
    void Assign(std::string text);
    void Insert(std::size_t at, std::string_view text);
    void Erase(std::size_t at, std::size_t count);
    bool Equals(std::string_view text) const;
    /// The bytes the buffers hold, the table included.
    std::size_t Capacity() const {
        return m_original.capacity() + m_added.capacity() +
               m_pieces.capacity() * (sizeof(Piece) + sizeof(std::size_t));
    }
    /// The number of pieces, never more than kMostPieces.
    std::size_t Pieces() const { return m_pieces.size(); }
    static constexpr std::size_t kMostPieces = 2048;

private:
    struct Piece {
        bool added; // in the buffer of what was added, else in the original text
        std::size_t offset, length;
    };
    const char *DataOf(const Piece &piece) const {
        return (piece.added ? m_added.data() : m_original.data()) + piece.offset;
    }
    std::size_t Find(std::size_t i) const; // the piece holding position i < Size()
    void Locate(std::size_t i) const;
    std::size_t Split(std::size_t at); // a piece starts at at; gives its index
    void Reindex(std::size_t from);
    void Changed() { m_cacheLength = 0; }

    std::string m_original, m_added;
    std::vector<Piece> m_pieces;
    std::vector<std::size_t> m_starts; // where each piece starts in the text
    std::size_t m_size = 0;
    std::size_t m_typing = SIZE_MAX; // the piece that ends where the last insert ended
    mutable std::size_t m_cacheFrom = 0, m_cacheLength = 0;
    mutable const char *m_cacheData = nullptr;
};

} // namespace ui
