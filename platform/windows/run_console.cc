// The console of a Create run on Windows, and the instance of the program that owns it.
//
// What the two say over their pipes, a line each:
//   program -> owner: "run <command line>", then "go" once the started process is in the
//                     program's job; "outcome <keep 0/1> <count>" and count lines; "done".
//   owner -> program: "pid <id>" or "failed"; "end <exit code> <interrupted 0/1>";
//                     "closed" when the user closes the console.
// The owner stays after "done" with the run's last lines until a key is pressed, or until the
// program says "close" (its next run has started); a pipe that breaks tells either side that
// the other has ended.
#include "platform/windows/run_console.h"

#include <shobjidl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

#include "cmdlang/console_rules.h"
#include "platform/windows/wide.h"

namespace platform {

namespace {

// What a process of the run is started with.
struct ProcessStart {
    std::wstring commandLine;
    const wchar_t *program = nullptr; // nullptr: the command line's first word names it
    DWORD flags = 0;
    bool inherit = false; // the handles marked inheritable go to it
    /// Its standard handles, when input is set.
    HANDLE input = nullptr, output = nullptr, error = nullptr;
};

// The one start of a process: true, with its handles in process, when it started.
bool StartProcess(ProcessStart start, PROCESS_INFORMATION &process) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (start.input) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = start.input;
        startup.hStdOutput = start.output;
        startup.hStdError = start.error;
    }
    process = {};
    return CreateProcessW(start.program, start.commandLine.data(), nullptr, nullptr, start.inherit,
                          start.flags, nullptr, nullptr, &startup, &process);
}

constexpr const wchar_t *kOwnerVariable = L"VELMORA_RUN_CONSOLE";

bool WriteAll(HANDLE to, std::string_view text) {
    while (!text.empty()) {
        DWORD written = 0;
        if (!WriteFile(to, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
            written == 0)
            return false;
        text.remove_prefix(written);
    }
    return true;
}

// Reads up to the next line break; false at the end of the pipe.
bool ReadLineFrom(HANDLE from, std::string &pending, std::string &line) {
    for (;;) {
        const size_t end = pending.find('\n');
        if (end != std::string::npos) {
            line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return true;
        }
        char buffer[4096];
        DWORD got = 0;
        if (!ReadFile(from, buffer, sizeof buffer, &got, nullptr) || got == 0)
            return false;
        pending.append(buffer, got);
    }
}

// ---- the owner of the console ----------------------------------------------------------------

std::atomic<HANDLE> g_ownerEvents{nullptr};
std::atomic<bool> g_interrupted{false};

BOOL WINAPI OwnerControl(DWORD type) {
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        // The run's own processes answer the key; the console's owner stays.
        g_interrupted = true;
        return TRUE;
    case CTRL_CLOSE_EVENT:
        // The system ends every process of the console once this returns: the program
        // learns first that its run's console was closed.
        if (const HANDLE events = g_ownerEvents.load())
            WriteAll(events, "closed\n");
        return TRUE;
    default:
        return FALSE;
    }
}

void Print(HANDLE out, std::string_view utf8) {
    const std::wstring wide = Wide(utf8);
    DWORD written = 0;
    if (!WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr))
        WriteAll(out, utf8);
}

void WaitForKey(HANDLE in) {
    FlushConsoleInputBuffer(in);
    for (;;) {
        INPUT_RECORD record{};
        DWORD read = 0;
        if (!ReadConsoleInputW(in, &record, 1, &read))
            return;
        if (read == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
            const WORD key = record.Event.KeyEvent.wVirtualKeyCode;
            if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU)
                return;
        }
    }
}

// The error stream's lines, counted as the console counts errors: a folder that is there
// already is none.
class ErrorLines {
public:
    void Add(std::string_view text) {
        m_partial.append(text);
        for (size_t end; (end = m_partial.find('\n')) != std::string::npos;) {
            Count(std::string_view(m_partial).substr(0, end));
            m_partial.erase(0, end + 1);
        }
    }
    std::uint64_t Total() {
        if (!m_partial.empty())
            Count(m_partial);
        m_partial.clear();
        return m_count;
    }

