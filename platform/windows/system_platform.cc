// The platform on Windows: the system's own command interpreter runs the batch files.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/script_bytes.h"
#include "platform/system.h"
#include "platform/windows/run_console.h"
#include "platform/windows/wide.h"

namespace platform {

namespace {

// The system's text for an error code, without its trailing line break.
std::string SystemText(DWORD error) {
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::wstring text = length && buffer ? std::wstring(buffer, length) : std::wstring();
    if (buffer)
        LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    return text.empty() ? "Error " + std::to_string(error) : Narrow(text);
}

std::string NotThroughLink(const std::string &name) {
    return name + " is a symbolic link; a script is never written through one";
}

std::string NotThroughHardLink(const std::string &name) {
    return name + " has more than one name (a hard link); a script is never written through one";
}

// A text the system writes into a buffer of the caller's (fill gives its length, the size it
// needs when the buffer is too small, or 0 for none), in a buffer grown to fit.
template <class Fill> std::wstring Grown(Fill fill) {
    std::wstring text(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = fill(text.data(), static_cast<DWORD>(text.size()));
        if (size == 0)
            return {};
        if (size < text.size()) {
            text.resize(size);
            return text;
        }
        text.resize(size);
    }
}

// What the system tells of a file, in any of its three forms (attribute data, a listing's
// entry, a handle's information): its kind, size and last write time.
template <class Data> FileState StateOf(const Data &data) {
    FileState state;
    state.kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileState::Kind::Folder
                                                                    : FileState::Kind::File;
    state.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    state.modified = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
        data.ftLastWriteTime.dwLowDateTime);
    return state;
}

// The path the system resolves a handle to, for comparing names: what a link leads to.
std::wstring FinalPath(HANDLE handle) {
    return Grown([handle](wchar_t *buffer, DWORD size) {
        return GetFinalPathNameByHandleW(handle, buffer, size, 0);
    });
}

// True when the opened file is the entry of that name in its folder, not what a link
// elsewhere leads to: the folder's own resolved path and the name give the file's.
bool IsTheFileNamed(HANDLE file, const std::wstring &name) {
    std::wstring full(MAX_PATH, L'\0');
    wchar_t *leaf = nullptr;
    DWORD size =
        GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), &leaf);
    if (size >= full.size()) {
        full.resize(size);
        size = GetFullPathNameW(name.c_str(), size, full.data(), &leaf);
    }
    if (size == 0 || !leaf)
        return false;
    const std::wstring leafName = leaf;
    full.resize(static_cast<size_t>(leaf - full.data()));
    const HANDLE folder = CreateFileW(full.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        return false;
    std::wstring expected = FinalPath(folder);
    CloseHandle(folder);
    if (expected.empty())
        return false;
    if (expected.back() != L'\\')
        expected += L'\\';
    expected += leafName;
    const std::wstring actual = FinalPath(file);
    return CompareStringOrdinal(actual.c_str(), static_cast<int>(actual.size()), expected.c_str(),
                                static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL;
}

// A script another Create holds cannot be opened for writing: the system says so, and so do
// we, in the words a user can act on.
std::string OpenFailureText(DWORD error) {
    if (error == ERROR_SHARING_VIOLATION)
        return std::string(kAnotherRunText) + ": " + SystemText(error);
    return SystemText(error);
}

// Opens a script for writing, truncated. Only a plain file of that name, or a new one, is
// written: a link is refused rather than followed, and so are a folder, a device and a
// read-only file (for an administrator too).
HANDLE OpenScript(const std::wstring &wide, const std::string &name) {
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        throw IoError(NotThroughLink(name));
    if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
        throw IoError(SystemText(ERROR_ACCESS_DENIED));
    // A name that is not there is made new, never opened: a dangling link the system does
    // not show is refused then, where opening it would make the file it points at.
    const HANDLE file =
        CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    exists ? OPEN_EXISTING : CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (!exists && (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS))
            throw IoError(NotThroughLink(name));
        throw IoError(OpenFailureText(error));
    }
    auto refuse = [file](const std::string &text) {
        CloseHandle(file);
        throw IoError(text);
    };
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info) || GetFileType(file) != FILE_TYPE_DISK)
        refuse(name + " is not a regular file");
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        refuse(NotThroughLink(name));
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
        refuse(SystemText(ERROR_ACCESS_DENIED));
    // A file with another name would get the driver's lines under that name too.
    if (info.nNumberOfLinks > 1)
        refuse(NotThroughHardLink(name));
    // Where a link does not show as one (a Unix link under wine), the opened file still
    // resolves to another name than this folder's entry.
    if (!IsTheFileNamed(file, wide))
        refuse(NotThroughLink(name));
    if (!SetEndOfFile(file)) {
        const DWORD error = GetLastError();
        CloseHandle(file);
        throw IoError(SystemText(error));
    }
    return file;
}

