// The run's console, on every system: when it stays, what its last lines say, and which of
// the interpreter's error lines are errors. The console windows of both systems and the
// program's outcome apply these; they need no library of their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cmdlang/numbers.h"

namespace cmd {

/// How the line each test's script ends with begins ("--- Done Test01 ---"): the consoles
/// count these lines as the tests done.
inline constexpr std::string_view kDoneMark = "--- Done Test";

/// What the console says when the Velmora that started the run ended during it, which stops
/// the run, as its last line before the end's.
inline constexpr std::string_view kVelmoraEnded =
    "The run was stopped before its end: Velmora ended.";

/// The console's last line once the run is over; it stays until a key is pressed or it is
/// closed, after every run, so that the outcome is read.
inline constexpr std::string_view kPressAnyKey = "Press any key to close this window.";

/// True for the interpreter's line that a folder is there already: MD of a Create over its
/// own earlier folders says so for every test, and the copies that follow are made as ever,
/// so it is a plain line, never an error.
inline bool IsFolderThereNotice(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    constexpr std::string_view head = "A subdirectory or file ", tail = " already exists.";
    return line.size() > head.size() + tail.size() && line.substr(0, head.size()) == head &&
           line.substr(line.size() - tail.size()) == tail;
}

/// The error count as the console's title says it: "1 error", "97,235 errors".
inline std::string ErrorCount(std::uint64_t lines) {
    return Grouped(lines) + (lines == 1 ? " error" : " errors");
}

/// The question a close of the window or of the run's console asks during a run, and the
/// count under it: "12,345 of 100,000 tests are done so far.", or without the count of tests
/// (0) "12,345 tests are done so far."
inline constexpr const char *kStopQuestion = "Stop the run?";
inline std::string StopCount(std::uint64_t done, std::uint64_t tests) {
    const std::uint64_t counted = tests ? tests : done;
    return Grouped(done) + (tests ? " of " + Grouped(tests) : std::string()) +
           (counted == 1 ? " test is" : " tests are") + " done so far.";
}

/// The console's title: during the run how far it is ("cr.bat (running: 41,200 of
/// 100,000)", or "(running: 41,200 done)" when the count of tests is not known), at the end
/// how it ended ("(finished)", "(stopped)"), with the error count when there are errors.
inline std::string ConsoleTitle(const std::string &script, bool running, bool endedEarly,
                                std::uint64_t done, std::uint64_t tests, std::uint64_t errorLines) {
    std::string state;
    if (running)
        state = "running: " + Grouped(done) + (tests ? " of " + Grouped(tests) : " done");
    else
        state = endedEarly ? "stopped" : "finished";
    if (errorLines > 0)
        state += ", " + ErrorCount(errorLines);
    return script + " (" + state + ")";
}

/// The console's last lines once the run is over, each but the last ended by lineEnd: how many
/// error lines the run showed (when it showed any), so that one whose errors scrolled away is
/// understood, then kPressAnyKey.
inline std::string EndLines(std::uint64_t errorLines, std::string_view lineEnd) {
    std::string lines;
    if (errorLines > 0)
        lines.append("The run showed ")
            .append(Grouped(errorLines))
            .append(errorLines == 1 ? " error line." : " error lines.")
            .append(lineEnd);
    return lines.append(kPressAnyKey);
}

} // namespace cmd
