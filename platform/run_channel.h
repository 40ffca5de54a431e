// What Velmora and the console window of its run say to each other on Linux, over the socket
// Velmora gives the console: the console says how the interpreter ended, Velmora answers with
// the outcome lines, and either end closing its side early tells the other it is gone. After
// the outcome the console stays; the next Create's "close" closes it, and Velmora's end alone
// does not.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace platform {

/// The variable that names the console's end of the socket, and the descriptor it lies on.
constexpr const char *kRunChannelVariable = "VELMORA_RUN_CHANNEL";
constexpr int kRunChannelDescriptor = 3;

/// The console's line once the interpreter has ended: "end " + the word, then a line break.
constexpr std::string_view kEndLine = "end ";
/// Velmora's answer: the heading line, then one line each, then kOutcomeEnd.
constexpr std::string_view kOutcomeComplete = "outcome complete";
constexpr std::string_view kOutcomeIncomplete = "outcome incomplete";
constexpr std::string_view kOutcomeEnd = "outcome end";
/// Velmora's line that closes the console of its last run, when a new run starts.
constexpr std::string_view kCloseLine = "close";
/// Velmora's line during the run that stops it, as the console's own stop does.
constexpr std::string_view kStopLine = "stop";
/// Velmora's first line: "tests " + how many tests the run makes, then a line break.
constexpr std::string_view kTestsLine = "tests ";

inline std::string_view EndWord(RunEnd end) {
    switch (end) {
    case RunEnd::Finished:
        return "finished";
    case RunEnd::ConsoleClosed:
        return "closed";
    case RunEnd::Interrupted:
        return "interrupted";
    case RunEnd::Stopped:
        break;
    }
    return "stopped";
}

inline RunEnd EndOfWord(std::string_view word) {
    for (RunEnd end : {RunEnd::Finished, RunEnd::ConsoleClosed, RunEnd::Interrupted})
        if (word == EndWord(end))
            return end;
    return RunEnd::Stopped;
}

} // namespace platform
