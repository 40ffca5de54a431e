// Windows path names on a POSIX file system: separators, case, devices and the forms that
// cannot exist here.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

#include "batch/listing.h"
#include "batch/rope.h"
#include "cmdlang/devices.h"

namespace batch {

enum class PathStatus { Ok, PathNotFound, BadName };

/// A path name read the Windows way and mapped onto this file system.
struct WinPath {
    PathStatus status = PathStatus::Ok;
    /// The absolute, normalised components; those that exist carry their real case.
    std::vector<std::string> parts;
    /// How many leading components exist.
    size_t existing = 0;
    /// How many leading components are the working folder's: the system is given the rest,
    /// relative to the process's working folder, which follows that folder when it is renamed
    /// and has no length limit (0: the path does not lie in the working folder).
    size_t base = 0;
    /// The last component names a device (CON, NUL, COM1, ...), and whether that is NUL.
    bool device = false;
    bool nul = false;
    bool trailingSeparator = false;
    /// The folder that holds the last component exists as a folder.
    bool parentIsFolder = false;
    /// The status of the whole path, when it exists.
    struct stat info {};
    /// The components too long for any path, which parts holds as stand-ins: where each is
    /// and its text as written, for the messages that name it.
    std::vector<std::pair<size_t, Rope>> longParts;

    bool IsFolder() const { return Exists() && S_ISDIR(info.st_mode); }
    bool IsFile() const { return Exists() && S_ISREG(info.st_mode); }
    bool Exists() const { return existing == parts.size(); }
    bool ParentExists() const { return existing + 1 >= parts.size(); }
    /// The name for the system: "." or "./..." inside the working folder, else absolute.
    std::string Posix() const;
    std::string ParentPosix() const;
    /// The first count components, named for the system as Posix() names the whole.
    std::string PosixPrefix(size_t count) const;
    /// The path as Windows would print it, with backslashes (and every component as written).
    std::string Windows() const;
    const std::string &Name() const;
};

/// The lexical step of reading a path name: separators, "..", the trailing dots and blanks
/// Windows drops, devices, and the forms that cannot exist here (drives, \\server), against
/// the working folder's components. existing counts the leading components known to exist
/// (those of the working folder that were kept); nothing is looked up on the disk. A name too
/// long for any path is kept as a stand-in that the system refuses the same way.
WinPath ReadPathName(const Rope &text, const std::vector<std::string> &workingFolder);

/// Resolves path names against the working folder and remembers folder listings, so that
/// names are found without regard to case at the cost of one listing per folder.
class FileSystem {
public:
    FileSystem();

    /// Reads a path name (quotes already removed): ReadPathName, then LookUp.
    WinPath Resolve(const Rope &text, int *opened = nullptr);
    /// The lookup step: which components of a read path exist, with their real case, and
    /// the status of the whole; a folder's listing answers where this process has one. With
    /// opened, a regular file found by the name as written is opened for reading rather than
    /// looked at, and its descriptor is left there for the caller (else -1): a COPY source
    /// costs no look of its own.
    void LookUp(WinPath &path, int *opened = nullptr);
    /// The real name of an entry of dir equal to name without regard to case (an exact match
    /// first), or an empty text.
    std::string FindEntry(const std::string &dir, std::string_view name);
    /// Records an entry this process created or removed.
    void Added(const std::string &dir, const std::string &name);
    /// Records a folder this process made, which is known to be empty.
    void AddedFolder(const std::string &dir, const std::string &name);
    void Removed(const std::string &dir, const std::string &name);
    /// The visible files (no folders, no hidden dot-files) of dir that match pattern, in the
    /// upper-case name order a Windows volume lists them in.
    std::vector<std::string> MatchFiles(const std::string &dir, std::string_view pattern);

    /// The working folder as the system is given it: always ".".
    static std::string WorkingFolder() { return "."; }
    /// A name as given to the system, as a user reads it: absolute, with backslashes.
    std::string Shown(const std::string &posix) const;
    /// 0, or why the working folder's path could not be read; nothing may run then, since
    /// every name would resolve against some other folder.
    int WorkingFolderError() const { return m_cwdError; }
    /// The working folder as Windows prints it, for the prompt.
    std::string WorkingFolderWindows() const;

private:
    int m_cwdError = 0;
    Listing &IndexOf(const std::string &dir);
    /// The real name of an entry equal to name without regard to case, when the exact name
    /// is known to be missing.
    std::string FindFolded(const std::string &dir, std::string_view name);

    std::vector<std::string> m_cwdParts;
    std::unordered_map<std::string, Listing> m_indexes;
    /// The folders this process made last, whose (empty) listings are kept; older ones are
    /// let go, so a run that makes millions of folders does not keep a listing of each.
    std::deque<std::string> m_newFolders;
};

/// True for CON, PRN, AUX, NUL, COM1-9 and LPT1-9, with or without an extension.
using cmd::IsDeviceName;
/// The name of an entry of the folder dir, for the system.
std::string ChildPath(const std::string &dir, std::string_view name);
/// Splits "dir\pattern" into the folder text (with its separator) and the last component.
void SplitLastComponent(std::string_view text, std::string &folder, std::string &name);

} // namespace batch
