// Windows path names on a POSIX file system: separators, case, devices and the forms that
// cannot exist here.
#include "batch/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "batch/file_copy.h"
#include "batch/text.h"

namespace batch {

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool IsBadNameChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' ||
           c == '*';
}

std::string Join(const std::vector<std::string> &parts, size_t count, char separator) {
    size_t length = 1;
    for (size_t i = 0; i < count; ++i)
        length += parts[i].size() + 1;
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < count; ++i)
        out.append(1, separator).append(parts[i]);
    return out.empty() ? std::string(1, separator) : out;
}

std::vector<std::string> SplitPosix(const std::string &path) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && path[i] == '/')
            ++i;
        const size_t start = i;
        while (i < path.size() && path[i] != '/')
            ++i;
        if (i > start)
            parts.emplace_back(path.substr(start, i - start));
    }
    return parts;
}

bool PathExists(const std::string &path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

} // namespace

std::string ChildPath(const std::string &dir, std::string_view name) {
    std::string path = dir;
    if (path.empty() || path.back() != '/')
        path += '/';
    path.append(name);
    return path;
}

namespace {

// The first count components for the system: relative to the working folder from base on.
std::string PosixOf(const std::vector<std::string> &parts, size_t count, size_t base) {
    if (base == 0 || count < base)
        return Join(parts, count, '/');
    std::string out = ".";
    for (size_t i = base; i < count; ++i)
        out.append(1, '/').append(parts[i]);
    return out;
}

} // namespace

std::string WinPath::Posix() const {
    return PosixOf(parts, parts.size(), base);
}
std::string WinPath::PosixPrefix(size_t count) const {
    return PosixOf(parts, count, base);
}
std::string WinPath::ParentPosix() const {
    return PosixOf(parts, parts.empty() ? 0 : parts.size() - 1, base);
}
std::string WinPath::Windows() const {
    if (longParts.empty())
        return Join(parts, parts.size(), '\\');
    std::vector<std::string> written = parts;
    for (const auto &[at, text] : longParts)
        written[at] = text.Flat();
    return Join(written, written.size(), '\\');
}
const std::string &WinPath::Name() const {
    static const std::string none;
    return parts.empty() ? none : parts.back();
}

void SplitLastComponent(std::string_view text, std::string &folder, std::string &name) {
    const size_t cut = text.find_last_of("\\/");
    if (cut == std::string_view::npos) {
        folder.clear();
        name = std::string(text);
    } else {
        folder = std::string(text.substr(0, cut + 1));
        name = std::string(text.substr(cut + 1));
    }
}

FileSystem::FileSystem() {
    // Of any length: the C library finds a path longer than PATH_MAX too, where it can.
    if (char *cwd = getcwd(nullptr, 0)) {
        m_cwdParts = SplitPosix(cwd);
        std::free(cwd);
    } else {
        m_cwdError = errno;
    }
}

std::string FileSystem::WorkingFolderWindows() const {
    return Join(m_cwdParts, m_cwdParts.size(), '\\');
}

std::string FileSystem::Shown(const std::string &posix) const {
    std::string shown = posix;
    if (posix == "." || posix.starts_with("./"))
        shown = (m_cwdParts.empty() ? std::string() : WorkingFolderWindows()) + posix.substr(1);
    std::replace(shown.begin(), shown.end(), '/', '\\');
    return shown;
}

WinPath FileSystem::Resolve(const Rope &text, int *opened) {
    if (opened)
        *opened = -1;
    WinPath path = ReadPathName(text, m_cwdParts);
    if (path.status != PathStatus::PathNotFound && !path.device)
        LookUp(path, opened);
    return path;
}

namespace {

// A name longer than this can never be on the disk or be made there: the system refuses any
// path of PATH_MAX bytes or more with ENAMETOOLONG, whatever its file system. Such a name is
// held as a stand-in of this length, which every system call refuses the same way, so a name
// of millions of characters costs nothing to carry to its error.
constexpr size_t kLongestName = 4096;

const CharSet kSeparators("\\/");
const CharSet kBadNameChars = CharSet::Where(IsBadNameChar);
const CharSet kDroppedAtEnd(". ");

} // namespace

