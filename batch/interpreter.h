// Runs command lines and batch files: FOR loops, CALL, the builtin commands, ECHO state and
// the errorlevel.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "batch/console.h"
#include "batch/expand.h"
#include "batch/parser.h"
#include "batch/paths.h"

namespace batch {

/// Deepest CALL nesting before batch processing is aborted.
inline constexpr size_t kMaxCallDepth = 256;

/// One interpreter process: its streams, its file-system view and its state.
class Interpreter {
public:
    Interpreter();

    /// Runs the string given with /C and gives the exit code.
    int RunCommandLine(std::string_view line);

    // What the builtin commands share.
    Console &Io() { return m_console; }
    FileSystem &Files() { return m_files; }
    /// Sets the outcome of a command: errorlevel and whether && and || count it a success.
    void Succeed() { m_errorLevel = 0, m_lastOk = true; }
    void Fail(int level = 1) { m_errorLevel = level, m_lastOk = false; }
    /// For commands that leave the errorlevel as it was.
    void Done() { m_lastOk = true; }
    bool EchoOn() const { return m_echoOn; }
    void SetEcho(bool on) { m_echoOn = on; }
    int ErrorLevel() const { return m_errorLevel; }
    /// True while a batch file runs (COPY asks before overwriting only outside one).
    bool InBatch() const { return !m_frames.empty(); }
    std::optional<std::string> Variable(std::string_view name) const;
    /// Writes an error line (CR LF added) to standard error.
    void Error(std::string_view text);

    /// Runs a command's text: a builtin, a batch file or an unknown name.
    void Dispatch(Rope text);
    /// CALL's passes and the call itself, of the text after CALL.
    void Call(Rope text);

private:
    struct Script;
    struct Bindings;
    struct Frame {
        BatchArguments args;
        bool leave = false;
    };

    void Run(const Node &node, const Bindings *bindings);
    /// Ends batch processing with cmd's recursion message when one more level of CALL, FOR
    /// or block would not fit on the stack, whatever the mix of levels.
    void CheckDepth();
    [[noreturn]] void Recursion(size_t count);
    void RunFor(const Node &node, const Bindings *bindings);
    void RunBatchFile(const std::string &path, const struct stat &info, BatchArguments args);
    /// Runs the batch file that token names, if there is one, with the arguments of the text
    /// of line from rest on (the text after the name).
    bool RunBatchByName(const std::string &token, const Rope &line, size_t rest, bool called);
    /// Every CALL is a level; ends batch processing when one more would be too many.
    void CheckCallDepth();
    /// The files a FOR item with wildcards stands for.
    std::vector<std::string> WildcardItems(const Rope &word);
    void EchoCommand(const std::string &text);
    void Refuse(const std::string &what);
    void NotRecognized(const std::string &token);
    /// Says that a batch file could not be read and ends the batch processing, as an error.
    [[noreturn]] void ReadFailed();
    /// The percent phase again, of the running batch file or of the command line.
    Rope Expand(Rope text) const;
    /// CALL's passes over the text after CALL, in place: carets doubled, the percent phase
    /// again, line ends dropped, the second special-character phase.
    void CallPasses(Rope &text) const;
    /// The lines of a batch file, read again only when the file changed.
    std::shared_ptr<const Script> Load(const std::string &path, const struct stat &info);

    Console m_console;
    FileSystem m_files;
    int m_errorLevel = 0;
    bool m_lastOk = true;
    bool m_echoOn = true;
    std::vector<Frame *> m_frames;
    size_t m_calls = 0;             // CALLs in progress, of batch files or commands
    std::uintptr_t m_stackBase = 0; // where the stack stood when the command line began, or 0
    size_t m_stackBudget = 0;       // how far below that the interpreter may go
    std::unordered_map<std::string, std::shared_ptr<const Script>> m_scripts;
    VariableLookup m_lookup;
    /// The environment by name and by upper-cased name: no command here changes it.
    std::unordered_map<std::string, std::string> m_environment, m_environmentFolded;
};

/// Splits a CALL's or a batch file's argument text: delimiters separate, quotes group and
/// stay; the result starts with the name for %0.
BatchArguments SplitBatchArguments(const std::string &name, Rope rest);

} // namespace batch
