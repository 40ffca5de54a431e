// The Create command: the question, writing both scripts, running the driver, cleaning up.
#include "core/create_run.h"

#include "core/folder_look.h"
#include "core/outcome.h"
#include "core/test_list.h"

namespace core {

namespace {

// Where the interpreter's COPY would write through a link or a file of several names found at
// a copy's target, into a file elsewhere, that name is taken away before the run, so that the
// copy makes a file of its own there. Only the Test folders there already can hold one.
void TakeAwayLinksAtTargets(platform::Platform &system, const CreateSettings &settings) {
    if (system.CopyReplacesLinks())
        return;
    FolderLook look(system);
    const TestList list = ReadTestList(look, settings);
    if (!list.plain)
        return;
    struct Nothing {};
    SpreadOver<Nothing>(list.groups.size(), [&](std::size_t begin, std::size_t end, Nothing &) {
        for (std::size_t i = begin; i < end; ++i) {
            const platform::FolderEntry folder = look.Find(list.Folder(list.groups[i]), false);
            if (folder.state.kind != platform::FileState::Kind::Folder)
                continue;
            for (const std::string *target : {&list.inputTarget, &list.outputTarget})
                system.TakeAwayLink(folder.name + "\\" + *target);
        }
    });
}

// Writes a script; the input/output error names it, as the system's own words may not.
void WriteScript(platform::Platform &system, const char *name,
                 const std::vector<std::string> &lines) {
    try {
        system.WriteTextFile(name, lines);
    } catch (const platform::IoError &error) {
        const std::string text = error.what();
        if (text.find(name) != std::string::npos || text.rfind(platform::kAnotherRunText, 0) == 0)
            throw;
        throw platform::IoError(std::string(name) + " cannot be written: " + text);
    }
}

} // namespace

bool ConfirmCreate(platform::Platform &system, const std::string &explanation) {
    // Only an explicit Yes starts a run: a closed question must not overwrite test folders.
    return system.Question(kQuestionText, explanation) == platform::Answer::Yes;
}

RunReport CreateRun(platform::Platform &system, const CreateSettings &settings,
                    RunProgress *progress) {
    // The scripts stay held until the clean-up is over, so a second Create in this folder
    // cannot overwrite or delete them under this one; a failed write ends the hold as well.
    struct Hold {
        platform::Platform &system;
        ~Hold() { system.EndRun(); }
    } hold{system};
    WriteScript(system, kEachScriptName, BuildEachScript());
    WriteScript(system, kDriverScriptName, BuildDriverScript(settings));
    TakeAwayLinksAtTargets(system, settings);
    const std::optional<std::vector<std::string>> items = LoopItems(settings);
    system.ExpectTests(items ? items->size() : 0);
    RunReport report;
    RunFollower follower(system, settings, progress);
    report.end = system.Execute(kDriverScriptName, "");
    // Read back before the deletes, while the run still holds its console.
    report.outcome = follower.Finish();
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
