// The builtin commands: MD, COPY, DEL, ECHO, CLS, REM and CALL, with cmd.exe's messages.
#include "batch/builtins.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "batch/file_copy.h"
#include "batch/interpreter.h"
#include "batch/rope.h"
#include "batch/text.h"
#include "batch/tokens.h"

namespace batch {

namespace {

// cmd.exe's own texts. Not checked against a real Windows transcript, and used as cmd.exe is
// known to word them: kIncorrect, kBadName, the path-not-found text for COPY and DEL, the
// "Could Not Find" and "Are you sure (Y/N)?" lines of DEL, its read-only answer, "ECHO is
// on."/"ECHO is off.", COPY's "Overwrite ...? (Yes/No/All):" and "Invalid switch" lines.
constexpr const char *kIncorrect = "The syntax of the command is incorrect.";
constexpr const char *kPathNotFound = "The system cannot find the path specified.";
constexpr const char *kFileNotFound = "The system cannot find the file specified.";
constexpr const char *kBadName =
    "The filename, directory name, or volume label syntax is incorrect.";
constexpr const char *kOntoItself = "The file cannot be copied onto itself.";
constexpr const char *kAccessDenied = "Access is denied.";

std::string Copied(size_t count) {
    return "        " + std::to_string(count) + " file(s) copied.\r\n";
}

std::string ErrnoText(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: // over the file size limit: the disk is full as far as this process goes
        return "There is not enough space on the disk.";
    case ENOENT:
    case ENOTDIR:
        return kPathNotFound;
    case ENAMETOOLONG:
        return "The filename or extension is too long.";
    case ELOOP: // a link that leads back to itself, as Windows words a reparse loop
        return "The name of the file cannot be resolved by the system.";
    default:
        return std::strerror(error);
    }
}

std::string StatusText(PathStatus status) {
    return status == PathStatus::BadName ? kBadName : kPathNotFound;
}

struct Argument {
    Rope text; // quotes removed
    bool isSwitch = false;
    bool joined = false; // a '+' stood before it
};

// Delimiters separate arguments, quotes group (and are removed), and for COPY a '+' outside
// quotes joins the next name to the one before.
std::vector<Argument> SplitArguments(const Rope &rest, bool plusJoins) {
    std::vector<Argument> args;
    bool join = false;
    for (size_t i = SkipDelimiters(rest); i < rest.size(); i = SkipDelimiters(rest, i)) {
        if (plusJoins && rest[i] == cmd::kCopyJoin) {
            join = true;
            ++i;
            continue;
        }
        static const CharSet kJoined = WordEnds(std::string_view(&cmd::kCopyJoin, 1));
        const size_t end = WordEndFrom(rest, i, Quotes::Grouped, plusJoins ? &kJoined : nullptr);
        args.push_back({RemoveQuotes(rest.substr(i, end - i)), rest[i] == '/', join});
        join = false;
        i = end;
    }
    return args;
}

bool StatFile(const std::string &path, struct stat &info) {
    return stat(path.c_str(), &info) == 0;
}

bool IsReadOnly(const struct stat &info) {
    return (info.st_mode & S_IWUSR) == 0;
}

// Asks a yes/no question on the console; anything but an answer starting with Y is no.
bool Confirm(Interpreter &shell, const std::string &question) {
    shell.Io().Out(question);
    std::string answer;
    shell.Io().ReadLine(answer);
    const size_t first = answer.find_first_not_of(" \t");
    return first != std::string::npos && (answer[first] == 'y' || answer[first] == 'Y');
}

enum class Overwrite { Yes, No, All, EndOfInput };

// COPY's overwrite question, answered as cmd.exe takes it: Y, N or A (by the first letter of
// the answer, in either case); any other answer, an empty line too, asks again.
Overwrite AskOverwrite(Interpreter &shell, const std::string &question) {
    for (;;) {
        shell.Io().Out(question);
        std::string answer;
        if (!shell.Io().ReadLine(answer))
            return Overwrite::EndOfInput;
        const size_t first = answer.find_first_not_of(" \t");
        switch (first == std::string::npos ? '\0' : answer[first]) {
        case 'y':
        case 'Y':
            return Overwrite::Yes;
        case 'n':
        case 'N':
            return Overwrite::No;
        case 'a':
        case 'A':
            return Overwrite::All;
        default:
            break;
        }
    }
}

// ---- MD ---------------------------------------------------------------------------------

int MakeFolders(Interpreter &shell, const WinPath &path, size_t count) {
    for (size_t k = path.existing; k < count; ++k) {
        const std::string parent = path.PosixPrefix(k);
        const std::string folder = ChildPath(parent, path.parts[k]);
        if (mkdir(folder.c_str(), 0777) != 0) {
            const int error = errno;
            // A name that is taken by something that is no folder (a dangling link, a link
            // loop) is there all the same: nothing is made through it.
            struct stat there {};
            if (error != EEXIST)
                return error;
            if (stat(folder.c_str(), &there) != 0 || !S_ISDIR(there.st_mode))
                return k + 1 == count ? EEXIST : ENOTDIR; // a folder on the way is not there
            if (k + 1 == count)
                return EEXIST; // made meanwhile: it exists now, as MD says of it
            continue;
        }
        shell.Files().AddedFolder(parent, path.parts[k]);
    }
    return 0;
}

void MakeDirectory(Interpreter &shell, Rope rest) {
    const auto args = SplitArguments(rest, false);
    if (args.empty()) {
        shell.Error(kIncorrect);
        return shell.Fail();
    }
    bool failed = false;
    for (const auto &arg : args) {
        const WinPath path = shell.Files().Resolve(arg.text);
        if (arg.isSwitch || (path.device && !path.nul)) {
            shell.Error(arg.isSwitch ? kIncorrect : kBadName);
            failed = true;
            continue;
        }
        if (path.device)
            continue; // MD NUL succeeds and makes nothing
        if (path.status == PathStatus::BadName) {
            // The folders before the bad name are still made.
            MakeFolders(shell, path, path.parts.size());
            shell.Error(kBadName);
            failed = true;
            continue;
        }
        if (path.status != PathStatus::Ok) {
            shell.Error(kPathNotFound);
            failed = true;
            continue;
        }
        if (path.Exists()) {
            shell.Error("A subdirectory or file " + arg.text.Flat() + " already exists.");
            failed = true;
            continue;
        }
        if (int error = MakeFolders(shell, path, path.parts.size())) {
            shell.Error(error == EEXIST
                            ? "A subdirectory or file " + arg.text.Flat() + " already exists."
                            : ErrnoText(error));
            failed = true;
        }
    }
    failed ? shell.Fail() : shell.Succeed();
}

// ---- COPY -------------------------------------------------------------------------------

struct CopySource {
    Rope text;
    char mode = 0; // 'a', 'b' or 0 for the default
};

struct SourceFile {
    std::string posix;
    std::string shown; // the name as COPY lists it
    bool ascii = false;
    OpenedFile opened; // opened while it was looked up, with its status then
    struct stat info {};
};

struct CopyJob {
    std::vector<CopySource> sources;
    Rope destination;
    bool hasDestination = false;
    char destinationMode = 0;
    bool ask = false;
};

// Reads the switches and names; false when the command line is not a valid COPY.
bool ParseCopy(Interpreter &shell, const Rope &rest, CopyJob &job) {
    bool yes = false, no = false;
    if (auto preset = shell.Variable("COPYCMD")) {
        const std::string p = AsciiLower(*preset);
        yes = p.find("/y") != std::string::npos;
        no = p.find("/-y") != std::string::npos;
    }
    char mode = 0;
    char *lastMode = nullptr;
    // The names are moved into the job, not copied: a long one is held once.
    for (auto &arg : SplitArguments(rest, true)) {
        if (arg.isSwitch) {
            const std::string s = AsciiLower(arg.text.Flat());
            if (s == "/a" || s == "/b") {
                mode = s[1];
                if (lastMode)
                    *lastMode = mode;
            } else if (s == "/y") {
                yes = true, no = false;
            } else if (s == "/-y") {
                no = true, yes = false;
            } else if (s != "/v" && s != "/d" && s != "/n" && s != "/z" && s != "/l") {
                shell.Error("Invalid switch - " + arg.text.Flat().substr(1));
                return false;
            }
            continue;
        }
        if (job.hasDestination) {
            shell.Error(kIncorrect);
            return false;
        }
        if (job.sources.empty() || arg.joined) {
            job.sources.push_back({std::move(arg.text), mode});
            lastMode = &job.sources.back().mode;
        } else {
            job.destination = std::move(arg.text);
            job.hasDestination = true;
            job.destinationMode = mode;
            lastMode = &job.destinationMode;
        }
    }
    if (job.sources.empty()) {
        shell.Error(kIncorrect);
        return false;
    }
    job.ask = no || (!yes && !shell.InBatch());
    return true;
}

// The files a source names: one file, the files of a folder, or the matches of a pattern.
// Gives the error text when it names nothing. A long name that names nothing is answered from
// its rope, where it is held once; only a name that is there is made one string.
std::string ExpandSource(Interpreter &shell, const CopySource &source, bool joining,
                         std::vector<SourceFile> &files, bool &listed) {
    const bool ascii = source.mode == 'a' || (source.mode == 0 && joining);
    const Rope &text = source.text;
    if (text.empty())
        return kFileNotFound;
    const size_t cut = text.find_last_of("\\/");
    if (HasWildcard(text, cut == Rope::npos ? 0 : cut + 1)) {
        std::string folder, name;
        SplitLastComponent(text.Flat(), folder, name);
        listed = true;
        const WinPath dir = shell.Files().Resolve(folder);
        if (dir.status != PathStatus::Ok || !dir.Exists())
            return dir.status == PathStatus::BadName ? kBadName : kPathNotFound;
        for (const std::string &match : shell.Files().MatchFiles(dir.Posix(), name))
            files.push_back({ChildPath(dir.Posix(), match), folder + match, ascii, {}, {}});
        return {};
    }
    int fd = -1;
    const WinPath path = shell.Files().Resolve(text, &fd);
    OpenedFile opened(fd);
    if (path.status != PathStatus::Ok)
        return StatusText(path.status);
    if (path.nul) {
        files.push_back({"", text.Flat(), ascii, {}, {}}); // NUL reads as an empty file
        return {};
    }
    if (path.device)
        return kFileNotFound; // no other device is read as a file here
    if (!path.Exists())
        return path.ParentExists() ? kFileNotFound : kPathNotFound;
    if (path.IsFolder()) {
        listed = true;
        std::string prefix = text.Flat();
        if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/')
            prefix += '\\';
        for (const std::string &match : shell.Files().MatchFiles(path.Posix(), "*"))
            files.push_back({ChildPath(path.Posix(), match), prefix + match, ascii, {}, {}});
        return {};
    }
    if (path.trailingSeparator)
        return kPathNotFound;
    files.push_back({path.Posix(), text.Flat(), ascii, std::move(opened), path.info});
    return {};
}

// Where a file goes: into an existing folder under its own name, or to a file of the given
// name whose folder exists. An empty text is the working folder.
struct Target {
    bool ok = false;
    bool discard = false;
    bool intoFolder = false;
    bool absent = false; // the destination file is known not to exist yet
    std::string posix;   // the folder when intoFolder, else the file
    std::string error;
};

Target ResolveTarget(Interpreter &shell, const CopyJob &job) {
    Target target;
    if (!job.hasDestination) {
        target.ok = target.intoFolder = true;
        target.posix = shell.Files().WorkingFolder();
        return target;
    }
    const WinPath path = shell.Files().Resolve(job.destination);
    if (path.status != PathStatus::Ok) {
        target.error = StatusText(path.status);
        return target;
    }
    if (path.device) {
        if (!path.nul) {
            target.error = kBadName;
            return target;
        }
        target.ok = target.discard = true; // NUL swallows the data
        return target;
    }
    if (path.IsFolder()) {
        target.ok = target.intoFolder = true;
        target.posix = path.Posix();
        return target;
    }
    if (path.trailingSeparator || !path.ParentExists() || path.parts.empty() ||
        !path.parentIsFolder) {
        target.error = kPathNotFound;
        return target;
    }
    target.ok = true;
    target.absent = !path.Exists();
    target.posix = ChildPath(path.ParentPosix(), path.Name());
    return target;
}

std::string FileNameOf(const std::string &posix) {
    return posix.empty() ? "nul" : posix.substr(posix.rfind('/') + 1); // empty: NUL
}

// Checks that the destination may be written: not the source itself, not a folder, not
// read-only, and (when asked) the user agrees to overwrite it.
bool MayWrite(Interpreter &shell, bool &ask, const std::string &destination, bool absent,
              const std::vector<SourceFile *> &from, std::string &error, bool &skipped) {
    skipped = false;
    struct stat target {};
    if (absent || !StatFile(destination, target))
        return true;
    for (const SourceFile *file : from) {
        struct stat source {};
        if (StatFile(file->posix, source) && source.st_dev == target.st_dev &&
            source.st_ino == target.st_ino && from.size() == 1) {
            error = kOntoItself;
            return false;
        }
    }
    if (S_ISDIR(target.st_mode) || IsReadOnly(target)) {
        error = kAccessDenied;
        return false;
    }
    if (!ask)
        return true;
    const std::string shown = shell.Files().Shown(destination);
    switch (AskOverwrite(shell, "Overwrite " + shown + "? (Yes/No/All): ")) {
    case Overwrite::Yes:
        return true;
    case Overwrite::All: // this file and every later one of this COPY, without asking again
        ask = false;
        return true;
    case Overwrite::No:
        shell.Io().Out("\r\n");
        skipped = true;
        break;
    case Overwrite::EndOfInput:
        shell.Io().Out("\r\n");
        error = "";
        break;
    }
    return false;
}

// Writes the sources one after another into destination. Every source is opened before the
// destination is touched, and the copy is written beside it and put in its place in one step,
// so a failure or a kill leaves the old file (or none), never a part; a destination that is
// also a source is read before it is replaced.
int WriteJoined(Interpreter &shell, const std::string &destination,
                const std::vector<SourceFile *> &from, bool asciiEnd) {
    std::vector<Source> in;
    for (SourceFile *file : from) {
        if (file->posix.empty())
            continue;
        Source source{file->opened.Take(), file->info};
        if (const int error = source.fd < 0 ? OpenSource(file->posix, source) : 0) {
            for (const Source &open : in)
                close(open.fd);
            return error;
        }
        in.push_back(source);
    }
    NewFile out;
    int error = out.Create(destination);
    for (size_t i = 0, k = 0; i < from.size() && !error; ++i)
        if (!from[i]->posix.empty()) { // NUL adds nothing
            error = AppendFrom(out.Descriptor(), in[k], from[i]->ascii, k == 0);
            ++k;
        }
    if (!error && asciiEnd && write(out.Descriptor(), "\x1a", 1) != 1)
        error = errno ? errno : ENOSPC;
    // The copy of a read-only file is read-only too, as Windows keeps the attribute.
    struct stat written {};
    if (!error && in.size() == 1 && from.size() == 1 && IsReadOnly(in[0].info) &&
        fstat(out.Descriptor(), &written) == 0)
        fchmod(out.Descriptor(),
               written.st_mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH));
    // A copy of one file keeps the source's last write time, as Windows' copy does; a joined
    // copy is new.
    if (!error && in.size() == 1 && from.size() == 1 && !asciiEnd) {
        const timespec times[2] = {{0, UTIME_OMIT}, in[0].info.st_mtim};
        futimens(out.Descriptor(), times);
    }
    for (const Source &source : in)
        close(source.fd);
    if (!error)
        error = out.Publish();
    if (!error) {
        const size_t slash = destination.rfind('/');
        shell.Files().Added(slash == 0 ? "/" : destination.substr(0, slash),
                            destination.substr(slash + 1));
    }
    return error;
}

