// A platform that records every call, for checking the exact calls a Create run makes.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace testing_support {

/// Records each call as one text line; answers and failures are set by the test.
class RecordingPlatform : public platform::Platform {
public:
    platform::Answer Question(const std::string &text) override;
    std::string Environment(const std::string &name) override;
    void Execute(const std::string &program, const std::string &arguments) override;
    void Sleep(int milliseconds) override;
    void WriteTextFile(const std::string &name, const std::vector<std::string> &lines) override;
    void EndRun() noexcept override;

    /// The calls so far, e.g. "write cr.bat", "execute \"cr.bat\"  ", "sleep 111".
    std::vector<std::string> calls;
    /// Lines written per file name.
    std::map<std::string, std::vector<std::string>> files;
    std::map<std::string, std::string> environment;
    platform::Answer answer = platform::Answer::Yes;
    /// A file name whose write throws IoError with failText.
    std::string failWrite;
    std::string failText = "Permission denied";
    /// Runs at every Execute, to look at the program's state while a run is under way.
    std::function<void()> onExecute;
};

} // namespace testing_support
