// The one seam between the program's logic and the system it runs on.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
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

/// What a name leads to on the disk, as the command interpreter finds it.
struct FileState {
    enum class Kind { Missing, File, Folder, Other };
    Kind kind = Kind::Missing;
    std::uint64_t size = 0;
    /// The last write time in the system's own units: two files' times are equal or not.
    std::int64_t modified = 0;
    /// When the file itself was last changed on this system, its data or its state (a copy
    /// keeps its source's last write time but not this), in the units of modified; 0 where
    /// the system does not tell it.
    std::int64_t changed = 0;
    /// The name is a symbolic link or junction, or a file with more than one name: writing to
    /// it would reach another name's file too. The rest of the state is what it leads to.
    bool linked = false;
};

/// One name in a folder and what it leads to.
struct FolderEntry {
    std::string name; ///< as the folder holds it
    FileState state;
    /// False when the listing told only the kind (File, Folder or Other) and LookAt of the name
    /// gives the rest: where that costs a call a name, the listing leaves it to the caller.
    bool stated = true;
};

/// How a run of a batch file ended.
enum class RunEnd {
    Finished,      // the interpreter reached the end of the scripts (or it is no batch file)
    ConsoleClosed, // the user closed the run's console
    Interrupted,   // Ctrl+C
    Stopped,       // the interpreter was ended from outside: a signal, or killed
};

/// The system services a Create run needs.
class Platform {
public:
    virtual ~Platform() = default;

    /// Asks a modal yes/no question; the explanation, when there is one, stands under it.
    virtual Answer Question(const std::string &text, const std::string &explanation) = 0;
    /// The full path of the working folder, as the system writes paths.
    virtual std::string WorkingFolder() = 0;
    /// The value of an environment variable, or an empty text when it is not set.
    virtual std::string Environment(const std::string &name) = 0;
    /// Starts program with the argument text and waits for it; start failures and the exit
    /// code stay inside the platform. A batch file runs in the run's console, and the answer
    /// says whether the interpreter reached its end.
    virtual RunEnd Execute(const std::string &program, const std::string &arguments) = 0;
    /// What the name (as the scripts write it, with backslashes) leads to now. May be called
    /// from several threads at once.
    virtual FileState LookAt(const std::string &name) = 0;
    /// The names in a folder (as the scripts write it, with backslashes; empty for the
    /// working folder), read at once: nothing when it is no folder. May be called from
    /// several threads at once.
    virtual std::optional<std::vector<FolderEntry>> ReadFolder(const std::string &name) = 0;
    /// True when the interpreter's COPY replaces a link or a file of several names found at
    /// its target (velmora-cmd does); false when it writes through it (cmd.exe does), so the
    /// run takes such names away before it starts (TakeAwayLink).
    virtual bool CopyReplacesLinks() = 0;
    /// Takes the name away when it is a symbolic link or junction, or a file with more than
    /// one name: the name only, never what it leads to. True when it took it away.
    virtual bool TakeAwayLink(const std::string &name) = 0;
    /// True when the name leads to a file of another name but the system shows it as no link
    /// it can take away alone (a Unix link seen through wine, whose delete removes the file it
    /// leads to): TakeAwayLink leaves such a name, and a Create that copies to it is refused.
    virtual bool LinkStays(const std::string &name) {
        (void)name;
        return false;
    }
    /// True when the interpreter parts folders at '/' as at '\' (velmora-cmd does; cmd.exe reads
    /// a '/' in its commands as a switch).
    virtual bool SlashPartsFolders() { return false; }
    /// The name as this system compares names: two names of one form are one name.
    virtual std::string FoldName(const std::string &name) = 0;
    /// Adds the run's outcome to the end of its console. The console stays open when some
    /// test is incomplete, when the run wrote errors or ended early; otherwise it closes.
    virtual void ReportOutcome(const std::vector<std::string> &lines, bool incomplete) = 0;
    /// Pauses the calling thread.
    virtual void Sleep(int milliseconds) = 0;
    /// Creates or truncates the file and writes each line followed by CR LF. Only a plain file
    /// of that name is written, never through a link; the file stays held against another
    /// Create's writes until EndRun. Throws IoError with the system's text for the cause.
    virtual void WriteTextFile(const std::string &name, const std::vector<std::string> &lines) = 0;
    /// Ends one Create run: lets go of the scripts WriteTextFile holds and of the run's
    /// console. Never throws.
    virtual void EndRun() noexcept = 0;
    /// Asks the batch file running now in Execute, on another thread, to stop: its
    /// interpreter is ended as the console's own stop ends it, and Execute returns Stopped.
    /// Nothing when none runs. Safe to call from any thread.
    virtual void StopRun() noexcept {}
    /// The next batch file that Execute runs makes this many tests (the items of its loops),
    /// or 0 when that is not known: its console shows how far the run is.
    virtual void ExpectTests(std::uint64_t count) { (void)count; }
};

/// Shows the question to the user; the window installs one, the default answers No.
using QuestionHandler =
    std::function<Answer(const std::string &text, const std::string &explanation)>;

} // namespace platform
