// Runs a real program as a child process, capturing what it prints.
#include "tests/support/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/posix/interpreter_path.h"
#include "tests/support/temp_dir.h"

extern char **environ;

namespace testing_support {

ProcessResult RunProcess(const std::vector<std::string> &argv, const std::string &folder,
                         const std::string &input) {
    TempDir io;
    WriteFile(io / "in", input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, (io / "in").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (io / "out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (io / "err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    pid_t child = 0;
    ProcessResult result;
    if (posix_spawn(&child, argv[0].c_str(), &actions, nullptr, args.data(), environ) != 0)
        throw std::runtime_error("cannot start " + argv[0]);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(child, &status, 0);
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
                             const std::string &input) {
    return RunProcess({InterpreterProgram(), "/C", commandLine}, folder, input);
}

std::string Crlf(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

} // namespace testing_support