WinPath ReadPathName(const Rope &text, const std::vector<std::string> &workingFolder) {
    WinPath path;
    // A drive letter, \\server\share, \\?\ and \\.\ cannot exist on this system.
    if ((text.size() >= 2 && text[1] == ':') ||
        (text.size() >= 2 && IsSeparator(text[0]) && IsSeparator(text[1]))) {
        path.status = PathStatus::PathNotFound;
        return path;
    }
    const bool fromRoot = !text.empty() && IsSeparator(text[0]);
    if (!fromRoot)
        path.parts = workingFolder;
    size_t known = path.parts.size();
    path.trailingSeparator = !text.empty() && IsSeparator(text.back());

    size_t i = 0;
    while (i < text.size()) {
        i = std::min(text.find_first_not_of(kSeparators, i), text.size());
        const size_t start = i;
        i = std::min(text.find_first_of(kSeparators, i), text.size());
        if (i == start)
            continue;
        const bool last = i >= text.size() || text.find_first_not_of(kSeparators, i) == Rope::npos;
        if (i - start == 2 && text[start] == '.' && text[start + 1] == '.') {
            if (!path.parts.empty())
                path.parts.pop_back();
            if (!path.longParts.empty() && path.longParts.back().first == path.parts.size())
                path.longParts.pop_back();
            known = std::min(known, path.parts.size());
            continue;
        }
        // Windows drops trailing dots and blanks from every name; "." and "..." name the folder.
        const size_t kept = text.find_last_not_of(kDroppedAtEnd, i - 1);
        const size_t end = kept == Rope::npos || kept < start ? start : kept + 1;
        if (end == start)
            continue;
        Rope name = text.substr(start, end - start);
        if (name.find_first_of(kBadNameChars) != Rope::npos) {
            path.status = PathStatus::BadName;
            break;
        }
        std::string part;
        if (name.size() > kLongestName) {
            part.assign(kLongestName, '_');
            path.longParts.emplace_back(path.parts.size(), std::move(name));
        } else {
            part = std::move(name).TakeFlat();
        }
        bool nul = false;
        if (IsDeviceName(part, &nul)) {
            if (!last) {
                path.status = PathStatus::PathNotFound;
                return path;
            }
            path.device = true;
            path.nul = nul;
        }
        path.parts.push_back(std::move(part));
    }

    path.existing = known;
    // Inside the working folder (its components kept, then perhaps more), the system is
    // given the name relative to it.
    if (!workingFolder.empty() && path.parts.size() >= workingFolder.size() &&
        std::equal(workingFolder.begin(), workingFolder.end(), path.parts.begin()))
        path.base = workingFolder.size();
    return path;
}

namespace {

// The status of a name as written; with opened, a regular file is opened for reading and
// looked at through its descriptor, which is left there.
bool StatusOf(const std::string &name, struct stat &info, int *opened) {
    if (!opened)
        return stat(name.c_str(), &info) == 0;
    Source source;
    const int error = OpenSource(name, source);
    if (!error) {
        *opened = source.fd;
        info = source.info;
        return true;
    }
    // A name that is missing needs no second look; one that exists but is no regular file
    // or cannot be read is looked at as any other.
    return error != ENOENT && error != ENOTDIR && stat(name.c_str(), &info) == 0;
}

} // namespace

void FileSystem::LookUp(WinPath &path, int *opened) {
    const size_t known = path.existing;
    const std::string parentPath = path.ParentPosix();
    if (path.parts.size() > known) {
        // In a folder this process has listed or made, its listing answers without a look
        // at the disk whether the name is new.
        auto listed = m_indexes.find(parentPath);
        if (listed != m_indexes.end() && !listed->second.Contains(FoldCase(path.parts.back()))) {
            path.existing = path.parts.size() - 1;
            path.parentIsFolder = true;
            return;
        }
    }
    const std::string full = path.parts.empty() ? std::string("/") : path.Posix();
    if (StatusOf(full, path.info, opened)) {
        path.existing = path.parts.size();
        path.parentIsFolder = true;
        return;
    }
    if (path.parts.empty())
        return;
    // Usually only the last name is new: check its folder, then look the name up without
    // regard to case in that folder's listing.
    struct stat parent {};
    // A folder already listed or made here needs no second look.
    if (path.parts.size() - 1 <= known || m_indexes.count(parentPath) ||
        (stat(parentPath.c_str(), &parent) == 0 && S_ISDIR(parent.st_mode))) {
        path.existing = path.parts.size() - 1;
        path.parentIsFolder = true;
        std::string real = FindFolded(parentPath, path.parts.back());
        if (!real.empty()) {
            path.parts.back() = std::move(real);
            if (stat(ChildPath(parentPath, path.parts.back()).c_str(), &path.info) == 0)
                path.existing = path.parts.size();
        }
        return;
    }
    for (size_t k = known; k < path.parts.size(); ++k) {
        std::string real = FindEntry(PosixOf(path.parts, k, path.base), path.parts[k]);
        if (real.empty())
            break;
        path.parts[k] = std::move(real);
        path.existing = k + 1;
    }
    // Every part found by its case: what the last one is decides, as for an exact name.
    if (path.Exists() && stat(path.Posix().c_str(), &path.info) != 0)
        path.existing = path.parts.size() - 1;
    if (path.existing + 1 >= path.parts.size())
        path.parentIsFolder =
            stat(path.ParentPosix().c_str(), &parent) == 0 && S_ISDIR(parent.st_mode);
    return;
}

