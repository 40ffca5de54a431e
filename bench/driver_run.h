// What the benchmarks share: their sizes from the command line, writing a script's lines as
// Create writes them, and one run of the driver through velmora-cmd, timed, with its peak
// memory.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

#include "platform/posix/interpreter_path.h"
#include "tests/support/spawn.h"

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

} // namespace bench