    /// The lines counted so far, from any thread.
    std::uint64_t SoFar() const { return m_count; }

private:
    void Count(std::string_view line) {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty() && !cmd::IsFolderThereNotice(line))
            ++m_count;
    }
    std::string m_partial;
    std::atomic<std::uint64_t> m_count{0};
};

// How far a batch run is, read off its console twice a second: the Done lines (kDoneMark)
// printed since the last look, found below the last one counted (which the screen may have
// scrolled up by then; a look that no longer finds it, after a cls, counts what the screen
// holds). The console's title says it, with the error lines so far, and so does the taskbar
// button of the program's window, when the program named one and the count of tests is known.
class Progress {
public:
    Progress(HANDLE out, std::wstring title, std::uint64_t tests, HWND window,
             const ErrorLines &errors)
        : m_out(out), m_title(std::move(title)), m_tests(tests), m_window(window), m_errors(errors),
          m_stop(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        if (m_stop)
            m_thread = CreateThread(nullptr, 0, Watch, this, 0, nullptr);
    }
    ~Progress() {
        StopWatching();
        if (m_stop)
            CloseHandle(m_stop);
    }
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    /// Counts once more and says in the title how the run ended.
    void Ended(bool early) {
        StopWatching();
        Look();
        Show(false, early);
    }

private:
    void StopWatching() {
        if (!m_thread)
            return;
        SetEvent(m_stop);
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
        m_thread = nullptr;
    }

    static DWORD WINAPI Watch(void *self) {
        auto &progress = *static_cast<Progress *>(self);
        const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (progress.m_window && progress.m_tests &&
            SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_ITaskbarList3,
                                       reinterpret_cast<void **>(&progress.m_taskbar))) &&
            FAILED(progress.m_taskbar->HrInit())) {
            progress.m_taskbar->Release();
            progress.m_taskbar = nullptr;
        }
        while (WaitForSingleObject(progress.m_stop, 500) == WAIT_TIMEOUT) {
            progress.Look();
            progress.Show(true, false);
        }
        if (progress.m_taskbar) {
            progress.m_taskbar->SetProgressState(progress.m_window, TBPF_NOPROGRESS);
            progress.m_taskbar->Release();
            progress.m_taskbar = nullptr;
        }
        if (SUCCEEDED(com))
            CoUninitialize();
        return 0;
    }

    static bool IsDone(std::wstring_view row) {
        static const std::wstring mark = Wide(cmd::kDoneMark);
        return row.rfind(mark, 0) == 0;
    }

    void Look() {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (!GetConsoleScreenBufferInfo(m_out, &info) || info.dwSize.X <= 0)
            return;
        const size_t width = static_cast<size_t>(info.dwSize.X);
        const size_t rows = static_cast<size_t>(info.dwCursorPosition.Y) + 1;
        std::wstring screen(width * rows, L' ');
        DWORD read = 0;
        if (!ReadConsoleOutputCharacterW(m_out, screen.data(), static_cast<DWORD>(screen.size()),
                                         COORD{0, 0}, &read))
            return;
        std::uint64_t fresh = 0;
        std::wstring newest;
        for (size_t row = rows; row-- > 0;) {
            std::wstring_view line(screen.data() + row * width, width);
            while (!line.empty() && line.back() == L' ')
                line.remove_suffix(1);
            if (!IsDone(line))
                continue;
            if (newest.empty())
                newest = line;
            if (!m_last.empty() && line == m_last)
                break;
            ++fresh;
        }
        m_done += fresh;
        if (!newest.empty())
            m_last = newest;
    }

    void Show(bool running, bool early) {
        const std::string title =
            cmd::ConsoleTitle(Narrow(m_title), running, early, m_done, m_tests, m_errors.SoFar());
        SetConsoleTitleW(Wide(title).c_str());
        if (m_taskbar)
            m_taskbar->SetProgressValue(m_window, std::min(m_done, m_tests), m_tests);
    }

    HANDLE m_out;
    std::wstring m_title;
    std::uint64_t m_tests;
    HWND m_window;
    ITaskbarList3 *m_taskbar = nullptr; // the watching thread's
    const ErrorLines &m_errors;
    HANDLE m_stop;
    HANDLE m_thread = nullptr;
    std::uint64_t m_done = 0;
    std::wstring m_last; // the last Done line counted
};

