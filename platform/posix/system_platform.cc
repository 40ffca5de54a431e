// The platform on POSIX systems: batch files run through velmora-cmd, the stand-in for cmd.exe.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "batch/paths.h"
#include "cmdlang/devices.h"
#include "cmdlang/names.h"
#include "platform/command_line.h"
#include "platform/posix/child_process.h"
#include "platform/posix/interpreter_path.h"
#include "platform/run_channel.h"
#include "platform/script_bytes.h"
#include "platform/system.h"

extern char **environ;

namespace platform {

namespace {

std::string ErrorText(int error) {
    return std::strerror(error);
}

constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

std::string NotThroughLink(const std::string &name) {
    return name + " is a symbolic link; a script is never written through one";
}

std::string NotThroughHardLink(const std::string &name) {
    return name + " has more than one name (a hard link); a script is never written through one";
}

// Opens a script for writing, truncated and locked for the run. Only a regular file (or a new
// one) is written: a symbolic link planted under the name is refused rather than followed, a
// FIFO or device refused at once, and a read-only file refused for every user, root too, as
// Windows does. A script another Create holds is refused before anything is written.
int OpenScript(const std::string &name) {
    struct stat before {};
    if (lstat(name.c_str(), &before) == 0) {
        if (S_ISLNK(before.st_mode))
            throw IoError(NotThroughLink(name));
        if (S_ISDIR(before.st_mode))
            throw IoError(ErrorText(EISDIR));
        if (!S_ISREG(before.st_mode))
            throw IoError(name + " is not a regular file");
        if (!(before.st_mode & kWriteBits))
            throw IoError(ErrorText(EACCES));
        if (before.st_nlink > 1)
            throw IoError(NotThroughHardLink(name));
    }
    // No O_TRUNC yet: what was opened is checked first. O_NONBLOCK keeps a FIFO swapped in
    // meanwhile from blocking the window.
    const int fd =
        open(name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        throw IoError(errno == ELOOP ? NotThroughLink(name) : ErrorText(errno));
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        close(fd);
        throw IoError(name + " is not a regular file");
    }
    // The file's other names would get the bytes too: one made meanwhile is seen here, on
    // the opened file itself, before anything is truncated or written.
    if (opened.st_nlink > 1) {
        close(fd);
        throw IoError(NotThroughHardLink(name));
    }
    // The lock lives as long as the descriptor, so a killed run leaves none behind.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        throw IoError(error == EWOULDBLOCK ? kAnotherRunText : ErrorText(error));
    }
    if (ftruncate(fd, 0) != 0) {
        const int error = errno;
        close(fd);
        throw IoError(ErrorText(error));
    }
    return fd;
}

// The console window program installed beside the interpreter, or an empty text.
std::string ConsolePath(const std::string &interpreter) {
    const std::string console =
        interpreter.substr(0, interpreter.rfind('/') + 1) + "velmora-console";
    return IsExecutableFile(console) ? console : std::string();
}

bool SameFile(const std::string &a, const std::string &b) {
    struct stat x {
    }, y{};
    return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

// A bare name is looked up on PATH only, in absolute folders: never in the working folder,
// where a planted program could hide.
std::string FindProgram(const std::string &name) {
    if (name.find('/') != std::string::npos)
        return name;
    const char *path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (dir.empty() || dir[0] != '/')
            continue;
        std::string candidate = std::string(dir) + "/" + name;
        if (IsExecutableFile(candidate))
            return candidate;
    }
    return {};
}

struct Started {
    ChildEnd end;
    bool ran = false;
};

// The run going on, which another thread may stop: the batch file's process while it runs
// (known until it is reaped, so that its id cannot have gone to another process), and the
// channel to its console window.
struct RunningRun {
    std::mutex lock;
    pid_t process = 0;
    int channel = -1;
};

// Starts program and waits for it. With ownRun, the program ends when this process does (a
// run never outlives the Velmora that holds it); with channel, the program gets that socket
// as its run channel; with running, the process is known there while it runs.
Started SpawnAndWait(const std::string &program, const std::vector<std::string> &args, bool ownRun,
                     int channel = -1, RunningRun *running = nullptr) {
    ChildStart start;
    start.program = program;
    start.argv = args;
    start.environment = EnvironmentWithout({kRunChannelVariable});
    if (channel >= 0) {
        start.environment.push_back(std::string(kRunChannelVariable) + "=" +
                                    std::to_string(kRunChannelDescriptor));
        start.descriptors.push_back({kRunChannelDescriptor, channel});
    }
    start.endsWithParent = ownRun;
    const StartedChild spawned = StartChild(start);
    if (spawned.pid < 0) {
        if (!spawned.afterFork)
            return {};
        // A child that could not become the program ended as a shell says: exit code 127.
        return {{true, 127, 0}, true};
    }
    const pid_t child = spawned.pid;
    if (running) {
        {
            const std::lock_guard<std::mutex> held(running->lock);
            running->process = child;
        }
        siginfo_t ended{};
        while (waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT) < 0 &&
               errno == EINTR) {
        }
        const std::lock_guard<std::mutex> held(running->lock);
        running->process = 0;
    }
    return {WaitForChild(child), true};
}

