// What the benchmarks share: their sizes from the command line, writing a script's lines as
// Create writes them, and one run of the driver through the system's interpreter (velmora-cmd;
// cmd.exe on Windows), timed, with its peak memory.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <psapi.h>
#else
#include <sys/resource.h>
#include <sys/wait.h>

#include "platform/posix/interpreter_path.h"
#include "tests/support/spawn.h"
#endif

namespace bench {

/// The sizes the command line names, or the defaults when it names none.
inline std::vector<int> Sizes(int argc, char **argv, std::vector<int> defaults) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    return sizes.empty() ? defaults : sizes;
}

/// Writes each line followed by CR LF, as Create writes its scripts.
inline void WriteLines(const std::string &path, const std::vector<std::string> &lines) {
    std::ofstream out(path, std::ios::binary);
    for (const std::string &line : lines)
        out << line << "\r\n";
}

struct DriverRun {
    double seconds = 0;
    double peakBytes = 0; // the interpreter's peak resident memory
};

#ifdef _WIN32
/// Runs cmd.exe /C "cr.bat" in dir to its end, its output and errors going nowhere.
inline DriverRun RunDriver(const std::string &dir) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE nowhere =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nowhere;
    std::wstring line = L"cmd.exe /C \"cr.bat\"  ";
    const std::wstring folder(dir.begin(), dir.end());
    PROCESS_INFORMATION process{};
    const auto start = std::chrono::steady_clock::now();
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                        folder.c_str(), &startup, &process)) {
        std::fprintf(stderr, "cannot start cmd.exe\n");
        std::exit(1);
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    PROCESS_MEMORY_COUNTERS memory{};
    GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(nowhere);
    return {seconds, static_cast<double>(memory.PeakWorkingSetSize)};
}
#else
/// Runs velmora-cmd /C "cr.bat" in dir to its end, its output and errors going nowhere.
inline DriverRun RunDriver(const std::string &dir) {
    const std::string interpreter = platform::InterpreterPath();
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = testing_support::StartChild({interpreter, "/C", "\"cr.bat\"  "}, dir,
                                                    {"", "/dev/null", "/dev/null"});
    if (child < 0) {
        std::fprintf(stderr, "cannot start %s\n", interpreter.c_str());
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            static_cast<double>(usage.ru_maxrss) * 1024};
}
#endif

} // namespace bench
