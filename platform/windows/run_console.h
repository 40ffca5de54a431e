// The console of a Create run on Windows. A second instance of the running program owns it,
// so that it can stay open after the run while the program's window goes on, and so that
// closing it never reaches the program: the run's processes start in it on the program's
// behalf, and the program puts them in a job of its own, which ends them when it ends.
#pragma once

#include <windows.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

/// How one program started in the run's console ended.
struct ConsoleRunEnd {
    bool started = false;
    DWORD exitCode = 0;
    bool consoleClosed = false; // the user closed the console
    bool interrupted = false;   // Ctrl+C or Ctrl+Break was pressed during it
};

/// True when a batch run that ended with this exit code, after Ctrl+C or not, ended before its
/// end: the scripts' commands leave errorlevel 0, 1 or 9009 (a CALL of a missing script), and
/// any other code is the interpreter ended from outside.
inline bool BatchEndedEarly(DWORD exitCode, bool interrupted) {
    return interrupted || (exitCode > 1 && exitCode != 9009);
}

class RunConsole {
public:
    RunConsole() = default;
    RunConsole(const RunConsole &) = delete;
    RunConsole &operator=(const RunConsole &) = delete;
    ~RunConsole();

    /// Runs the command line in the run's console, in job, and waits for it. The console
    /// opens with the first program; once it is gone (closed by the user), programs run
    /// without one.
    ConsoleRunEnd Run(const std::wstring &commandLine, HANDLE job);
    /// Writes the lines at the end of the console; keep says some test is not complete.
    void ShowOutcome(const std::vector<std::string> &lines, bool keep);
    /// Lets go of the console, which stays with its last lines until a key is pressed or
    /// the next run opens a console of its own.
    void Finish() noexcept;
    /// Ends the program that Run waits for, from another thread, with kStoppedExitCode;
    /// nothing when none runs.
    void Stop() noexcept;
    /// An exit code no command of the scripts leaves: the run was ended from outside.
    static constexpr DWORD kStoppedExitCode = ERROR_CANCELLED;
    /// The next batch run makes this many tests: its console's title counts toward it.
    void ExpectTests(std::uint64_t count);

private:
    bool Open();
    bool Send(const std::string &text);
    bool ReadLine(std::string &line);
    void Close() noexcept;
    void WaitFor(HANDLE process); // known to Stop meanwhile

    std::uint64_t m_expectedTests = 0;
    std::mutex m_runningLock;
    HANDLE m_running = nullptr; // the program Run waits for

    HANDLE m_holder = nullptr;   // the process that owns the console
    HANDLE m_commands = nullptr; // what this program says to it
    HANDLE m_events = nullptr;   // what it answers
    HANDLE m_previous = nullptr; // what this program says to the last run's console
    std::string m_pending;       // read from m_events, not yet a whole line
    bool m_gone = false;         // the console was closed during this run
};

} // namespace platform
