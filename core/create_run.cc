// The Create command: the question, writing both scripts, running the driver, cleaning up.
#include "core/create_run.h"

namespace core {

bool ConfirmCreate(platform::Platform &system, const std::string &explanation) {
    // Only an explicit Yes starts a run: a closed question must not overwrite test folders.
    return system.Question(kQuestionText, explanation) == platform::Answer::Yes;
}

RunReport CreateRun(platform::Platform &system, const CreateSettings &settings) {
    // The scripts stay held until the clean-up is over, so a second Create in this folder
    // cannot overwrite or delete them under this one; a failed write ends the hold as well.
    struct Hold {
        platform::Platform &system;
        ~Hold() { system.EndRun(); }
    } hold{system};
    system.WriteTextFile(kEachScriptName, BuildEachScript());
    system.WriteTextFile(kDriverScriptName, BuildDriverScript(settings));
    RunReport report;
    report.end = system.Execute(kDriverScriptName, "");
    // Read back before the deletes, while the run still holds its console.
    report.outcome = CheckOutcome(system, settings);
    system.ReportOutcome(OutcomeLines(report.outcome, report.end), report.outcome.Unfinished());
    RunCommand(system, "del", kDriverScriptName);
    RunCommand(system, "del", kEachScriptName);
    return report;
}

void RunCommand(platform::Platform &system, const std::string &command,
                const std::string &argument) {
    const std::string interpreter = system.Environment("COMSPEC");
    // The path and the argument text go out whole: a shortened path could name another program.
    if (!interpreter.empty())
        system.Execute(interpreter, "/C " + command + " " + argument);
    system.Sleep(kPauseAfterCommand);
}

} // namespace core