// The console's title for a run of a batch file: the file's full path, as the system's console
// shows the batch file it runs; nothing for another program.
std::wstring BatchTitle(const std::wstring &commandLine) {
    std::wstring program;
    if (!commandLine.empty() && commandLine[0] == L'"')
        program = commandLine.substr(1, commandLine.find(L'"', 1) - 1);
    else
        program = commandLine.substr(0, commandLine.find(L' '));
    const size_t dot = program.rfind(L'.');
    const std::wstring extension = dot == std::wstring::npos ? L"" : program.substr(dot);
    if (_wcsicmp(extension.c_str(), L".bat") != 0 && _wcsicmp(extension.c_str(), L".cmd") != 0)
        return {};
    std::wstring full(MAX_PATH, L'\0');
    const DWORD size =
        GetFullPathNameW(program.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (size == 0 || size >= full.size())
        return program;
    full.resize(size);
    return full;
}

// A console keeps at least as many rows to scroll back to as a Windows console does by
// default, so a whole run's lines can be read when it is over.
constexpr SHORT kScrollBackRows = 9001;

void KeepScrollBack(HANDLE out) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(out, &info) && info.dwSize.Y < kScrollBackRows)
        SetConsoleScreenBufferSize(out, COORD{info.dwSize.X, kScrollBackRows});
}

// Once the run is over, the program's "close" (its next run has started) ends the console.
DWORD WINAPI WaitForClose(void *commands) {
    std::string pending, line;
    while (ReadLineFrom(static_cast<HANDLE>(commands), pending, line))
        if (line == "close")
            ExitProcess(0);
    return 0; // the program ended: the console stays for its key
}

