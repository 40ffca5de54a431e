// One look at the folder a Create works in.
#include "core/folder_look.h"

#include <algorithm>

namespace core {

namespace {

bool EqualsAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        x = x >= 'a' && x <= 'z' ? static_cast<char>(x - 'a' + 'A') : x;
        y = y >= 'a' && y <= 'z' ? static_cast<char>(y - 'a' + 'A') : y;
        if (x != y)
            return false;
    }
    return true;
}

// A device name stands for the device in every folder, with any extension.
bool IsDevice(std::string_view part) {
    const std::string_view stem = part.substr(0, part.find('.'));
    for (const std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (EqualsAscii(stem, device))
            return true;
    return stem.size() == 4 &&
           (EqualsAscii(stem.substr(0, 3), "COM") || EqualsAscii(stem.substr(0, 3), "LPT")) &&
           stem[3] >= '1' && stem[3] <= '9';
}

} // namespace

bool PlainFolderName(std::string_view name) {
    if (name.empty() || name.find_first_of(":/*?\"<>|") != std::string_view::npos)
        return false;
    for (size_t begin = 0;;) {
        const size_t end = std::min(name.find('\\', begin), name.size());
        const std::string_view part = name.substr(begin, end - begin);
        if (part.empty() || part == "." || part == ".." || part.back() == '.' ||
            part.back() == ' ' || IsDevice(part))
            return false;
        if (end == name.size())
            return true;
        begin = end + 1;
    }
}

FolderLook::Folder FolderLook::ReadOnce(const std::string &folder) {
    Folder read;
    if (auto entries = m_system.ReadFolder(folder)) {
        read.exists = true;
        read.entries = std::move(*entries);
        read.byFolded.reserve(read.entries.size());
        for (size_t i = 0; i < read.entries.size(); ++i)
            read.byFolded.emplace(m_system.FoldName(read.entries[i].name), i);
    }
    return read;
}

const FolderLook::Folder &FolderLook::Read(const std::string &folder) {
    {
        const std::lock_guard<std::mutex> held(m_lock);
        const auto known = m_folders.find(folder);
        if (known != m_folders.end())
            return *known->second;
    }
    // Read outside the lock: other threads go on finding names in folders already read.
    auto read = std::make_unique<Folder>(ReadOnce(folder));
    const std::lock_guard<std::mutex> held(m_lock);
    // Of two threads that read one folder, the first one's stays: what it found is in use.
    return *m_folders.try_emplace(folder, std::move(read)).first->second;
}

platform::FolderEntry FolderLook::FindIn(const Folder &folder, const std::string &leaf) {
    const auto [begin, end] = folder.byFolded.equal_range(m_system.FoldName(leaf));
    const platform::FolderEntry *chosen = nullptr;
    for (auto it = begin; it != end; ++it) {
        const platform::FolderEntry &entry = folder.entries[it->second];
        if (entry.name == leaf)
            return entry; // an exact match first, as the system finds it
        // Of several names of one form, the one that sorts first, whatever the listing's order.
        if (!chosen || entry.name < chosen->name)
            chosen = &entry;
    }
    if (chosen)
        return *chosen;
    return {leaf, {}, false};
}

platform::FolderEntry FolderLook::Find(std::string_view name) {
    if (!PlainFolderName(name)) {
        const std::string whole(name);
        return {whole, m_system.LookAt(whole), false};
    }
    std::string folder; // the real path of the folder read so far
    for (size_t begin = 0;;) {
        const size_t end = std::min(name.find('\\', begin), name.size());
        const std::string part(name.substr(begin, end - begin));
        platform::FolderEntry entry = FindIn(Read(folder), part);
        if (!folder.empty())
            entry.name = folder + "\\" + entry.name;
        if (end == name.size())
            return entry;
        if (entry.state.kind != platform::FileState::Kind::Folder)
            return {std::string(name), {}, false};
        folder = entry.name;
        begin = end + 1;
    }
}

} // namespace core
