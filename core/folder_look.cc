// One look at the folder a Create works in.
#include "core/folder_look.h"

#include <algorithm>

#include "cmdlang/devices.h"
#include "core/text.h"

namespace core {

namespace {

bool Ascii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// FNV-1a over the bytes of a folded name.
std::uint64_t Hash(std::string_view folded, bool upper) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : folded) {
        hash ^= static_cast<unsigned char>(upper ? AsciiUpper(c) : c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// The first slot of a hash in a table of mask + 1 slots: FNV's low bits follow the names' last
// characters closely, so its bits are mixed first (splitmix64's finish).
std::size_t Home(std::uint64_t hash, std::size_t mask) {
    hash = (hash ^ (hash >> 30)) * 0xbf58476d1ce4e5b9ull;
    hash = (hash ^ (hash >> 27)) * 0x94d049bb133111ebull;
    return (hash ^ (hash >> 31)) & mask;
}

} // namespace

// Names of ASCII characters fold alike on every system, by their letters' upper case, and
// need no copy; other names fold as the system folds them.
std::uint64_t FolderLook::FoldedHash(std::string_view name) {
    if (Ascii(name))
        return Hash(name, true);
    return Hash(m_system.FoldName(std::string(name)), false);
}

bool FolderLook::SameName(std::string_view a, std::string_view b) {
    if (Ascii(a) && Ascii(b))
        return EqualsAsciiFolded(a, b);
    return m_system.FoldName(std::string(a)) == m_system.FoldName(std::string(b));
}

bool PlainFolderName(std::string_view name) {
    if (name.empty() || name.find_first_of(":/*?\"<>|") != std::string_view::npos)
        return false;
    for (size_t begin = 0;;) {
        const size_t end = std::min(name.find('\\', begin), name.size());
        const std::string_view part = name.substr(begin, end - begin);
        if (part.empty() || part == "." || part == ".." || part.back() == '.' ||
            part.back() == ' ' || cmd::IsDeviceName(part))
            return false;
        if (end == name.size())
            return true;
        begin = end + 1;
    }
}

FolderLook::Folder FolderLook::ReadOnce(const std::string &folder) {
    Folder read;
    if (auto entries = m_system.ReadFolder(folder)) {
        read.entries = std::move(*entries);
        std::size_t slots = 16;
        while (slots < 2 * read.entries.size())
            slots *= 2;
        read.byFolded.resize(slots);
        // The hashes first, so that each name's slot is asked of the memory a stretch ahead
        // of its insertion.
        constexpr size_t kAhead = 16;
        std::vector<std::uint64_t> hashes(read.entries.size());
        for (size_t i = 0; i < read.entries.size(); ++i)
            hashes[i] = FoldedHash(read.entries[i].name);
        for (size_t i = 0; i < read.entries.size(); ++i) {
            if (i + kAhead < hashes.size())
                __builtin_prefetch(&read.byFolded[Home(hashes[i + kAhead], slots - 1)], 1);
            const std::uint64_t hash = hashes[i];
            std::size_t at = Home(hash, slots - 1);
            while (read.byFolded[at].entry != Folder::Slot::kEmpty) {
                const Folder::Slot &slot = read.byFolded[at];
                if (slot.tag == static_cast<std::uint32_t>(hash) && !read.twins &&
                    SameName(read.entries[slot.entry].name, read.entries[i].name))
                    read.twins = true;
                at = (at + 1) & (slots - 1);
            }
            read.byFolded[at] = {static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(hash)};
        }
    }
    return read;
}

const FolderLook::Folder &FolderLook::Read(const std::string &folder) {
    if (folder.empty())
        if (const Folder *working = m_working.load(std::memory_order_acquire))
            return *working;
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
    const Folder &kept = *m_folders.try_emplace(folder, std::move(read)).first->second;
    if (folder.empty())
        m_working.store(&kept, std::memory_order_release);
    return kept;
}

platform::FolderEntry FolderLook::FindIn(const Folder &folder, const std::string &leaf) {
    const platform::FolderEntry *chosen = nullptr;
    const std::size_t mask = folder.byFolded.size() - 1;
    const std::uint64_t hash = FoldedHash(leaf);
    for (std::size_t at = Home(hash, mask);
         !folder.byFolded.empty() && folder.byFolded[at].entry != Folder::Slot::kEmpty;
         at = (at + 1) & mask) {
        if (folder.byFolded[at].tag != static_cast<std::uint32_t>(hash))
            continue;
        const platform::FolderEntry &entry = folder.entries[folder.byFolded[at].entry];
        if (!SameName(entry.name, leaf))
            continue; // another form of the same hash
        if (entry.name == leaf)
            return entry; // an exact match first, as the system finds it
        // Of several names of one form, the one that sorts first, whatever the listing's order.
        if (!chosen || entry.name < chosen->name)
            chosen = &entry;
    }
    if (chosen)
        return *chosen;
    return {leaf, {}, true};
}

std::string FolderLook::TwinOf(std::string_view name) {
    const std::size_t slash = name.rfind('\\');
    std::string folderName;
    if (slash != std::string_view::npos) {
        const platform::FolderEntry folder = Find(name.substr(0, slash), false);
        if (folder.state.kind != platform::FileState::Kind::Folder)
            return {};
        folderName = folder.name;
    }
    const Folder &folder = Read(folderName);
    if (!folder.twins)
        return {};
    const std::string leaf(slash == std::string_view::npos ? name : name.substr(slash + 1));
    const std::string found = FindIn(folder, leaf).name;
    const std::size_t mask = folder.byFolded.size() - 1;
    const std::uint64_t hash = FoldedHash(leaf);
    for (std::size_t at = Home(hash, mask); folder.byFolded[at].entry != Folder::Slot::kEmpty;
         at = (at + 1) & mask) {
        const platform::FolderEntry &entry = folder.entries[folder.byFolded[at].entry];
        if (folder.byFolded[at].tag == static_cast<std::uint32_t>(hash) && entry.name != found &&
            SameName(entry.name, leaf))
            return folderName.empty() ? entry.name : folderName + "\\" + entry.name;
    }
    return {};
}

void FolderLook::Prefetch(std::string_view name, int stage) {
    const Folder *working = m_working.load(std::memory_order_acquire);
    if (!working || working->byFolded.empty() || name.find('\\') != std::string_view::npos)
        return;
    const std::size_t mask = working->byFolded.size() - 1;
    const std::uint64_t hash = FoldedHash(name);
    const Folder::Slot &slot = working->byFolded[Home(hash, mask)];
    if (stage == 0)
        __builtin_prefetch(&slot);
    else if (slot.entry != Folder::Slot::kEmpty && slot.tag == static_cast<std::uint32_t>(hash))
        __builtin_prefetch(&working->entries[slot.entry]);
}

platform::FolderEntry FolderLook::Find(std::string_view name, bool state) {
    if (!PlainFolderName(name)) {
        const std::string whole(name);
        return {whole, m_system.LookAt(whole), true};
    }
    std::string folder; // the real path of the folder read so far
    for (size_t begin = 0;;) {
        const size_t end = std::min(name.find('\\', begin), name.size());
        const std::string part(name.substr(begin, end - begin));
        platform::FolderEntry entry = FindIn(Read(folder), part);
        if (!folder.empty())
            entry.name = folder + "\\" + entry.name;
        if (end == name.size()) {
            // What the listing left out is looked up by the real name, which is found at once.
            if (!entry.stated && state) {
                entry.state = m_system.LookAt(entry.name);
                entry.stated = true;
            }
            return entry;
        }
        if (entry.state.kind == platform::FileState::Kind::Other && !entry.stated)
            entry.state = m_system.LookAt(entry.name); // a link, perhaps to a folder
        if (entry.state.kind != platform::FileState::Kind::Folder)
            return {std::string(name), {}, true};
        folder = entry.name;
        begin = end + 1;
    }
}

} // namespace core