// Starts one program of the run in this console, its error stream through a pipe so that
// what it writes there is seen; tells the program its id and waits for "go".
int Serve(HANDLE commands, HANDLE events) {
    g_ownerEvents = events;
    if (!GetConsoleWindow())
        AllocConsole();
    // The scripts hold the fields' bytes as they are: the console reads and writes UTF-8.
    SetConsoleCP(CP_UTF8);
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCtrlHandler(OwnerControl, TRUE);
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE in =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherited, OPEN_EXISTING, 0, nullptr);
    const HANDLE out =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherited, OPEN_EXISTING, 0, nullptr);
    KeepScrollBack(out);
    std::string pending, line;
    bool programGone = true;
    ErrorLines errors;
    std::uint64_t tests = 0; // of the next batch run, as the program tells
    HWND window = nullptr;   // the program's window, for its taskbar button
    while (ReadLineFrom(commands, pending, line)) {
        if (line == "done") {
            programGone = false;
            break;
        }
        if (line.rfind("tests ", 0) == 0) {
            // "tests COUNT WINDOW": the next run's tests, and the program's window.
            char *rest = nullptr;
            tests = std::strtoull(line.c_str() + 6, &rest, 10);
            window = reinterpret_cast<HWND>(
                static_cast<std::uintptr_t>(rest ? std::strtoull(rest, nullptr, 10) : 0));
            if (window && !IsWindow(window))
                window = nullptr;
            continue;
        }
        if (line.rfind("outcome ", 0) == 0) {
            const long count =
                std::strtol(line.c_str() + std::min<size_t>(line.size(), 10), nullptr, 10);
            Print(out, "\r\n");
            for (long i = 0; i < count && ReadLineFrom(commands, pending, line); ++i)
                Print(out, line + "\r\n");
            continue;
        }
        if (line.rfind("run ", 0) != 0)
            continue;
        HANDLE errorsRead = nullptr, errorsWrite = nullptr;
        CreatePipe(&errorsRead, &errorsWrite, &inherited, 0);
        SetHandleInformation(errorsRead, HANDLE_FLAG_INHERIT, 0);
        ProcessStart start;
        start.commandLine = Wide(std::string_view(line).substr(4));
        start.flags = CREATE_SUSPENDED;
        start.inherit = true;
        start.input = in;
        start.output = out;
        start.error = errorsWrite ? errorsWrite : out;
        const std::wstring title = BatchTitle(start.commandLine);
        if (!title.empty())
            SetConsoleTitleW(title.c_str());
        PROCESS_INFORMATION process{};
        const bool started = StartProcess(std::move(start), process);
        if (errorsWrite)
            CloseHandle(errorsWrite);
        if (!started) {
            if (errorsRead)
                CloseHandle(errorsRead);
            if (!WriteAll(events, "failed\n"))
                break;
            continue;
        }
        g_interrupted = false;
        const bool answered =
            WriteAll(events, "pid " + std::to_string(process.dwProcessId) + "\n") &&
            ReadLineFrom(commands, pending, line);
        std::unique_ptr<Progress> progress;
        if (answered && line == "go") {
            if (!title.empty())
                progress = std::make_unique<Progress>(out, title, tests, window, errors);
            ResumeThread(process.hThread);
        } else {
            // The program ended, or could not hold the process: it never runs.
            TerminateProcess(process.hProcess, 1);
        }
        tests = 0;
        // The error stream ends when the process does.
        char buffer[4096];
        DWORD got = 0;
        while (errorsRead && ReadFile(errorsRead, buffer, sizeof buffer, &got, nullptr) && got) {
            errors.Add(std::string_view(buffer, got));
            WriteAll(out, std::string_view(buffer, got));
        }
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        // A Velmora that ended meanwhile ended the run with it (its job): the title says the
        // run was stopped, as the last lines will.
        DWORD waiting = 0;
        const bool programEnded =
            !PeekNamedPipe(commands, nullptr, 0, nullptr, &waiting, nullptr) &&
            GetLastError() == ERROR_BROKEN_PIPE;
        if (progress)
            progress->Ended(BatchEndedEarly(code, g_interrupted) || programEnded);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        if (errorsRead)
            CloseHandle(errorsRead);
        if (!answered || !WriteAll(events, "end " + std::to_string(code) + " " +
                                               (g_interrupted ? "1" : "0") + "\n"))
            break; // the program has ended
    }
    if (programGone)
        Print(out, "\r\n" + std::string(cmd::kVelmoraEnded) + "\r\n");
    else if (const HANDLE waiting = CreateThread(nullptr, 0, WaitForClose, commands, 0, nullptr))
        CloseHandle(waiting);
    // Every run's console stays with its last lines until a key is pressed.
    Print(out, "\r\n" + cmd::EndLines(errors.Total(), "\r\n"));
    WaitForKey(in);
    return 0;
}

