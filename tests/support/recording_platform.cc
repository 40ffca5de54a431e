// A platform that records every call, for checking the exact calls a Create run makes.
#include "tests/support/recording_platform.h"

#include "platform/command_line.h"

namespace testing_support {

platform::Answer RecordingPlatform::Question(const std::string &text) {
    calls.push_back("question " + text);
    return answer;
}

std::string RecordingPlatform::Environment(const std::string &name) {
    calls.push_back("environment " + name);
    auto it = environment.find(name);
    return it == environment.end() ? std::string() : it->second;
}

platform::RunEnd RecordingPlatform::Execute(const std::string &program,
                                            const std::string &arguments) {
    calls.push_back("execute " + platform::BuildCommandLine(program, arguments));
    if (onExecute)
        onExecute();
    return platform::IsBatchFileName(program) ? runEnd : platform::RunEnd::Finished;
}

platform::FileState RecordingPlatform::LookAt(const std::string &name) {
    const auto it = disk.find(name);
    return it == disk.end() ? platform::FileState{} : it->second;
}

void RecordingPlatform::ReportOutcome(const std::vector<std::string> &lines, bool incomplete) {
    calls.push_back("report");
    outcome = lines;
    outcomeIncomplete = incomplete;
}

void RecordingPlatform::Sleep(int milliseconds) {
    calls.push_back("sleep " + std::to_string(milliseconds));
}

void RecordingPlatform::WriteTextFile(const std::string &name,
                                      const std::vector<std::string> &lines) {
    calls.push_back("write " + name);
    if (name == failWrite)
        throw platform::IoError(failText);
    files[name] = lines;
}

void RecordingPlatform::EndRun() noexcept {
    calls.push_back("end run");
}

} // namespace testing_support