void Copy(Interpreter &shell, Rope rest) {
    CopyJob job;
    if (!ParseCopy(shell, rest, job))
        return shell.Fail();
    const bool plus = job.sources.size() > 1;
    std::vector<SourceFile> files;
    bool listed = false;
    std::string missing;
    for (const auto &source : job.sources) {
        const bool joiningHere = plus || (HasWildcard(source.text) && job.hasDestination);
        std::string error = ExpandSource(shell, source, joiningHere, files, listed);
        if (missing.empty())
            missing = std::move(error);
    }
    listed = listed || plus;
    if (files.empty() || (!missing.empty() && !listed)) {
        shell.Error(missing.empty() ? kFileNotFound : missing);
        if (listed)
            shell.Io().Out(Copied(0));
        return shell.Fail();
    }
    const Target target = ResolveTarget(shell, job);
    if (!target.ok) {
        shell.Error(target.error);
        shell.Io().Out(Copied(0));
        return shell.Fail();
    }
    // Several sources into one file are joined; into a folder each is copied on its own.
    const bool join = plus || (listed && !target.intoFolder && !target.discard);
    std::vector<std::pair<std::string, std::vector<SourceFile *>>> writes;
    if (join) {
        std::vector<SourceFile *> all;
        for (SourceFile &f : files)
            all.push_back(&f);
        const std::string dest =
            target.intoFolder ? ChildPath(target.posix, FileNameOf(files[0].posix)) : target.posix;
        writes.push_back({dest, all});
    } else {
        for (SourceFile &f : files)
            writes.push_back(
                {target.intoFolder ? ChildPath(target.posix, FileNameOf(f.posix)) : target.posix,
                 {&f}});
    }
    const bool asciiEnd = job.destinationMode == 'a' || (job.destinationMode == 0 && join);
    size_t copied = 0;
    bool failed = false;
    for (auto &[dest, from] : writes) {
        if (listed)
            for (const SourceFile *f : from)
                shell.Io().Out(f->shown + "\r\n");
        if (target.discard) {
            ++copied;
            continue;
        }
        std::string error;
        bool skipped = false;
        if (!MayWrite(shell, job.ask, dest, target.absent, from, error, skipped)) {
            if (!skipped) {
                if (!error.empty())
                    shell.Error(error);
                failed = true;
            }
            continue;
        }
        if (int e = WriteJoined(shell, dest, from, asciiEnd)) {
            shell.Error(ErrnoText(e));
            failed = true;
            continue;
        }
        ++copied;
    }
    shell.Io().Out(Copied(copied));
    failed ? shell.Fail() : shell.Succeed();
}

