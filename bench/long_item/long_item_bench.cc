// The memory and time of a Create whose test sequence is one very long item, against the
// script's size. For each size in MB (default 1, 5 and 20) it writes the real scripts for a
// sequence of that one item, runs velmora-cmd /C "cr.bat" to its end and prints its peak
// resident memory over the script's size, what it holds beyond the baseline (the same run for
// an item of one character, measured first) over the script's size, and how long it took to end
// (the item is no name a folder can have: the run ends in "The filename or extension is too
// long."). The goal is a peak of at most 2x the script at any item length, as a long sequence of
// short items has. Then the same for lines of about 4 MB that the parser takes apart a
// character at a time: escapes, quotes and an escaped FOR set.
// long_item_bench [MB ...]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/driver_run.h"
#include "core/scripts.h"

namespace fs = std::filesystem;

namespace {

// Writes the scripts for a sequence of one item of mb megabytes from a child process: the
// interpreter is started from this one, and a child counts the pages of its parent that it
// shares before it starts a program among its resident memory, so this process never holds
// the item itself.
void WriteScripts(const fs::path &dir, size_t bytes) {
    const pid_t child = fork();
    if (child == 0) {
        core::CreateSettings settings;
        settings.TestSeq.assign(bytes, '7');
        bench::WriteLines(dir / "creach.bat", core::BuildEachScript());
        bench::WriteLines(dir / "cr.bat", core::BuildDriverScript(settings));
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "cannot write the scripts\n");
        std::exit(1);
    }
}

} // namespace

int main(int argc, char **argv) {
    const std::vector<int> sizes = bench::Sizes(argc, argv, {1, 5, 20});
    const fs::path dir =
        fs::temp_directory_path() / ("velmora-long-item-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The baseline: the same run for a sequence of one short item, the interpreter's own size.
    WriteScripts(dir, 1);
    const double baseline = bench::RunDriver(dir).peakBytes;
    std::printf("baseline: %.1f MB for an item of one character\n", baseline / 1e6);
    std::printf("%8s %12s %12s %8s %10s %8s\n", "item MB", "script MB", "peak MB", "peak", "beyond",
                "s");
    for (const int mb : sizes) {
        WriteScripts(dir, static_cast<size_t>(mb) << 20);
        const std::uintmax_t script = fs::file_size(dir / "cr.bat");
        const bench::DriverRun run = bench::RunDriver(dir);
        const double peak = run.peakBytes, seconds = run.seconds;
        std::printf("%8d %12.1f %12.1f %7.1fx %9.2fx %8.2f\n", mb, script / 1e6, peak / 1e6,
                    peak / static_cast<double>(script),
                    (peak - baseline) / static_cast<double>(script), seconds);
        std::fflush(stdout);
    }
    // Lines that the parser takes apart character by character: escapes, quotes and an escaped
    // FOR set, each about 4 MB, against the same goal.
    const struct {
        const char *name, *unit, *before, *after;
    } lines[] = {
        {"carets", "^a", "echo ", " & echo done"},
        {"quotes", "\"a\"", "echo ", " & echo done"},
        {"escaped set", "a^,", "for %%i in (", ") do rem %%i"},
    };
    std::printf("%12s %12s %12s %8s %10s %8s\n", "line", "script MB", "peak MB", "peak", "beyond",
                "s");
    for (const auto &line : lines) {
        std::string text = std::string("@echo off\r\n") + line.before;
        while (text.size() < (size_t{4} << 20))
            text += line.unit;
        text += std::string(line.after) + "\r\n";
        std::ofstream(dir / "cr.bat", std::ios::binary) << text;
        const bench::DriverRun run = bench::RunDriver(dir);
        const double script = static_cast<double>(text.size());
        std::printf("%12s %12.1f %12.1f %7.1fx %9.2fx %8.2f\n", line.name, script / 1e6,
                    run.peakBytes / 1e6, run.peakBytes / script, (run.peakBytes - baseline) / script,
                    run.seconds);
        std::fflush(stdout);
    }
    fs::remove_all(dir);
    return 0;
}
