// A folder's names, found without regard to case, in little memory.
#include "batch/listing.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <new>
#include <utility>

#include "batch/text.h"

namespace batch {

namespace {

constexpr std::uint64_t kEmpty = 0, kRemoved = 1;
constexpr int kOffsetBits = 40; // where a name starts, plus 2: the names may take 1 TiB
constexpr std::uint64_t kOffsetMask = (std::uint64_t{1} << kOffsetBits) - 1;
constexpr int kDirectoryBits = 16;
// Confirmations of a name known by its fingerprint before the folder is listed whole, so a
// run that asks for many names in another case reads the folder a bounded number of times.
constexpr std::size_t kMostConfirmations = 16;

std::uint64_t TagOf(std::uint64_t hash) {
    return hash >> kOffsetBits;
}

// A fingerprint as the sets keep it: never one of the two marks of an open-addressing slot.
std::uint64_t Key(std::uint64_t print) {
    return print < 2 ? print + 2 : print;
}

} // namespace

// ---- fingerprints ------------------------------------------------------------------------------

FingerprintSet::FingerprintSet(FingerprintSet &&other) noexcept {
    *this = std::move(other);
}

FingerprintSet &FingerprintSet::operator=(FingerprintSet &&other) noexcept {
    std::swap(m_sorted, other.m_sorted);
    std::swap(m_count, other.m_count);
    m_directory.swap(other.m_directory);
    m_recent.swap(other.m_recent);
    std::swap(m_recentUsed, other.m_recentUsed);
    std::swap(m_recentLive, other.m_recentLive);
    m_removed.swap(other.m_removed);
    return *this;
}

FingerprintSet::~FingerprintSet() {
    std::free(m_sorted);
}

void FingerprintSet::Clear() {
    FingerprintSet empty;
    *this = std::move(empty);
}

std::size_t FingerprintSet::Capacity() const {
    return m_count * sizeof(std::uint64_t) + m_directory.capacity() * sizeof(std::uint32_t) +
           (m_recent.capacity() + m_removed.capacity()) * sizeof(std::uint64_t);
}

std::size_t FingerprintSet::RecentSlot(std::uint64_t print) const {
    const std::size_t mask = m_recent.size() - 1;
    std::size_t i = print & mask;
    while (m_recent[i] != kEmpty && m_recent[i] != print)
        i = (i + 1) & mask;
    return i;
}

bool FingerprintSet::InSorted(std::uint64_t print) const {
    if (m_count == 0)
        return false;
    const std::size_t lead = print >> (64 - kDirectoryBits);
    return std::binary_search(m_sorted + m_directory[lead], m_sorted + m_directory[lead + 1],
                              print);
}

bool FingerprintSet::Contains(std::uint64_t print) const {
    print = Key(print);
    if (!m_recent.empty() && m_recent[RecentSlot(print)] == print)
        return true;
    return InSorted(print) && !std::binary_search(m_removed.begin(), m_removed.end(), print);
}

void FingerprintSet::Add(std::uint64_t print) {
    print = Key(print);
    if (InSorted(print)) {
        // In the sorted array already; only a removal since the last merge hides it.
        const auto removed = std::lower_bound(m_removed.begin(), m_removed.end(), print);
        if (removed != m_removed.end() && *removed == print)
            m_removed.erase(removed);
        return;
    }
    if ((m_recentUsed + 1) * 4 > m_recent.size() * 3) {
        // The table of the latest doubles up to its size, so a folder with a few names
        // costs a few bytes; its removed slots are dropped on the way.
        std::vector<std::uint64_t> old;
        old.swap(m_recent);
        const std::size_t size =
            std::max<std::size_t>(16, m_recentLive * 4 >= old.size() ? old.size() * 2 : old.size());
        m_recent.assign(size, kEmpty);
        m_recentUsed = 0;
        for (const std::uint64_t slot : old)
            if (slot != kEmpty && slot != kRemoved) {
                m_recent[RecentSlot(slot)] = slot;
                ++m_recentUsed;
            }
    }
    std::uint64_t &slot = m_recent[RecentSlot(print)];
    if (slot == print)
        return;
    slot = print;
    ++m_recentUsed;
    if (++m_recentLive >= kRecent)
        Merge();
}

void FingerprintSet::Remove(std::uint64_t print) {
    print = Key(print);
    if (!m_recent.empty()) {
        std::uint64_t &slot = m_recent[RecentSlot(print)];
        if (slot == print) {
            slot = kRemoved;
            --m_recentLive;
            return;
        }
    }
    if (!InSorted(print))
        return;
    const auto at = std::lower_bound(m_removed.begin(), m_removed.end(), print);
    if (at != m_removed.end() && *at == print)
        return;
    m_removed.insert(at, print);
    if (m_removed.size() >= kRecent)
        Merge();
}

void FingerprintSet::Merge() {
    std::vector<std::uint64_t> latest;
    latest.reserve(m_recentLive);
    for (const std::uint64_t slot : m_recent)
        if (slot != kEmpty && slot != kRemoved)
            latest.push_back(slot);
    std::sort(latest.begin(), latest.end());
    // The removed ones leave the sorted array first, in one pass.
    if (!m_removed.empty()) {
        std::size_t kept = 0, r = 0;
        for (std::size_t i = 0; i < m_count; ++i) {
            while (r < m_removed.size() && m_removed[r] < m_sorted[i])
                ++r;
            if (r == m_removed.size() || m_removed[r] != m_sorted[i])
                m_sorted[kept++] = m_sorted[i];
        }
        m_count = kept;
        std::vector<std::uint64_t>().swap(m_removed);
    }
    // The array grows in place where the allocator can (a large block is remapped, not
    // copied), and the two sorted runs are merged from the back.
    const std::size_t total = m_count + latest.size();
    if (total > 0) {
        auto *grown =
            static_cast<std::uint64_t *>(std::realloc(m_sorted, total * sizeof(std::uint64_t)));
        if (!grown)
            throw std::bad_alloc();
        m_sorted = grown;
    }
    std::size_t i = m_count, j = latest.size(), k = total;
    while (j > 0) {
        if (i > 0 && m_sorted[i - 1] > latest[j - 1])
            m_sorted[--k] = m_sorted[--i];
        else
            m_sorted[--k] = latest[--j];
    }
    m_count = total;
    m_directory.assign((std::size_t{1} << kDirectoryBits) + 1, 0);
    for (std::size_t e = 0; e < m_count; ++e)
        ++m_directory[(m_sorted[e] >> (64 - kDirectoryBits)) + 1];
    for (std::size_t d = 1; d < m_directory.size(); ++d)
        m_directory[d] += m_directory[d - 1];
    std::fill(m_recent.begin(), m_recent.end(), kEmpty);
    m_recentUsed = m_recentLive = 0;
}

// ---- the listing -------------------------------------------------------------------------------

std::uint64_t Listing::Hash(std::string_view folded) {
    return std::hash<std::string_view>{}(folded);
}

std::string_view Listing::NameAt(std::uint64_t slot) const {
    return std::string_view(m_names.c_str() + ((slot & kOffsetMask) - 2));
}

std::size_t Listing::Slot(std::string_view folded, std::uint64_t hash) const {
    if (m_slots.empty())
        return kNone;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint64_t slot = m_slots[i];
        if (slot == kEmpty)
            return kNone;
        // The tag spares a name's comparison for nearly every other name on the way.
        if (slot != kRemoved && slot >> kOffsetBits == TagOf(hash) &&
            FoldCase(NameAt(slot)) == folded)
            return i;
    }
}