RunEnd EndOf(const ChildEnd &end) {
    if (end.signal == 0)
        return RunEnd::Finished;
    return end.signal == SIGINT ? RunEnd::Interrupted : RunEnd::Stopped;
}

// The console's line on how the interpreter ended, which it writes before it lets the
// program that waits for it go; nothing when the console ended without one.
std::optional<RunEnd> ReadEndLine(int channel) {
    std::string line;
    char c = 0;
    while (line.size() < 64) {
        pollfd ready{channel, POLLIN, 0};
        if (poll(&ready, 1, 2000) <= 0)
            return std::nullopt;
        const ssize_t got = read(channel, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != 1)
            return std::nullopt;
        if (c == '\n')
            break;
        line += c;
    }
    if (line.rfind(kEndLine, 0) != 0)
        return std::nullopt;
    return EndOfWord(std::string_view(line).substr(kEndLine.size()));
}

bool SendAll(int fd, const std::string &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

FileState StateOf(const struct stat &info) {
    FileState state;
    state.kind = S_ISDIR(info.st_mode)   ? FileState::Kind::Folder
                 : S_ISREG(info.st_mode) ? FileState::Kind::File
                                         : FileState::Kind::Other;
    state.size = static_cast<std::uint64_t>(info.st_size);
    state.modified =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    state.changed =
        static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return state;
}

// The name with '/' for '\', when the interpreter would read it as those very components of
// the working folder: none empty, "." or "..", none with the trailing dot or blank Windows
// drops, no device name, no drive.
bool PlainRelativeName(const std::string &name, std::string &posix) {
    // A name as long as a path may be is no name on the disk: the interpreter's reading of it
    // answers alone.
    if (name.empty() || name.size() >= PATH_MAX || name.find_first_of(":/") != std::string::npos)
        return false;
    posix = name;
    size_t begin = 0;
    for (;;) {
        const size_t end = std::min(name.find('\\', begin), name.size());
        const std::string_view part = std::string_view(name).substr(begin, end - begin);
        if (part.empty() || part == "." || part == ".." || part.back() == '.' ||
            part.back() == ' ' || cmd::IsDeviceName(part))
            return false;
        if (end == name.size())
            return true;
        posix[end] = '/';
        begin = end + 1;
    }
}

class PosixPlatform final : public Platform {
public:
    explicit PosixPlatform(QuestionHandler question) : m_question(std::move(question)) {}

    Answer Question(const std::string &text, const std::string &explanation) override {
        return m_question ? m_question(text, explanation) : Answer::No;
    }

    std::string WorkingFolder() override {
        std::string path(PATH_MAX, '\0');
        while (!getcwd(path.data(), path.size())) {
            if (errno != ERANGE)
                return {};
            path.resize(path.size() * 2);
        }
        path.resize(std::strlen(path.c_str()));
        return path;
    }

    std::string Environment(const std::string &name) override {
        if (const char *value = std::getenv(name.c_str()))
            return value;
        // Windows matches variable names without regard to case.
        for (char **entry = environ; entry && *entry; ++entry) {
            const char *eq = std::strchr(*entry, '=');
            if (eq && static_cast<size_t>(eq - *entry) == name.size() &&
                strncasecmp(*entry, name.c_str(), name.size()) == 0)
                return eq + 1;
        }
        return {};
    }

    RunEnd Execute(const std::string &program, const std::string &arguments) override {
        const std::string line = BuildCommandLine(program, arguments);
        // The program's path is known whole: a quote inside it (a COMSPEC such as
        // .../my dir/"cmd) must not cut it when the line is split again. Only the argument
        // text is split as the command line is.
        std::string file = program;
        if (file.size() >= 2 && file.front() == '"' && file.back() == '"' &&
            file.find('"', 1) == file.size() - 1)
            file = file.substr(1, file.size() - 2); // a path given in quotes as a whole
        if (file.empty())
            return RunEnd::Finished;
        std::vector<std::string> argv = SplitCommandLine("\"\"  " + arguments);
        argv[0] = file;
        const std::string interpreter = InterpreterPath();
        if (IsBatchFileName(file)) {
            // As Windows does, a batch file runs through the command interpreter, which gets
            // the whole command line.
            if (interpreter.empty())
                return RunEnd::Finished;
            return RunBatch(interpreter, line);
        }
        const std::string resolved = FindProgram(file);
        if (resolved.empty())
            return RunEnd::Finished;
        if (!interpreter.empty() && SameFile(resolved, interpreter)) {
            // The interpreter reads its own command line raw, quotes included, as cmd.exe does.
            SpawnAndWait(resolved, {file, std::string(CommandTail("\"\"  " + arguments))}, true);
            return RunEnd::Finished;
        }
        SpawnAndWait(resolved, argv, true);
        return RunEnd::Finished;
    }

    FileState LookAt(const std::string &name) override {
        // Names are found as the interpreter finds them: Windows separators, any case. A
        // plain relative name that is there as written is the one the interpreter finds
        // first, and costs one look.
        struct stat info {};
        std::string posix;
        if (PlainRelativeName(name, posix) && lstat(posix.c_str(), &info) == 0) {
            if (!S_ISLNK(info.st_mode)) {
                FileState state = StateOf(info);
                state.linked = S_ISREG(info.st_mode) && info.st_nlink > 1;
                return state;
            }
            FileState state;
            if (stat(posix.c_str(), &info) == 0)
                state = StateOf(info);
            state.linked = true;
            return state;
        }
        const std::lock_guard<std::mutex> lock(m_filesLock);
        if (!m_files)
            m_files = std::make_unique<batch::FileSystem>();
        // Read as pieces of the name: a part too long for any path is not copied out of it.
        batch::Rope pieces;
        pieces.Append(std::string_view(name));
        const batch::WinPath path = m_files->Resolve(pieces);
        if (path.status != batch::PathStatus::Ok || path.device || !path.Exists())
            return {};
        return StateOf(path.info);
    }

    std::optional<std::vector<FolderEntry>> ReadFolder(const std::string &name) override {
        std::string posix = name.empty() ? std::string(".") : name;
        std::replace(posix.begin(), posix.end(), '\\', '/');
        DIR *listing = opendir(posix.c_str());
        if (!listing)
            return std::nullopt;
        std::vector<FolderEntry> entries;
        // A folder's size on the disk is about 24 bytes a name or more: room for that many
        // spares moving every entry again and again as a listing of 10^6 names grows.
        struct stat folder {};
        if (fstat(dirfd(listing), &folder) == 0 && folder.st_size > 0)
            entries.reserve(std::min<std::size_t>(folder.st_size / 24, std::size_t{1} << 24));
        while (const dirent *found = readdir(listing)) {
            const std::string_view leaf = found->d_name;
            if (leaf == "." || leaf == "..")
                continue;
            // The listing tells the kind; a file's size and time cost a call each, which the
            // caller makes for the names it needs (LookAt), on as many threads as it likes.
            FolderEntry entry{std::string(leaf), {}, false};
            if (found->d_type == DT_DIR) {
                entry.state.kind = FileState::Kind::Folder;
                entry.stated = true;
            } else if (found->d_type == DT_REG) {
                entry.state.kind = FileState::Kind::File;
            } else {
                entry.state.kind = FileState::Kind::Other;
            }
            entries.push_back(std::move(entry));
        }
        closedir(listing);
        return entries;
    }

    std::string FoldName(const std::string &name) override { return cmd::FoldCase(name); }
    bool SlashPartsFolders() override { return true; }
    // velmora-cmd's COPY writes a new file in the place of a link, as it does of any name.
    bool CopyReplacesLinks() override { return true; }
    bool TakeAwayLink(const std::string &) override { return false; }

    void ReportOutcome(const std::vector<std::string> &lines, bool incomplete) override {
        std::string text;
        for (const std::string &line : lines)
            text.append(line).append("\n");
        if (m_channel >= 0) {
            const bool sent =
                SendAll(m_channel, std::string(incomplete ? kOutcomeIncomplete : kOutcomeComplete) +
                                       "\n" + text + std::string(kOutcomeEnd) + "\n");
            // The console stays with its outcome; the next run's start closes it.
            CloseShownConsole(false);
            m_shownConsole = m_channel;
            m_channel = -1;
            if (sent)
                return;
        }
        // Without a console window of its own, the run printed where this program prints.
        (void)!write(1, text.data(), text.size());
    }
    void Sleep(int milliseconds) override {
        timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
        while (nanosleep(&wait, &wait) < 0 && errno == EINTR) {
        }
    }

    void WriteTextFile(const std::string &name, const std::vector<std::string> &lines) override {
        const std::string bytes = ScriptBytes(lines);
        const int fd = OpenScript(name);
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                const int error = n < 0 ? errno : ENOSPC;
                close(fd);
                throw IoError(ErrorText(error));
            }
            done += static_cast<size_t>(n);
        }
        m_held.push_back(fd);
    }

    void EndRun() noexcept override {
        for (const int fd : m_held)
            close(fd);
        m_held.clear();
        CloseChannel();
        m_files.reset();
        m_interrupts.reset();
    }

    ~PosixPlatform() override {
        EndRun();
        CloseShownConsole(false); // the last run's console outlives this program
    }