// ---- DEL --------------------------------------------------------------------------------

bool DeleteOne(Interpreter &shell, const std::string &dir, const std::string &name, bool force) {
    const std::string path = ChildPath(dir, name);
    struct stat info {};
    if (StatFile(path, info) && IsReadOnly(info) && !force) {
        shell.Io().Out(shell.Files().Shown(path) + "\r\n");
        shell.Error(kAccessDenied);
        return false;
    }
    if (unlink(path.c_str()) != 0) {
        shell.Error(ErrnoText(errno));
        return false;
    }
    shell.Files().Removed(dir, name);
    return true;
}

// Deletes the visible files of dir that match pattern; * and *.* ask first unless /Q.
bool DeleteMatching(Interpreter &shell, const std::string &dir, const std::string &pattern,
                    const std::string &shown, bool quiet, bool force) {
    if ((pattern == "*" || pattern == "*.*") && !quiet &&
        !Confirm(shell, shown + ", Are you sure (Y/N)? "))
        return true;
    const std::vector<std::string> matches = shell.Files().MatchFiles(dir, pattern);
    if (matches.empty())
        shell.Error("Could Not Find " + shown);
    bool ok = true;
    for (const std::string &name : matches)
        ok = DeleteOne(shell, dir, name, force) && ok;
    return ok;
}

