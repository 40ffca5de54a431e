// The one seam between the program's logic and the system it runs on.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

/// The input/output error: thrown by WriteTextFile and by nothing else.
class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The IoError text for a script that another Create, in this folder, still holds.
inline constexpr const char *kAnotherRunText = "Another Create is running in this folder";

/// What the user answered to a question.
enum class Answer { Yes, No, Cancel };

/// The system services a Create run needs.
class Platform {
public:
    virtual ~Platform() = default;

    /// Asks a modal yes/no question.
    virtual Answer Question(const std::string &text) = 0;
    /// The value of an environment variable, or an empty text when it is not set.
    virtual std::string Environment(const std::string &name) = 0;
    /// Starts program with the argument text and waits for it; start failures and the exit
    /// code stay inside the platform.
    virtual void Execute(const std::string &program, const std::string &arguments) = 0;
    /// Pauses the calling thread.
    virtual void Sleep(int milliseconds) = 0;
    /// Creates or truncates the file and writes each line followed by CR LF. Only a plain file
    /// of that name is written, never through a link; the file stays held against another
    /// Create's writes until EndRun. Throws IoError with the system's text for the cause.
    virtual void WriteTextFile(const std::string &name, const std::vector<std::string> &lines) = 0;
    /// Ends one Create run: lets go of the scripts WriteTextFile holds and of the run's
    /// console. Never throws.
    virtual void EndRun() noexcept = 0;
};

/// Shows the question to the user; the window installs one, the default answers No.
using QuestionHandler = std::function<Answer(const std::string &text)>;

} // namespace platform
