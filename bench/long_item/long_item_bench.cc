// The memory and time of a Create whose test sequence is one very long item, against the
// script's size. For each size in MB (default 1, 5 and 20) it writes the real scripts for a
// sequence of that one item, runs velmora-cmd /C "cr.bat" to its end and prints its peak
// resident memory over the script's size and how long it took to end (the item is no name a
// folder can have: the run ends in "The filename or extension is too long."). The goal is a
// peak of at most 2x the script at any item length, as a long sequence of short items has.
// long_item_bench [MB ...]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/scripts.h"
#include "platform/posix/interpreter_path.h"

extern char **environ;
namespace fs = std::filesystem;

namespace {

std::uintmax_t WriteLines(const fs::path &path, const std::vector<std::string> &lines) {
    {
        std::ofstream out(path, std::ios::binary);
        for (const std::string &line : lines)
            out << line << "\r\n";
    }
    return fs::file_size(path);
}

} // namespace

int main(int argc, char **argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {1, 5, 20};
    const fs::path dir = fs::temp_directory_path() / ("velmora-long-item-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string interpreter = platform::InterpreterPath();
    std::printf("%8s %12s %12s %8s %8s\n", "item MB", "script MB", "peak MB", "peak", "s");
    for (const int mb : sizes) {
        core::CreateSettings settings;
        settings.TestSeq.assign(static_cast<size_t>(mb) << 20, '7');
        WriteLines(dir / "creach.bat", core::BuildEachScript());
        const std::uintmax_t script = WriteLines(dir / "cr.bat", core::BuildDriverScript(settings));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
        std::vector<char *> args{const_cast<char *>(interpreter.c_str()), const_cast<char *>("/C"),
                                 const_cast<char *>("\"cr.bat\"  "), nullptr};
        const auto start = std::chrono::steady_clock::now();
        pid_t child = 0;
        if (posix_spawn(&child, interpreter.c_str(), &actions, nullptr, args.data(), environ) != 0) {
            std::fprintf(stderr, "cannot start %s\n", interpreter.c_str());
            return 1;
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        posix_spawn_file_actions_destroy(&actions);
        const double peak = static_cast<double>(usage.ru_maxrss) * 1024;
        std::printf("%8d %12.1f %12.1f %7.1fx %8.2f\n", mb, script / 1e6, peak / 1e6,
                    peak / static_cast<double>(script), seconds);
        std::fflush(stdout);
    }
    fs::remove_all(dir);
    return 0;
}