// A program started as the owner of a run's console serves it and ends, before anything else
// of the program runs.
struct OwnerStart {
    OwnerStart() {
        wchar_t value[64];
        const DWORD size = GetEnvironmentVariableW(kOwnerVariable, value, 64);
        if (size == 0 || size >= 64)
            return;
        SetEnvironmentVariableW(kOwnerVariable, nullptr); // the run's processes never see it
        wchar_t *rest = nullptr;
        const auto commands = reinterpret_cast<HANDLE>(std::wcstoull(value, &rest, 10));
        if (!rest || *rest != L',')
            return;
        const auto events = reinterpret_cast<HANDLE>(std::wcstoull(rest + 1, nullptr, 10));
        // Only the pipes a Velmora gave make this the owner of its run's console.
        if (GetFileType(commands) != FILE_TYPE_PIPE || GetFileType(events) != FILE_TYPE_PIPE)
            return;
        SetHandleInformation(commands, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(events, HANDLE_FLAG_INHERIT, 0);
        ExitProcess(static_cast<UINT>(Serve(commands, events)));
    }
};
const OwnerStart g_ownerStart;

std::wstring ThisProgram() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (size == 0)
            return {};
        if (size < path.size()) {
            path.resize(size);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// Waits for a run's process to end. The run holds the window's thread, whose windows get no
// messages meanwhile: what of them another window uncovers (the run's console, the question
// that has closed) is painted again, so they never show holes. Nothing else is handled: no
// input, and no message that another program sends.
// With watched, the wait ends when that process ends first too: false then.
bool WaitWhilePainting(HANDLE process, HANDLE watched = nullptr) {
    const HANDLE both[] = {process, watched};
    const DWORD count = watched ? 2 : 1;
    DWORD ended;
    while ((ended = MsgWaitForMultipleObjects(count, both, FALSE, INFINITE, QS_PAINT)) ==
           WAIT_OBJECT_0 + count) {
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM) -> BOOL {
                RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
                return TRUE;
            },
            0);
        GetQueueStatus(QS_PAINT); // what is pending now is seen: wake again for new paint only
    }
    return ended != WAIT_OBJECT_0 + 1;
}

} // namespace

// ---- the program's side --------------------------------------------------------------------

void RunConsole::WaitFor(HANDLE process) {
    {
        const std::lock_guard<std::mutex> held(m_runningLock);
        m_running = process;
    }
    // The console's owner is watched too: ended from outside, it takes the run with it, so
    // that what the disk holds is what is said.
    if (!WaitWhilePainting(process, m_holder)) {
        TerminateProcess(process, kStoppedExitCode);
        WaitForSingleObject(process, INFINITE);
    }
    const std::lock_guard<std::mutex> held(m_runningLock);
    m_running = nullptr;
}

void RunConsole::Stop() noexcept {
    const std::lock_guard<std::mutex> held(m_runningLock);
    if (m_running)
        TerminateProcess(m_running, kStoppedExitCode);
}

