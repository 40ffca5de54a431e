// Starts a program as a child process, the one way the suites and the benchmarks do it: its
// standard streams opened on files (or handed a descriptor, or left as they are), in a folder
// of its choosing. Header-only, so a benchmark needs no test library for it.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <vector>

extern char **environ;

namespace testing_support {

/// Where a child's standard streams go: a file opened for it (input read, output and errors
/// truncated), a descriptor of ours made its own, or, when neither is given, ours.
struct ChildStreams {
    std::string in, out, err;
    int outDescriptor = -1;
};

/// Starts argv (argv[0] a full path) in folder (ours when empty); the child's id, or -1 when it
/// could not be started.
inline pid_t StartChild(const std::vector<std::string> &argv, const std::string &folder,
                        const ChildStreams &streams = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!streams.in.empty())
        posix_spawn_file_actions_addopen(&actions, 0, streams.in.c_str(), O_RDONLY, 0);
    if (streams.outDescriptor >= 0)
        posix_spawn_file_actions_adddup2(&actions, streams.outDescriptor, 1);
    else if (!streams.out.empty())
        posix_spawn_file_actions_addopen(&actions, 1, streams.out.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!streams.err.empty())
        posix_spawn_file_actions_addopen(&actions, 2, streams.err.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char *> args;
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);
    pid_t child = 0;
    const bool started =
        posix_spawn(&child, argv[0].c_str(), &actions, nullptr, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started ? child : -1;
}

} // namespace testing_support
