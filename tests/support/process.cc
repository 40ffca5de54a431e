// Runs a real program as a child process, capturing what it prints.
#include "tests/support/process.h"

#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/posix/interpreter_path.h"
#include "tests/support/spawn.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

// Streams pass through files in a temporary folder of their own, not pipes: the child can print
// any amount without blocking, and no capture file lands in the folder under test. The call blocks
// until the child ends, with no time limit.
ProcessResult RunProcess(const std::vector<std::string> &argv, const std::string &folder,
                         const std::string &input) {
    TempDir io;
    WriteFile(io / "in", input);
    const pid_t child = StartChild(argv, folder, {io / "in", io / "out", io / "err"});
    if (child < 0)
        throw std::runtime_error("cannot start " + argv[0]);
    ProcessResult result;
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit code, so it gets 128 plus the signal number, as in a
    // shell: SIGKILL (9) gives 137.
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadFile(io / "out");
    result.err = ReadFile(io / "err");
    return result;
}

std::string InterpreterProgram() {
    const std::string path = platform::InterpreterPath();
    if (path.empty())
        throw std::runtime_error("velmora-cmd is not built beside the tests");
    return path;
}

ProcessResult RunInterpreter(const std::string &commandLine, const std::string &folder,
                             const std::string &input, const std::string &program) {
    // The built interpreter is looked up, and can throw, only when no program is given;
    // commandLine stays one argument, unsplit.
    return RunProcess({program.empty() ? InterpreterProgram() : program, "/C", commandLine}, folder,
                      input);
}

std::string Crlf(const std::string &text) {
    std::string out;
    for (char c : text) {
        // Expects bare "\n": "a\n" becomes "a\r\n", but "a\r\n" would become "a\r\r\n".
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

} // namespace testing_support