private:
    // Lets go of the console of the last run, which closes when told to.
    void CloseShownConsole(bool close) noexcept {
        if (m_shownConsole < 0)
            return;
        if (close)
            SendAll(m_shownConsole, std::string(kCloseLine) + "\n");
        ::close(m_shownConsole);
        m_shownConsole = -1;
    }

    void CloseChannel() noexcept {
        if (m_channel >= 0)
            close(m_channel);
        m_channel = -1;
    }

    // Runs the batch line through the interpreter. Started from a terminal, the messages go
    // there; otherwise they show in a console window of their own, as on Windows, which tells
    // how the run ended over the run channel.
    RunEnd RunBatch(const std::string &interpreter, const std::string &line) {
        const std::string console = ConsolePath(interpreter);
        const bool windowed = !console.empty() && isatty(1) != 1 && DisplayAvailable();
        if (!windowed) {
            // Ctrl+C at the terminal stops the run, as the console's stop does, and this
            // program goes on to tell how the run ended and to delete the scripts.
            if (!m_interrupts)
                m_interrupts.emplace();
            const Started started =
                SpawnAndWait(interpreter, {interpreter, "/C", line}, true, -1, &m_running);
            return started.ran ? EndOf(started.end) : RunEnd::Finished;
        }
        CloseChannel();
        CloseShownConsole(true); // a new run's console takes the last one's place
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
            pair[0] = pair[1] = -1;
        }
        // The console outlives this program when it must: it says then that Velmora ended,
        // and stops the run itself.
        if (pair[0] >= 0 && m_expectedTests > 0)
            SendAll(pair[0], std::string(kTestsLine) + std::to_string(m_expectedTests) + "\n");
        m_expectedTests = 0;
        SetRunChannel(pair[0]);
        const Started started = SpawnAndWait(console, {console, "/C", line}, false, pair[1]);
        if (pair[1] >= 0)
            close(pair[1]);
        m_channel = pair[0];
        const std::optional<RunEnd> told =
            m_channel >= 0 && started.ran ? ReadEndLine(m_channel) : std::nullopt;
        SetRunChannel(-1);
        if (told)
            return *told;
        // A console that ran the interpreter in its own place (no display to show) or ended
        // without a word: its own status tells. One ended by a signal was killed with its
        // window, and the run with it.
        CloseChannel();
        if (started.ran && started.end.signal != 0 && started.end.signal != SIGINT)
            return RunEnd::ConsoleClosed;
        return started.ran ? EndOf(started.end) : RunEnd::Finished;
    }

    void SetRunChannel(int channel) {
        const std::lock_guard<std::mutex> held(m_running.lock);
        m_running.channel = channel;
    }

