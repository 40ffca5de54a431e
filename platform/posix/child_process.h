// The one start of a process on POSIX: a fork, the descriptors the child gets, the end of the
// child with its parent where asked, and the exec, with only calls that are safe in the child
// of a process with threads; the exec's error comes back to the parent.
#pragma once

#include <signal.h>

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace platform {

struct ChildStart {
    /// The program's full path, and its arguments, the first of them its name.
    std::string program;
    std::vector<std::string> argv;
    /// The child's whole environment, "NAME=value" each.
    std::vector<std::string> environment;
    /// Descriptors the child gets: {its number in the child, this process's descriptor}.
    std::vector<std::pair<int, int>> descriptors;
    /// The child is ended (SIGKILL) when this process ends, however that ends, and never runs
    /// when this process has ended before it could ask for that.
    bool endsWithParent = true;
};

/// Ctrl+C at the terminal this process was started from, while it lets a run of its children
/// take it: this process goes on (SIGINT ignored) from the construction to the destruction,
/// and every child it starts meanwhile takes SIGINT as it would by default.
class InterruptsGoToChildren {
public:
    InterruptsGoToChildren();
    ~InterruptsGoToChildren();
    InterruptsGoToChildren(const InterruptsGoToChildren &) = delete;
    InterruptsGoToChildren &operator=(const InterruptsGoToChildren &) = delete;

private:
    struct sigaction m_before {};
};

struct StartedChild {
    pid_t pid = -1; ///< the running child, or -1
    int error = 0;  ///< why it did not start: the fork's error, or the child's (afterFork)
    bool afterFork = false;
};

/// Starts the child; it runs without waiting for it. A child whose exec failed is reaped.
StartedChild StartChild(const ChildStart &start);

/// How a child ended: its exit code, or the signal that ended it.
struct ChildEnd {
    bool exited = false; ///< it ended by itself, with code
    int code = 0;
    int signal = 0; ///< the signal that ended it, when it did not exit
};

/// Waits for the child's end and reaps it.
ChildEnd WaitForChild(pid_t pid);

/// Asks the child to end (SIGTERM): a program of ours writes what it holds and ends by it.
void AskToEnd(pid_t pid);
/// Ends the child at once (SIGKILL); it is still to be reaped.
void ForceEnd(pid_t pid);

/// Asks the child to end, gives it graceMs to do so, then ends it at once, and reaps it.
void EndChild(pid_t pid, int graceMs);

/// This process's environment without the variables of these names.
std::vector<std::string> EnvironmentWithout(const std::vector<std::string> &names);

} // namespace platform
