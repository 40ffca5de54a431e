// The one seam between the program's logic and the system it runs on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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

/// The command line a started program gets: the program in double quotes (as it is when it
/// already holds one), two blanks, then the argument text.
std::string BuildCommandLine(const std::string &program, const std::string &arguments);

/// The real system's services.
std::unique_ptr<Platform> CreateSystemPlatform(QuestionHandler question = {});

/// Gives the process what a Windows process always has (COMSPEC); call once at start.
void PrepareProcess();

/// Tells the system that a fresh buffer of this size is about to be filled once, front to
/// back, so it can back it with large pages.
void PrepareLargeBuffer(void *data, std::size_t size);

/// True when a window can be shown: a desktop session, or a Qt platform other than X11 and
/// Wayland chosen with QT_QPA_PLATFORM.
bool DisplayAvailable();

/// The machine's physical memory in bytes, or 0 when it cannot be read.
std::uint64_t PhysicalMemory();

} // namespace platform
