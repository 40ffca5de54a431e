// One look at the folder a Create works in: each folder a name passes through is read once,
// and its names are found as the interpreter finds them, without regard to case, an exact
// match first.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace core {

class FolderLook {
public:
    explicit FolderLook(platform::Platform &system) : m_system(system) {}
    FolderLook(const FolderLook &) = delete;
    FolderLook &operator=(const FolderLook &) = delete;

    /// What the name (as the scripts write it, relative to the working folder) leads to, and
    /// its real path, each part as its folder names it. Without state, only its kind may be
    /// known (FolderEntry::stated), which costs no look of its own. A name of a form the
    /// folders cannot answer (a pattern, "..", a leading backslash, a drive, a device) is
    /// looked up by itself. Safe to call from several threads at once.
    platform::FolderEntry Find(std::string_view name, bool state = true);

    /// The entries of a folder (empty for the working folder), each folder read once.
    struct Folder {
        std::vector<platform::FolderEntry> entries;
        /// The entries by the hash of their folded names, open addressing with linear probes:
        /// a slot holds an entry's index and its hash's low half, or kEmpty. A name is found
        /// in a look or two at this table, at 10^6 names too.
        struct Slot {
            static constexpr std::uint32_t kEmpty = UINT32_MAX;
            std::uint32_t entry = kEmpty;
            std::uint32_t tag = 0;
        };
        std::vector<Slot> byFolded; // a power of two long, at most half full
        /// True when two of its names differ only in case, which the system may take one for
        /// the other.
        bool twins = false;
    };
    const Folder &Read(const std::string &folder);
    /// The entries of a folder, read now and not kept.
    Folder ReadOnce(const std::string &folder);

    /// The hash of a name's folded form, as the system compares names.
    std::uint64_t FoldedHash(std::string_view name);
    /// True when the two names are one name to the system.
    bool SameName(std::string_view a, std::string_view b);

    /// The entry of leaf in folder as the interpreter finds it, as the listing gave it; a
    /// Missing state when none.
    platform::FolderEntry FindIn(const Folder &folder, const std::string &leaf);

    /// The other name of the folder the name is found in that differs from it only in case,
    /// or an empty text when there is none.
    std::string TwinOf(std::string_view name);

    /// Asks the memory ahead for what a Find of the name in the working folder will read: in
    /// stage 0 the name's slot of the table, in stage 1 (the slot read by then) its entry. A
    /// stretch of names asked for in both stages before they are found waits for the memory
    /// about once, where a look at a table of 10^6 names waits for it at every name. Nothing
    /// for a name of more than one part, or before the working folder is read.
    void Prefetch(std::string_view name, int stage);

private:
    platform::Platform &m_system;
    /// The working folder once read, which nearly every name is found in: without the lock.
    std::atomic<const Folder *> m_working{nullptr};
    std::mutex m_lock;
    std::unordered_map<std::string, std::unique_ptr<Folder>> m_folders; // by real path
};

/// True when every part of the name is one the folders can answer: not empty, no ".", "..",
/// trailing dot or blank (which Windows drops), no pattern, drive, '/' or device name.
bool PlainFolderName(std::string_view name);

} // namespace core