bool RunConsole::Open() {
    if (m_holder)
        return true;
    if (m_gone)
        return false;
    // The console of the last run closes: this run's takes its place.
    if (m_previous) {
        WriteAll(m_previous, "close\n");
        CloseHandle(m_previous);
        m_previous = nullptr;
    }
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE commandsRead = nullptr, eventsWrite = nullptr;
    if (!CreatePipe(&commandsRead, &m_commands, &inherited, 0))
        return false;
    if (!CreatePipe(&m_events, &eventsWrite, &inherited, 0)) {
        CloseHandle(commandsRead);
        Close();
        return false;
    }
    SetHandleInformation(m_commands, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(m_events, HANDLE_FLAG_INHERIT, 0);
    const std::wstring value = std::to_wstring(reinterpret_cast<std::uintptr_t>(commandsRead)) +
                               L"," +
                               std::to_wstring(reinterpret_cast<std::uintptr_t>(eventsWrite));
    SetEnvironmentVariableW(kOwnerVariable, value.c_str());
    const std::wstring program = ThisProgram();
    ProcessStart start;
    start.commandLine = L"\"" + program + L"\"";
    start.program = program.c_str();
    // A console of its own, never this program's: closing it cannot reach this program.
    start.flags = CREATE_NEW_CONSOLE;
    start.inherit = true;
    PROCESS_INFORMATION process{};
    const bool started = StartProcess(std::move(start), process);
    SetEnvironmentVariableW(kOwnerVariable, nullptr);
    CloseHandle(commandsRead);
    CloseHandle(eventsWrite);
    if (!started) {
        Close();
        return false;
    }
    CloseHandle(process.hThread);
    m_holder = process.hProcess;
    return true;
}

namespace {

// The program's own window: the visible top-level window of this process that no window owns.
HWND ProgramWindow() {
    struct Search {
        HWND found = nullptr;
    } search;
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process != GetCurrentProcessId() || !IsWindowVisible(window) ||
                GetWindow(window, GW_OWNER))
                return TRUE;
            reinterpret_cast<Search *>(data)->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace

void RunConsole::ExpectTests(std::uint64_t count) {
    m_expectedTests = count;
}

bool RunConsole::Send(const std::string &text) {
    return m_commands && WriteAll(m_commands, text);
}

bool RunConsole::ReadLine(std::string &line) {
    return m_events && ReadLineFrom(m_events, m_pending, line);
}

ConsoleRunEnd RunConsole::Run(const std::wstring &commandLine, HANDLE job) {
    ConsoleRunEnd end;
    if (!Open()) {
        // No console (the user closed it): the program runs without one, in the job still.
        ProcessStart start;
        start.commandLine = commandLine;
        start.flags = CREATE_SUSPENDED | CREATE_NO_WINDOW;
        PROCESS_INFORMATION process{};
        if (!StartProcess(std::move(start), process))
            return end;
        if (job)
            AssignProcessToJobObject(job, process.hProcess);
        ResumeThread(process.hThread);
        WaitFor(process.hProcess);
        GetExitCodeProcess(process.hProcess, &end.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        end.started = true;
        return end;
    }
    std::string line;
    const std::string tests =
        m_expectedTests
            ? "tests " + std::to_string(m_expectedTests) + " " +
                  std::to_string(reinterpret_cast<std::uintptr_t>(ProgramWindow())) + "\n"
            : std::string();
    m_expectedTests = 0;
    if (!Send(tests + "run " + Narrow(commandLine) + "\n") || !ReadLine(line)) {
        Close();
        return end;
    }
    if (line.rfind("pid ", 0) != 0)
        return end; // it could not be started
    const DWORD id = static_cast<DWORD>(std::strtoul(line.c_str() + 4, nullptr, 10));
    const HANDLE process = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE | SYNCHRONIZE |
                                           PROCESS_QUERY_LIMITED_INFORMATION,
                                       FALSE, id);
    if (!process) {
        Send("stop\n");
        while (ReadLine(line) && line.rfind("end ", 0) != 0) {
        }
        return end;
    }
    // The run's process ends when this program does.
    if (job)
        AssignProcessToJobObject(job, process);
    end.started = Send("go\n");
    WaitFor(process);
    GetExitCodeProcess(process, &end.exitCode);
    CloseHandle(process);
    while (ReadLine(line)) {
        if (line == "closed") {
            end.consoleClosed = true;
            continue;
        }
        if (line.rfind("end ", 0) == 0) {
            end.interrupted = line.size() >= 2 && line.substr(line.size() - 2) == " 1";
            return end;
        }
    }
    // The owner is gone with its console.
    end.consoleClosed = true;
    m_gone = true;
    Close();
    return end;
}

void RunConsole::ShowOutcome(const std::vector<std::string> &lines, bool keep) {
    if (!m_holder)
        return;
    std::string text =
        "outcome " + std::string(keep ? "1 " : "0 ") + std::to_string(lines.size()) + "\n";
    for (const std::string &line : lines)
        text += line + "\n";
    if (!Send(text))
        Close();
}

void RunConsole::Finish() noexcept {
    if (m_holder && Send("done\n")) {
        // The console stays with its last lines; the next run's Open closes it.
        if (m_previous)
            CloseHandle(m_previous);
        m_previous = m_commands;
        m_commands = nullptr;
    }
    Close();
    m_gone = false;
}

RunConsole::~RunConsole() {
    Finish();
    if (m_previous)
        CloseHandle(m_previous); // the last console outlives this program
}

void RunConsole::Close() noexcept {
    for (HANDLE *handle : {&m_holder, &m_commands, &m_events})
        if (*handle) {
            CloseHandle(*handle);
            *handle = nullptr;
        }
    m_pending.clear();
}

} // namespace platform