bool DeleteName(Interpreter &shell, const std::string &text, bool quiet, bool force) {
    std::string folder, pattern;
    SplitLastComponent(text, folder, pattern);
    if (HasWildcard(pattern)) {
        const WinPath dir = shell.Files().Resolve(folder);
        if (dir.status != PathStatus::Ok || !dir.IsFolder()) {
            shell.Error(StatusText(dir.status));
            return false;
        }
        const std::string shown = dir.Windows() + (dir.parts.empty() ? "" : "\\") + pattern;
        return DeleteMatching(shell, dir.Posix(), pattern, shown, quiet, force);
    }
    const WinPath path = shell.Files().Resolve(text);
    if (path.status != PathStatus::Ok) {
        shell.Error(StatusText(path.status));
        return false;
    }
    if (path.device)
        return true;
    if (path.IsFolder()) // a folder stands for all its files
        return DeleteMatching(shell, path.Posix(), "*", path.Windows() + "\\*", quiet, force);
    if (path.Exists())
        return DeleteOne(shell, path.ParentPosix(), path.Name(), force);
    if (!path.parentIsFolder) {
        shell.Error(kPathNotFound);
        return false;
    }
    shell.Error("Could Not Find " + path.Windows()); // the errorlevel stays 0
    return true;
}

void Delete(Interpreter &shell, Rope rest) {
    bool quiet = false, force = false;
    std::vector<std::string> names;
    for (const Argument &arg : SplitArguments(rest, false)) {
        if (!arg.isSwitch) {
            names.push_back(arg.text.Flat());
            continue;
        }
        const std::string s = AsciiLower(arg.text.Flat());
        if (s == "/q") {
            quiet = true;
        } else if (s == "/f") {
            force = true;
        } else {
            // /S, /P and /A: deliberately not carried out here.
            shell.Error("DEL " + arg.text.Flat() +
                        " is not supported by velmora-cmd; the command was not run.");
            return shell.Fail();
        }
    }
    if (names.empty()) {
        shell.Error(kIncorrect);
        return shell.Fail();
    }
    bool ok = true;
    for (const std::string &text : names)
        ok = DeleteName(shell, text, quiet, force) && ok;
    ok ? shell.Succeed() : shell.Fail();
}

