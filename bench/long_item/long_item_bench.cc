// The memory and time of a Create whose test sequence is one very long item, against the
// script's size. For each size in MB (default 1, 5 and 20) it writes the real scripts for a
// sequence of that one item, runs velmora-cmd /C "cr.bat" to its end and prints its peak
// resident memory over the script's size and how long it took to end (the item is no name a
// folder can have: the run ends in "The filename or extension is too long."). The goal is a
// peak of at most 2x the script at any item length, as a long sequence of short items has.
// long_item_bench [MB ...]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/driver_run.h"
#include "core/scripts.h"

namespace fs = std::filesystem;

namespace {

std::uintmax_t WriteScript(const fs::path &path, const std::vector<std::string> &lines) {
    bench::WriteLines(path, lines);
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
    std::printf("%8s %12s %12s %8s %8s\n", "item MB", "script MB", "peak MB", "peak", "s");
    for (const int mb : sizes) {
        core::CreateSettings settings;
        settings.TestSeq.assign(static_cast<size_t>(mb) << 20, '7');
        bench::WriteLines(dir / "creach.bat", core::BuildEachScript());
        const std::uintmax_t script = WriteScript(dir / "cr.bat", core::BuildDriverScript(settings));
        const bench::DriverRun run = bench::RunDriver(dir);
        const double peak = run.peakBytes, seconds = run.seconds;
        std::printf("%8d %12.1f %12.1f %7.1fx %8.2f\n", mb, script / 1e6, peak / 1e6,
                    peak / static_cast<double>(script), seconds);
        std::fflush(stdout);
    }
    fs::remove_all(dir);
    return 0;
}