public:
    // The console window ends the interpreter as its own stop does; without one, the
    // interpreter gets SIGTERM, which it ends by once it has written what it printed.
    void ExpectTests(std::uint64_t count) override { m_expectedTests = count; }
    void StopRun() noexcept override {
        const std::lock_guard<std::mutex> held(m_running.lock);
        if (m_running.channel >= 0)
            SendAll(m_running.channel, std::string(kStopLine) + "\n");
        else if (m_running.process > 0)
            AskToEnd(m_running.process);
    }

private:
    QuestionHandler m_question;
    RunningRun m_running;
    std::uint64_t m_expectedTests = 0; // of the next batch run, for its console's title
    int m_channel = -1;                // Velmora's end of the run channel to the console window
    int m_shownConsole = -1; // the channel of the last run's console, which shows its outcome
    std::unique_ptr<batch::FileSystem> m_files; // the outcome's lookups, as the interpreter's
    std::mutex m_filesLock;
    std::optional<InterruptsGoToChildren> m_interrupts; // from a run without its console to its end
    std::vector<int> m_held; // the scripts of the run, locked until it ends
};

} // namespace

std::unique_ptr<Platform> CreateSystemPlatform(QuestionHandler question) {
    return std::make_unique<PosixPlatform>(std::move(question));
}