// ---- ECHO, CLS, REM, CALL ---------------------------------------------------------------

// What ECHO prints, the pieces of a long text as they are.
void Say(Interpreter &shell, const Rope &text) {
    text.EachPiece([&](std::string_view piece) { shell.Io().Out(piece); });
    shell.Io().Out("\r\n");
}

void Echo(Interpreter &shell, Rope rest) {
    shell.Done();
    // What follows the character that ended the name.
    const bool blank = rest.empty() || IsBlank(rest[0]);
    Rope body = std::move(rest);
    body.RemovePrefix(1);
    if (blank) {
        const size_t first = body.find_first_not_of(" \t");
        if (first == Rope::npos) {
            shell.Io().Out(shell.EchoOn() ? "ECHO is on.\r\n" : "ECHO is off.\r\n");
            return;
        }
        const size_t length = body.find_last_not_of(" \t") - first + 1;
        const std::string word = length <= 3 ? AsciiLower(body.substr(first, length).Flat()) : "";
        if (word == "on" || word == "off") {
            shell.SetEcho(word == "on");
            return;
        }
    }
    Say(shell, body);
}

void ClearScreen(Interpreter &shell, Rope) {
    // A console is cleared; captured output gets a form feed instead.
    // The screen is cleared but never the scroll-back, which holds what the user ran before.
    shell.Io().Out(shell.Io().OutIsTerminal() ? "\x1b[H\x1b[2J" : "\f");
    shell.Done();
}

