// Where the stand-in command interpreter is installed relative to the running program.
#include "platform/posix/interpreter_path.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Reads the kernel's link to the running executable, so the result depends on neither argv[0] nor
// the working folder; empty when the link cannot be read.
std::string ExecutableFolder() {
    char buffer[PATH_MAX + 1];
    const ssize_t n = readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0)
        return {};
    // readlink adds no terminating zero, so the length must come from n.
    std::string path(buffer, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

bool IsExecutableFile(const std::string &path) {
    struct stat info {};
    // stat follows symbolic links, so a link to an executable counts; S_ISREG rejects folders,
    // which can pass X_OK too.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

std::string InterpreterPath() {
    // Searched once, on the first call; later calls get the same answer, even an empty one.
    static const std::string found = [] {
        const std::string folder = ExecutableFolder();
        if (folder.empty())
            return std::string();
        for (const char *relative : {"/velmora-cmd", "/../libexec/velmora/velmora-cmd"}) {
            const std::string candidate = folder + relative;
            if (IsExecutableFile(candidate)) {
                char resolved[PATH_MAX + 1];
                // Resolves links and "..": without links, /opt/bin/../libexec/velmora/velmora-cmd
                // becomes /opt/libexec/velmora/velmora-cmd.
                return realpath(candidate.c_str(), resolved) ? std::string(resolved) : candidate;
            }
        }
        return std::string();
    }();
    return found;
}

} // namespace platform