class WindowsPlatform final : public Platform {
public:
    explicit WindowsPlatform(QuestionHandler question) : m_question(std::move(question)) {}

    Answer Question(const std::string &text, const std::string &explanation) override {
        return m_question ? m_question(text, explanation) : Answer::No;
    }

    std::string WorkingFolder() override {
        return Narrow(
            Grown([](wchar_t *buffer, DWORD size) { return GetCurrentDirectoryW(size, buffer); }));
    }

    std::string Environment(const std::string &name) override {
        const std::wstring wideName = Wide(name);
        return Narrow(Grown([&wideName](wchar_t *buffer, DWORD size) {
            return GetEnvironmentVariableW(wideName.c_str(), buffer, size);
        }));
    }

    RunEnd Execute(const std::string &program, const std::string &arguments) override {
        // Every program of the run starts in the run's console, which reads and writes UTF-8
        // (the scripts hold the fields' bytes as they are), and in the run's job.
        m_batchRuns = IsBatchFileName(program); // only a batch file's run is stopped
        const ConsoleRunEnd run = m_console.Run(Wide(BuildCommandLine(program, arguments)), Job());
        m_batchRuns = false;
        m_endedEarly = false;
        if (!IsBatchFileName(program) || !run.started)
            return RunEnd::Finished;
        RunEnd end = RunEnd::Finished;
        if (run.consoleClosed)
            end = RunEnd::ConsoleClosed;
        else if (run.interrupted)
            // The console saw Ctrl+C itself: cmd.exe may end with any code after it (wine's
            // ends with 0).
            end = RunEnd::Interrupted;
        else if (run.exitCode == 0xC000013AUL) // STATUS_CONTROL_C_EXIT
            end = run.interrupted ? RunEnd::Interrupted : RunEnd::ConsoleClosed;
        else if (BatchEndedEarly(run.exitCode, false))
            end = RunEnd::Stopped;
        m_endedEarly = end != RunEnd::Finished;
        return end;
    }

    void StopRun() noexcept override {
        if (m_batchRuns)
            m_console.Stop();
    }
    void ExpectTests(std::uint64_t count) override { m_console.ExpectTests(count); }

    FileState LookAt(const std::string &name) override {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        FileState state;
        const std::wstring wide = Wide(name);
        if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data))
            return state;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // A symbolic link or junction: what it leads to, read through it.
            state = LinkTarget(wide);
            state.linked = true;
            return state;
        }
        return StateOf(data);
    }

    std::optional<std::vector<FolderEntry>> ReadFolder(const std::string &name) override {
        const std::wstring pattern = Wide(name.empty() ? std::string("*") : name + "\\*");
        WIN32_FIND_DATAW found{};
        // One enumeration gives every name with its kind, size and time.
        const HANDLE search =
            FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                             nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (search == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND) // a folder without even "." (a drive's root)
                return std::vector<FolderEntry>();
            return std::nullopt;
        }
        std::vector<FolderEntry> entries;
        do {
            const std::wstring leaf = found.cFileName;
            if (leaf == L"." || leaf == L"..")
                continue;
            FolderEntry entry;
            entry.name = Narrow(leaf);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                // The entry is the link itself: what it leads to is what the scripts reach.
                entry.state = LookAt(name.empty() ? entry.name : name + "\\" + entry.name);
            } else {
                entry.state = StateOf(found);
            }
            entries.push_back(std::move(entry));
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return entries;
    }

    // cmd.exe's COPY opens the target it finds and writes into it: through a link, into the
    // file it leads to.
    bool CopyReplacesLinks() override { return false; }

    bool TakeAwayLink(const std::string &name) override {
        const std::wstring wide = Wide(name);
        switch (LinkAt(wide)) {
        case Link::None:
        case Link::Unsure:
            // A name that leads elsewhere but shows as no link (a Unix link under wine, whose
            // delete removes the file it leads to) stays: the Create was refused for it.
            return false;
        case Link::Reparse:
            return (GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_DIRECTORY)
                       ? RemoveDirectoryW(wide.c_str())
                       : DeleteFileW(wide.c_str());
        case Link::HardLink:
            // The name goes; the file keeps its bytes under its other names.
            return DeleteFileW(wide.c_str());
        }
        return false;
    }

    // Windows shows every link as a reparse point, which TakeAwayLink takes away alone: only
    // where links hide as plain files (wine's Unix links) can one stay.
    bool LinkStays(const std::string &name) override {
        static const bool linksHide = LinksHide();
        return linksHide && LinkAt(Wide(name)) == Link::Unsure;
    }

    std::string FoldName(const std::string &name) override {
        // The system's own upper case, as the file system compares names.
        std::wstring wide = Wide(name);
        if (!wide.empty())
            CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
        return Narrow(wide);
    }

    void ReportOutcome(const std::vector<std::string> &lines, bool incomplete) override {
        m_console.ShowOutcome(lines, incomplete || m_endedEarly);
    }

    void Sleep(int milliseconds) override { ::Sleep(static_cast<DWORD>(milliseconds)); }

    void WriteTextFile(const std::string &name, const std::vector<std::string> &lines) override {
        const std::string bytes = ScriptBytes(lines);
        const std::wstring wide = Wide(name);
        const HANDLE file = OpenScript(wide, name);
        size_t done = 0;
        while (done < bytes.size()) {
            DWORD written = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 30));
            if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
                const DWORD error = GetLastError();
                CloseHandle(file);
                throw IoError(SystemText(error ? error : ERROR_DISK_FULL));
            }
            done += written;
        }
        if (!CloseHandle(file))
            throw IoError(SystemText(GetLastError()));
        // The run holds the script from here on by a handle that lets others read and delete
        // it, as starting and deleting a batch file need, and write it no one: the system
        // refuses another Create with a sharing violation. A handle that may write would keep
        // the system from starting the script.
        const HANDLE held =
            CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (held == INVALID_HANDLE_VALUE)
            throw IoError(OpenFailureText(GetLastError()));
        m_held.push_back(held);
    }

    void EndRun() noexcept override {
        // Latest first: a deleted script goes when its last handle does, so they go in the
        // order the clean-up deletes them (cr.bat, then creach.bat).
        for (auto file = m_held.rbegin(); file != m_held.rend(); ++file)
            CloseHandle(*file);
        m_held.clear();
        m_console.Finish();
        if (m_job)
            CloseHandle(m_job);
        m_job = nullptr;
        m_endedEarly = false;
    }

    ~WindowsPlatform() override { EndRun(); }