void Remark(Interpreter &shell, Rope) {
    shell.Done();
}

void CallCommand(Interpreter &shell, Rope rest) {
    shell.Call(std::move(rest));
}

struct Entry {
    const char *name;
    Builtin run;
};

constexpr Entry kBuiltins[] = {
    {"call", CallCommand}, {"cls", ClearScreen},     {"copy", Copy},
    {"del", Delete},       {"echo", Echo},           {"erase", Delete},
    {"md", MakeDirectory}, {"mkdir", MakeDirectory}, {"rem", Remark},
};

// The table holds the names the header lists, in their order: the dispatch reads as far as
// the longest of those.
constexpr bool TableHoldsTheNames() {
    if (std::size(kBuiltins) != std::size(kBuiltinNames))
        return false;
    for (std::size_t i = 0; i < std::size(kBuiltins); ++i)
        if (std::string_view(kBuiltins[i].name) != kBuiltinNames[i])
            return false;
    return true;
}
static_assert(TableHoldsTheNames(), "kBuiltins and kBuiltinNames name other builtins");

} // namespace

std::string KnownCommands() {
    std::vector<std::string> names;
    for (const std::string_view name : kBuiltinNames)
        names.emplace_back(name);
    names.emplace_back("for"); // a keyword of the parser's, not a builtin
    std::sort(names.begin(), names.end());
    std::string list;
    for (const std::string &name : names) {
        list += list.empty() ? "" : ", ";
        for (const char c : name)
            list += static_cast<char>(c - 'a' + 'A');
    }
    return list;
}

Builtin FindBuiltin(std::string_view name) {
    for (const Entry &entry : kBuiltins)
        if (name == entry.name)
            return entry.run;
    return nullptr;
}

} // namespace batch
