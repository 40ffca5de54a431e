// A set of 64-bit hashes (of folded names), open addressing with linear probes: at 10^6 names a
// look or two each, where a node-based set chases a pointer for every one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace core {

class HashSet {
public:
    /// A set with room for count hashes, at most half full.
    explicit HashSet(std::size_t count) {
        std::size_t size = 16;
        while (size < 2 * count)
            size *= 2;
        m_slots.assign(size, kEmpty);
    }
    /// True when the hash was not in the set before.
    bool Insert(std::uint64_t hash) {
        if (hash == kEmpty)
            return !std::exchange(m_empty, true) && ++m_size;
        std::size_t at = Home(hash);
        for (; m_slots[at] != kEmpty; at = (at + 1) & (m_slots.size() - 1))
            if (m_slots[at] == hash)
                return false;
        m_slots[at] = hash;
        ++m_size;
        return true;
    }
    bool Contains(std::uint64_t hash) const {
        if (hash == kEmpty)
            return m_empty;
        for (std::size_t at = Home(hash); m_slots[at] != kEmpty;
             at = (at + 1) & (m_slots.size() - 1))
            if (m_slots[at] == hash)
                return true;
        return false;
    }
    /// How many hashes it holds.
    std::size_t Size() const { return m_size; }
    /// How many hashes of the set other holds too.
    std::size_t Shared(const HashSet &other) const {
        std::size_t shared = m_empty && other.m_empty;
        for (const std::uint64_t hash : m_slots)
            shared += hash != kEmpty && other.Contains(hash);
        return shared;
    }

private:
    static constexpr std::uint64_t kEmpty = 0;
    std::size_t Home(std::uint64_t hash) const {
        hash = (hash ^ (hash >> 31)) * 0x9e3779b97f4a7c15ull;
        return (hash >> 17) & (m_slots.size() - 1);
    }
    std::vector<std::uint64_t> m_slots;
    std::size_t m_size = 0;
    bool m_empty = false;
};

} // namespace core