private:
    // True under wine, whose Unix links show as the files they lead to.
    static bool LinksHide() {
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll && GetProcAddress(ntdll, "wine_get_version");
    }

    // What a name at a copy's target is, as far as taking it away goes.
    enum class Link {
        None,     // a file of its own, or nothing
        Reparse,  // a symbolic link or junction: deleting it takes the link alone
        HardLink, // one of a file's several names: deleting it takes that name alone
        Unsure,   // it leads to a file of another name, but shows as no link of either kind
    };
    static Link LinkAt(const std::wstring &wide) {
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            // A name that is not there is made new, as a script is: one the system does not
            // show but cannot make either is a link that leads nowhere (wine hides a dangling
            // Unix link), through which a copy would make the file it names, elsewhere. What
            // is made goes again when it is closed.
            const HANDLE made =
                CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
            if (made != INVALID_HANDLE_VALUE) {
                CloseHandle(made);
                return Link::None;
            }
            const DWORD error = GetLastError();
            return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? Link::Unsure
                                                                               : Link::None;
        }
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return Link::Reparse;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return Link::None;
        const HANDLE file =
            CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return Link::None;
        // Wine shows a Unix link as a plain file: the opened file resolving to another name
        // gives it away, before its link count (the count of the file it leads to) is read.
        Link link = Link::None;
        BY_HANDLE_FILE_INFORMATION info{};
        if (!IsTheFileNamed(file, wide))
            link = Link::Unsure;
        else if (GetFileInformationByHandle(file, &info) && info.nNumberOfLinks > 1)
            link = Link::HardLink;
        CloseHandle(file);
        return link;
    }

    // What the link of that name leads to; Missing when it leads nowhere.
    static FileState LinkTarget(const std::wstring &name) {
        FileState state;
        const HANDLE target =
            CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (target == INVALID_HANDLE_VALUE)
            return state;
        BY_HANDLE_FILE_INFORMATION info{};
        if (GetFileInformationByHandle(target, &info)) {
            state = StateOf(info);
        }
        CloseHandle(target);
        return state;
    }

    // The job of the run's processes, which ends them when this program ends.
    HANDLE Job() {
        if (!m_job) {
            m_job = CreateJobObjectW(nullptr, nullptr);
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            if (m_job && !SetInformationJobObject(m_job, JobObjectExtendedLimitInformation, &limits,
                                                  sizeof limits)) {
                CloseHandle(m_job);
                m_job = nullptr;
            }
        }
        return m_job;
    }

    QuestionHandler m_question;
    RunConsole m_console;
    HANDLE m_job = nullptr;
    bool m_endedEarly = false;            // the last batch run ended before its end
    std::atomic<bool> m_batchRuns{false}; // a batch file runs in Execute now
    std::vector<HANDLE> m_held;           // the scripts of the run, open until it ends
};

} // namespace

std::unique_ptr<Platform> CreateSystemPlatform(QuestionHandler question) {
    return std::make_unique<WindowsPlatform>(std::move(question));
}

void PrepareProcess() {} // Windows gives every process its COMSPEC

void PrepareLargeBuffer(void *, std::size_t) {}

// Every Windows session has a desktop.
bool DisplayAvailable() {
    return true;
}

std::string DisplayProblem() {
    return {};
}

std::uint64_t PhysicalMemory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

} // namespace platform
