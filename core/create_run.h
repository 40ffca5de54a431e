// The Create command: the question, writing both scripts, running the driver, cleaning up.
#pragma once

#include <string>

#include "core/outcome.h"
#include "core/scripts.h"
#include "platform/platform.h"

namespace core {

inline constexpr const char *kQuestionText = "Do Create?";
inline constexpr int kPauseAfterCommand = 111;

/// Asks "Do Create?", with the explanation under it; true only when the answer is Yes (a
/// dismissed question is No).
bool ConfirmCreate(platform::Platform &system, const std::string &explanation = {});

/// What a Create run did: how the driver ended, and what it made.
struct RunReport {
    platform::RunEnd end = platform::RunEnd::Finished;
    Outcome outcome;
    /// True when the interpreter ended before the end of the scripts.
    bool StoppedEarly() const { return end != platform::RunEnd::Finished; }
};

/// Writes creach.bat and cr.bat, runs cr.bat, checks what it made and adds that to the run's
/// console, then deletes both scripts, and ends the run. IoError from a script write
/// propagates; nothing is run or deleted then.
RunReport CreateRun(platform::Platform &system, const CreateSettings &settings,
                    RunProgress *progress = nullptr);

/// Runs "<COMSPEC> /C command argument", waits, then pauses.
void RunCommand(platform::Platform &system, const std::string &command,
                const std::string &argument);

} // namespace core
