// One look at the folder a Create works in: each folder a name passes through is read once,
// and its names are found as the interpreter finds them, without regard to case, an exact
// match first.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"

namespace core {

class FolderLook {
public:
    explicit FolderLook(platform::Platform &system) : m_system(system) {}
    FolderLook(const FolderLook &) = delete;
    FolderLook &operator=(const FolderLook &) = delete;

    /// What the name (as the scripts write it, relative to the working folder) leads to, and
    /// its real path, each part as its folder names it. A name of a form the folders cannot answer
    /// (a pattern,
    /// "..", a leading backslash, a drive, a device) is looked up by itself. Safe to call
    /// from several threads at once.
    platform::FolderEntry Find(std::string_view name);

    /// The entries of a folder (empty for the working folder), each folder read once.
    struct Folder {
        bool exists = false;
        std::vector<platform::FolderEntry> entries;
        /// Index into entries by folded name: the exact-case match is chosen at Find.
        std::unordered_multimap<std::string, std::size_t> byFolded;
    };
    const Folder &Read(const std::string &folder);
    /// The entries of a folder, read now and not kept.
    Folder ReadOnce(const std::string &folder);

    /// The folded form of a name, as the system compares names.
    std::string Fold(const std::string &name) { return m_system.FoldName(name); }

    /// The entry of leaf in folder as the interpreter finds it; a Missing state when none.
    platform::FolderEntry FindIn(const Folder &folder, const std::string &leaf);

private:
    platform::Platform &m_system;
    std::mutex m_lock;
    std::unordered_map<std::string, std::unique_ptr<Folder>> m_folders; // by real path
};

/// True when every part of the name is one the folders can answer: not empty, no ".", "..",
/// trailing dot or blank (which Windows drops), no pattern, drive, '/' or device name.
bool PlainFolderName(std::string_view name);

} // namespace core