void PrepareLargeBuffer(void *data, std::size_t size) {
#if defined(MADV_HUGEPAGE)
    // Only whole large pages inside the buffer can be advised; small buffers are left alone.
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    const auto begin =
        (reinterpret_cast<std::uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kLargePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

namespace {

// Whether a local socket of that name takes a connection (name starting with '@': in the
// abstract namespace).
bool Answers(const std::string &name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.empty() || name.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.data(), name.size());
    if (name[0] == '@')
        address.sun_path[0] = '\0';
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
    const bool answered =
        connect(socket, reinterpret_cast<const sockaddr *>(&address), length) == 0;
    close(socket);
    return answered;
}

// Whether the X display named (":0", "unix:0.0", "host:1") can be reached: a local one by its
// socket; one on another host is taken as given, its server is asked by the toolkit.
bool XDisplayAnswers(const std::string &display) {
    const size_t colon = display.rfind(':');
    if (colon == std::string::npos)
        return false;
    const std::string host = display.substr(0, colon);
    if (!host.empty() && host != "unix")
        return true;
    const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const std::string path = "/tmp/.X11-unix/X" + number;
    return Answers(path) || Answers("@" + path);
}

bool WaylandAnswers(const std::string &display) {
    if (display.empty())
        return false;
    if (display[0] == '/')
        return Answers(display);
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime && Answers(std::string(runtime) + "/" + display);
}

} // namespace

std::string DisplayProblem() {
    const char *chosen = std::getenv("QT_QPA_PLATFORM");
    if (chosen && *chosen && std::strncmp(chosen, "xcb", 3) != 0 &&
        std::strncmp(chosen, "wayland", 7) != 0)
        return {};
    const char *x = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    const bool hasX = x && *x, hasWayland = wayland && *wayland;
    if (!hasX && !hasWayland)
        return "DISPLAY and WAYLAND_DISPLAY are not set";
    if ((hasWayland && WaylandAnswers(wayland)) || (hasX && XDisplayAnswers(x)))
        return {};
    return hasX ? std::string("the display ") + x + " cannot be opened"
                : std::string("the Wayland display ") + wayland + " cannot be opened";
}

bool DisplayAvailable() {
    return DisplayProblem().empty();
}

std::uint64_t PhysicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0
               ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size)
               : 0;
}

void PrepareProcess() {
    static std::once_flag once;
    std::call_once(once, [] {
        PosixPlatform probe({});
        if (!probe.Environment("COMSPEC").empty())
            return;
        const std::string interpreter = InterpreterPath();
        if (!interpreter.empty())
            setenv("COMSPEC", interpreter.c_str(), 1);
    });
}

} // namespace platform
