// A platform that records every call, for checking the exact calls a Create run makes.
#include "tests/support/recording_platform.h"

#include "platform/command_line.h"

namespace testing_support {

platform::Answer RecordingPlatform::Question(const std::string &text,
                                             const std::string &explanation) {
    calls.push_back("question " + text);
    this->explanation = explanation;
    return answer;
}

// A name the test did not set reads as an empty text, and looking it up adds nothing to the map.
std::string RecordingPlatform::Environment(const std::string &name) {
    calls.push_back("environment " + name);
    auto it = environment.find(name);
    return it == environment.end() ? std::string() : it->second;
}

platform::RunEnd RecordingPlatform::Execute(const std::string &program,
                                            const std::string &arguments) {
    // Recorded before onExecute runs, so the callback already finds this call at the end of calls.
    calls.push_back("execute " + platform::BuildCommandLine(program, arguments));
    if (onExecute)
        onExecute();
    // The test's runEnd applies to batch files alone; another program always counts as finished.
    return platform::IsBatchFileName(program) ? runEnd : platform::RunEnd::Finished;
}

platform::FileState RecordingPlatform::LookAt(const std::string &name) {
    const auto it = disk.find(name);
    if (it == disk.end())
        return {};
    platform::FileState state = it->second;
    // The links set decides this, whatever the entry in disk says. A name in links but not in disk
    // is still missing.
    state.linked = links.count(name) > 0;
    return state;
}

std::optional<std::vector<platform::FolderEntry>>
RecordingPlatform::ReadFolder(const std::string &name) {
    {
        // Being static, the lock is shared by all instances. It covers foldersRead only; disk is
        // read without it, so a test must not change disk while folders are being read.
        static std::mutex lock; // the outcome reads folders from several threads
        const std::lock_guard<std::mutex> held(lock);
        foldersRead.push_back(name);
    }
    // The empty name is the working folder, which needs no entry in disk.
    if (!name.empty()) {
        const auto folder = disk.find(name);
        if (folder == disk.end() || folder->second.kind != platform::FileState::Kind::Folder)
            return std::nullopt;
    }
    const std::string prefix = name.empty() ? std::string() : name + "\\";
    std::vector<platform::FolderEntry> entries;
    // The map is sorted, so the names sharing the prefix lie together and the loop ends at the
    // first other one. For "Test01", the name "Test01\a" gives the leaf "a", while "Test01\sub\b"
    // leaves "sub\b" and is skipped as lying deeper.
    for (auto it = disk.lower_bound(prefix); it != disk.end() && it->first.starts_with(prefix);
         ++it) {
        const std::string leaf = it->first.substr(prefix.size());
        if (leaf.find('\\') == std::string::npos)
            entries.push_back({leaf, LookAt(it->first), true});
    }
    return entries;
}

// A name that is no link is refused without a record. Otherwise it leaves both links and disk, so
// a later LookAt finds it missing.
bool RecordingPlatform::TakeAwayLink(const std::string &name) {
    if (!links.count(name))
        return false;
    calls.push_back("take away " + name);
    links.erase(name);
    disk.erase(name);
    return true;
}

std::string RecordingPlatform::FoldName(const std::string &name) {
    std::string folded = name;
    for (char &c : folded)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return folded;
}

void RecordingPlatform::ReportOutcome(const std::vector<std::string> &lines, bool incomplete) {
    calls.push_back("report");
    outcome = lines;
    outcomeIncomplete = incomplete;
}

// Only records the wait and returns at once, so tests do not spend the time.
void RecordingPlatform::Sleep(int milliseconds) {
    calls.push_back("sleep " + std::to_string(milliseconds));
}

void RecordingPlatform::WriteTextFile(const std::string &name,
                                      const std::vector<std::string> &lines) {
    // Recorded before the failure check, so a write that throws shows in calls but leaves files as
    // it was.
    calls.push_back("write " + name);
    if (name == failWrite)
        throw platform::IoError(failText);
    files[name] = lines;
}

void RecordingPlatform::EndRun() noexcept {
    calls.push_back("end run");
}

} // namespace testing_support