void Listing::Put(std::uint64_t hash, std::uint64_t slot) {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = hash & mask;
    while (m_slots[i] != kEmpty && m_slots[i] != kRemoved)
        i = (i + 1) & mask;
    m_used += m_slots[i] == kEmpty;
    m_slots[i] = slot;
}

void Listing::Grow() {
    // Removed slots are dropped on the way; the table doubles only when the names need it.
    std::vector<std::uint64_t> old;
    old.swap(m_slots);
    std::size_t size = old.empty() ? 16 : old.size();
    while (m_live * 8 > size * 3)
        size *= 2;
    m_slots.assign(size, kEmpty);
    m_used = 0;
    for (const std::uint64_t slot : old)
        if (slot != kEmpty && slot != kRemoved)
            Put(Hash(FoldCase(NameAt(slot))), slot);
}

void Listing::AddWhole(std::string_view name, bool keepSmaller) {
    const std::string folded = FoldCase(name);
    const std::uint64_t hash = Hash(folded);
    const std::size_t found = Slot(folded, hash);
    if (found != kNone && (!keepSmaller || !(name < NameAt(m_slots[found]))))
        return;
    if (found == kNone && (m_used + 1) * 4 > m_slots.size() * 3)
        Grow();
    const std::uint64_t slot = (TagOf(hash) << kOffsetBits) | (m_names.size() + 2);
    m_names.append(name).push_back('\0');
    if (found != kNone) {
        m_slots[found] = slot; // the smaller name takes the place of the other
        return;
    }
    Put(hash, slot);
    ++m_live;
}

void Listing::AddFromDisk(std::string_view name) {
    if (m_whole)
        return AddWhole(name, true);
    m_prints.Add(Hash(FoldCase(name)));
}

void Listing::AddMade(std::string_view name) {
    if (m_whole)
        return AddWhole(name, false);
    const std::string folded = FoldCase(name);
    const std::uint64_t hash = Hash(folded);
    if (Slot(folded, hash) == kNone)
        m_prints.Add(hash);
}

void Listing::Remove(std::string_view name) {
    const std::string folded = FoldCase(name);
    const std::uint64_t hash = Hash(folded);
    if (const std::size_t found = Slot(folded, hash); found != kNone) {
        if (NameAt(m_slots[found]) == name) {
            m_slots[found] = kRemoved;
            --m_live;
        }
        return;
    }
    m_prints.Remove(hash);
}

Listing::Found Listing::Find(std::string_view folded) const {
    const std::uint64_t hash = Hash(folded);
    if (const std::size_t found = Slot(folded, hash); found != kNone)
        return {true, std::string(NameAt(m_slots[found]))};
    return {m_prints.Contains(hash), {}};
}

bool Listing::Contains(std::string_view folded) const {
    const std::uint64_t hash = Hash(folded);
    return Slot(folded, hash) != kNone || m_prints.Contains(hash);
}

bool Listing::Confirmed() {
    return !m_whole && ++m_confirmations > kMostConfirmations;
}

void Listing::Clear() {
    m_names.clear();
    m_names.shrink_to_fit();
    std::vector<std::uint64_t>().swap(m_slots);
    m_used = m_live = 0;
    m_prints.Clear();
    m_whole = true;
}

} // namespace batch
