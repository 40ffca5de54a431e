// A folder's names as the interpreter remembers them, found without regard to case, in little
// memory: eight bytes a name, for a folder of millions of test files and the folders made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace batch {

/// A set of 64-bit fingerprints in eight bytes each: a sorted array, into which a small table
/// of the latest ones is merged in place whenever it fills, and a directory of where each
/// leading 16 bits begin, so a look-up reads a few neighbouring entries.
class FingerprintSet {
public:
    FingerprintSet() = default;
    FingerprintSet(FingerprintSet &&other) noexcept;
    FingerprintSet &operator=(FingerprintSet &&other) noexcept;
    FingerprintSet(const FingerprintSet &) = delete;
    FingerprintSet &operator=(const FingerprintSet &) = delete;
    ~FingerprintSet();

    void Add(std::uint64_t print);
    void Remove(std::uint64_t print);
    bool Contains(std::uint64_t print) const;
    std::size_t Size() const { return m_count - m_removed.size() + m_recentLive; }
    void Clear();
    /// The bytes it holds.
    std::size_t Capacity() const;

    /// The latest fingerprints are merged in once this many have come.
    static constexpr std::size_t kRecent = 1 << 16;

private:
    bool InSorted(std::uint64_t print) const;
    std::size_t RecentSlot(std::uint64_t print) const; // its slot, or the empty one it would take
    void Merge();

    std::uint64_t *m_sorted = nullptr; // malloc'd, so it grows in place where the system can
    std::size_t m_count = 0;
    std::vector<std::uint32_t> m_directory; // the first entry of each leading 16 bits
    std::vector<std::uint64_t> m_recent;    // open addressing: 0 empty, 1 removed
    std::size_t m_recentUsed = 0, m_recentLive = 0;
    std::vector<std::uint64_t> m_removed; // sorted entries removed since the last merge
};

/// The names of one folder by their case-folded form (FoldCase). A name is first kept as a
/// fingerprint of its folded form only: a run looks names up in the case it wrote them, which
/// the system finds, and asks the listing mostly whether a new name is new. A name known only
/// so is confirmed in the folder itself when its real case is needed (FileSystem does that)
/// and then kept whole; a folder where that happens often is listed whole instead.
class Listing {
public:
    /// What a look-up found.
    struct Found {
        bool any = false; ///< some name of this folded form is known
        std::string name; ///< its real name, or empty when only its fingerprint is known
    };

    /// A name read from the folder on the disk.
    void AddFromDisk(std::string_view name);
    /// A name the run made: the name known first for its form stays.
    void AddMade(std::string_view name);
    /// A real name confirmed on the disk, kept whole: of two with one form the smaller stays.
    void AddConfirmed(std::string_view name) { AddWhole(name, true); }
    /// Forgets name: the whole name when it is the one kept, or the fingerprint of its form.
    void Remove(std::string_view name);
    Found Find(std::string_view folded) const;
    bool Contains(std::string_view folded) const;
    std::size_t Size() const { return m_live + m_prints.Size(); }

    /// Counts a confirmation on the disk; true once there have been so many that the folder
    /// should be listed whole (see Clear).
    bool Confirmed();
    /// Forgets every name before the folder is listed whole; from then on every name is kept
    /// whole.
    void Clear();

    /// The bytes the listing holds.
    std::size_t Capacity() const {
        return m_names.capacity() + m_slots.capacity() * sizeof(std::uint64_t) +
               m_prints.Capacity();
    }

private:
    static constexpr std::size_t kNone = SIZE_MAX;
    static std::uint64_t Hash(std::string_view folded);
    void AddWhole(std::string_view name, bool keepSmaller);
    /// The slot of the folded form's whole name, or kNone.
    std::size_t Slot(std::string_view folded, std::uint64_t hash) const;
    std::string_view NameAt(std::uint64_t slot) const;
    void Put(std::uint64_t hash, std::uint64_t slot);
    void Grow();

    std::string m_names;                // the whole names, each ended by a NUL
    std::vector<std::uint64_t> m_slots; // 0 empty, 1 removed, else a tag of the hash and a name
    std::size_t m_used = 0, m_live = 0; // slots taken (removed ones included), and names kept
    FingerprintSet m_prints;
    std::size_t m_confirmations = 0;
    bool m_whole = false; // listed whole after many confirmations: whole names from then on
};

} // namespace batch