namespace {

// Calls each with the name of every entry of dir but "." and "..".
template <typename Each> void ForEachEntry(const std::string &dir, Each each) {
    if (DIR *d = opendir(dir.c_str())) {
        while (const dirent *entry = readdir(d)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..")
                each(name);
        }
        closedir(d);
    }
}

// Every name of dir into the listing.
void ReadListing(const std::string &dir, Listing &listing) {
    ForEachEntry(dir, [&](std::string_view name) { listing.AddFromDisk(name); });
}

// The real name in dir of the folded form, read from the disk: the smallest of several.
std::string FindOnDisk(const std::string &dir, std::string_view folded) {
    std::string found;
    ForEachEntry(dir, [&](std::string_view name) {
        if (FoldCase(name) == folded && (found.empty() || name < found))
            found = name;
    });
    return found;
}

} // namespace

Listing &FileSystem::IndexOf(const std::string &dir) {
    auto found = m_indexes.find(dir);
    if (found != m_indexes.end())
        return found->second;
    Listing &index = m_indexes[dir];
    ReadListing(dir, index);
    return index;
}

std::string FileSystem::FindEntry(const std::string &dir, std::string_view name) {
    if (PathExists(ChildPath(dir, name)))
        return std::string(name);
    return FindFolded(dir, name);
}

std::string FileSystem::FindFolded(const std::string &dir, std::string_view name) {
    Listing &index = IndexOf(dir);
    const std::string folded = FoldCase(name);
    Listing::Found found = index.Find(folded);
    if (found.any && found.name.empty()) {
        // The name is known by its fingerprint only: the folder says which it is.
        if (index.Confirmed()) {
            index.Clear();
            ReadListing(dir, index);
            found = index.Find(folded);
        } else if (!(found.name = FindOnDisk(dir, folded)).empty()) {
            index.AddConfirmed(found.name);
        }
    }
    if (found.name.empty() || !PathExists(ChildPath(dir, found.name)))
        return {};
    return found.name;
}

void FileSystem::Added(const std::string &dir, const std::string &name) {
    auto it = m_indexes.find(dir);
    if (it != m_indexes.end())
        it->second.AddMade(name);
}

void FileSystem::AddedFolder(const std::string &dir, const std::string &name) {
    Added(dir, name);
    // A new folder is empty: no listing needed while it is among the last ones made.
    constexpr size_t kNewFoldersKept = 64;
    std::string folder = ChildPath(dir, name);
    m_indexes[folder] = Listing{};
    m_newFolders.push_back(std::move(folder));
    if (m_newFolders.size() > kNewFoldersKept) {
        m_indexes.erase(m_newFolders.front());
        m_newFolders.pop_front();
    }
}

void FileSystem::Removed(const std::string &dir, const std::string &name) {
    auto it = m_indexes.find(dir);
    if (it != m_indexes.end())
        it->second.Remove(name);
}

std::vector<std::string> FileSystem::MatchFiles(const std::string &dir, std::string_view pattern) {
    std::vector<std::pair<std::string, std::string>> found;
    ForEachEntry(dir, [&](std::string_view name) {
        // Dot-files are this system's hidden files, which Windows listings skip.
        if (name.empty() || name[0] == '.' || !WildcardMatch(pattern, name))
            return;
        struct stat info {};
        if (stat(ChildPath(dir, name).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return;
        found.emplace_back(FoldCase(name), std::string(name));
    });
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    names.reserve(found.size());
    for (auto &[folded, name] : found)
        names.push_back(std::move(name));
    return names;
}

} // namespace batch
