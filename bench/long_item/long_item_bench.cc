// The memory and time of a Create whose test sequence is one very long item, against the
// script's size. For each size in MB (default 1, 5 and 20) it writes the real scripts for a
// sequence of that one item, runs velmora-cmd /C "cr.bat" to its end and prints its peak
// resident memory over the script's size, what it holds beyond the baseline (the same run for
// an item of one character, measured first) over the script's size, and how long it took to end
// (the item is no name a folder can have: the run ends in "The filename or extension is too
// long."). The goal is a peak of at most 2x the script at any item length, as a long sequence of
// short items has. Then the same for lines of about 4 MB that are taken apart a character at a
// time: escaped percents, escapes, quotes and an escaped FOR set.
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

// Writes a script from a child process: the interpreter is started from this one, and a child
// started so takes the peak resident memory of its parent before it became the program as its
// own, so this process never holds what it writes.
template <typename Write> void WriteInChild(Write write) {
    const pid_t child = fork();
    if (child == 0) {
        write();
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "cannot write the scripts\n");
        std::exit(1);
    }
}

// The scripts for a sequence of one item of that many bytes.
void WriteScripts(const fs::path &dir, size_t bytes) {
    WriteInChild([&] {
        core::CreateSettings settings;
        settings.TestSeq.assign(bytes, '7');
        bench::WriteLines(dir / "creach.bat", core::BuildEachScript());
        bench::WriteLines(dir / "cr.bat", core::BuildDriverScript(settings));
    });
}

// The header of a table whose rows are what, and each row: the script's size, the run's peak,
// over the script and, beyond the baseline, over the script, and the seconds it took.
void PrintHeader(const char *what) {
    std::printf("%12s %12s %12s %8s %10s %8s\n", what, "script MB", "peak MB", "peak", "beyond",
                "s");
}

void PrintRow(const std::string &label, double script, const bench::DriverRun &run,
              double baseline) {
    std::printf("%12s %12.1f %12.1f %7.1fx %9.2fx %8.2f\n", label.c_str(), script / 1e6,
                run.peakBytes / 1e6, run.peakBytes / script, (run.peakBytes - baseline) / script,
                run.seconds);
    std::fflush(stdout);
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
    PrintHeader("item MB");
    for (const int mb : sizes) {
        WriteScripts(dir, static_cast<size_t>(mb) << 20);
        const double script = static_cast<double>(fs::file_size(dir / "cr.bat"));
        PrintRow(std::to_string(mb), script, bench::RunDriver(dir), baseline);
    }
    // Lines that are taken apart a character at a time: escaped percents (the percent phase),
    // escapes, quotes and an escaped FOR set (the parser), each about 4 MB, against the same goal.
    const struct {
        const char *name, *unit, *before, *after;
    } lines[] = {
        {"percents", "%%a", "echo ", " & echo done"},
        {"carets", "^a", "echo ", " & echo done"},
        {"quotes", "\"a\"", "echo ", " & echo done"},
        {"escaped set", "a^,", "for %%i in (", ") do rem %%i"},
    };
    PrintHeader("line");
    for (const auto &line : lines) {
        WriteInChild([&] {
            std::string text = std::string("@echo off\r\n") + line.before;
            while (text.size() < (size_t{4} << 20))
                text += line.unit;
            text += std::string(line.after) + "\r\n";
            std::ofstream(dir / "cr.bat", std::ios::binary) << text;
        });
        const double script = static_cast<double>(fs::file_size(dir / "cr.bat"));
        PrintRow(line.name, script, bench::RunDriver(dir), baseline);
    }
    fs::remove_all(dir);
    return 0;
}
