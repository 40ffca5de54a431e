// The one start of a process on POSIX.
#include "platform/posix/child_process.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace platform {

namespace {

std::atomic<int> interruptsGoToChildren{0};

} // namespace

InterruptsGoToChildren::InterruptsGoToChildren() {
    if (interruptsGoToChildren++ > 0)
        return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &m_before);
}

InterruptsGoToChildren::~InterruptsGoToChildren() {
    if (--interruptsGoToChildren == 0)
        sigaction(SIGINT, &m_before, nullptr);
}

StartedChild StartChild(const ChildStart &start) {
    StartedChild started;
    // Everything the child needs is made before the fork: after it, only calls that are safe
    // in a child of a process with threads.
    std::vector<char *> argv, envp;
    for (const std::string &argument : start.argv)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    for (const std::string &entry : start.environment)
        envp.push_back(const_cast<char *>(entry.c_str()));
    envp.push_back(nullptr);
    int status[2];
    if (pipe2(status, O_CLOEXEC) != 0) {
        started.error = errno;
        return started;
    }
    // Above every descriptor the child is given, which the child's dup2 would close.
    int above = 0;
    for (const auto &given : start.descriptors)
        above = std::max(above, given.first + 1);
    for (int &end : status)
        if (end < above) {
            const int moved = fcntl(end, F_DUPFD_CLOEXEC, above);
            ::close(end);
            end = moved;
        }
    if (status[0] < 0 || status[1] < 0) {
        started.error = errno;
        for (int end : status)
            if (end >= 0)
                ::close(end);
        return started;
    }
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // An interrupt this process lets its children take reaches the child as by default.
        struct sigaction now {};
        if (sigaction(SIGINT, nullptr, &now) == 0 && now.sa_handler == SIG_IGN &&
            interruptsGoToChildren.load())
            signal(SIGINT, SIG_DFL);
        if (start.endsWithParent && (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent))
            _exit(127);
        for (const auto &[target, source] : start.descriptors) {
            // dup2 onto itself keeps the close-on-exec mark: the mark is cleared instead.
            if (target == source ? fcntl(source, F_SETFD, 0) != 0 : dup2(source, target) < 0) {
                const int error = errno;
                (void)!write(status[1], &error, sizeof error);
                _exit(127);
            }
        }
        execve(start.program.c_str(), argv.data(), envp.data());
        const int error = errno;
        (void)!write(status[1], &error, sizeof error);
        _exit(127);
    }
    const int forkError = child < 0 ? errno : 0;
    ::close(status[1]);
    if (child < 0) {
        ::close(status[0]);
        started.error = forkError;
        return started;
    }
    int error = 0;
    ssize_t got;
    do
        got = read(status[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    ::close(status[0]);
    if (got == sizeof error) { // it could not become the program
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        started.error = error;
        started.afterFork = true;
        return started;
    }
    started.pid = child;
    return started;
}

ChildEnd WaitForChild(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ChildEnd end;
    end.exited = WIFEXITED(status);
    end.code = end.exited ? WEXITSTATUS(status) : 0;
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return end;
}

void AskToEnd(pid_t pid) {
    kill(pid, SIGTERM);
}

void ForceEnd(pid_t pid) {
    kill(pid, SIGKILL);
}

void EndChild(pid_t pid, int graceMs) {
    AskToEnd(pid);
    for (int waited = 0; waited < graceMs; waited += 10) {
        const pid_t ended = waitpid(pid, nullptr, WNOHANG);
        if (ended == pid || (ended < 0 && errno != EINTR))
            return;
        usleep(10000);
    }
    ForceEnd(pid);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

std::vector<std::string> EnvironmentWithout(const std::vector<std::string> &names) {
    std::vector<std::string> environment;
    for (char **entry = environ; entry && *entry; ++entry) {
        bool named = false;
        for (const std::string &name : names)
            named = named || (std::strncmp(*entry, name.c_str(), name.size()) == 0 &&
                              (*entry)[name.size()] == '=');
        if (!named)
            environment.emplace_back(*entry);
    }
    return environment;
}

} // namespace platform
