// A platform that records every call, for checking the exact calls a Create run makes.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace testing_support {

/// Records each call as one text line; answers and failures are set by the test.
class RecordingPlatform : public platform::Platform {
public:
    /// Records the question's text; its explanation is kept in explanation.
    platform::Answer Question(const std::string &text, const std::string &explanation) override;
    std::string WorkingFolder() override { return workingFolder; }
    std::string Environment(const std::string &name) override;
    platform::RunEnd Execute(const std::string &program, const std::string &arguments) override;
    platform::FileState LookAt(const std::string &name) override;
    /// The names of disk directly under the folder; a folder is a Folder entry of disk (the
    /// working folder always is one).
    std::optional<std::vector<platform::FolderEntry>> ReadFolder(const std::string &name) override;
    /// ASCII letters in upper case.
    std::string FoldName(const std::string &name) override;
    bool CopyReplacesLinks() override { return copyReplacesLinks; }
    /// Takes a name of links away from disk, and records "take away NAME".
    bool TakeAwayLink(const std::string &name) override;
    bool copyReplacesLinks = true;
    bool SlashPartsFolders() override { return slashPartsFolders; }
    bool slashPartsFolders = false;
    bool LinkStays(const std::string &name) override { return stayingLinks.count(name) > 0; }
    /// Names LinkStays tells as links the system cannot take away.
    std::set<std::string> stayingLinks;
    void ReportOutcome(const std::vector<std::string> &lines, bool incomplete) override;
    void Sleep(int milliseconds) override;
    void WriteTextFile(const std::string &name, const std::vector<std::string> &lines) override;
    void EndRun() noexcept override;
    void StopRun() noexcept override { ++stopsAsked; }
    int stopsAsked = 0;

    /// The calls so far, e.g. "write cr.bat", "execute \"cr.bat\"  ", "report", "sleep 111";
    /// LookAt is not among them.
    std::vector<std::string> calls;
    /// Lines written per file name.
    std::map<std::string, std::vector<std::string>> files;
    std::map<std::string, std::string> environment;
    platform::Answer answer = platform::Answer::Yes;
    std::string explanation;
    std::string workingFolder = "/home/user/tests";
    /// A file name whose write throws IoError with failText.
    std::string failWrite;
    std::string failText = "Permission denied";
    /// Runs at every Execute, to look at the program's state while a run is under way.
    std::function<void()> onExecute;
    /// How a batch file's run ends.
    platform::RunEnd runEnd = platform::RunEnd::Finished;
    /// What LookAt finds, by name as the scripts write it; any other name is missing.
    std::map<std::string, platform::FileState> disk;
    /// Names of disk that are links.
    std::set<std::string> links;
    /// The folders ReadFolder was asked for, in order.
    std::vector<std::string> foldersRead;
    /// The outcome lines of the last report, and whether it said incomplete.
    std::vector<std::string> outcome;
    bool outcomeIncomplete = false;
};

} // namespace testing_support
