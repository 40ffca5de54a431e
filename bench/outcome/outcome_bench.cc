// The cost of reading a run's outcome back from the disk, side by side with the run itself.
//
// For each N (default 100,000 and 1,000,000) and each share of the tests whose sources are
// there (all, half, none), it lays out a flat folder of N tests (two small files each, where
// present), writes the real scripts, runs velmora-cmd /C "cr.bat" to its end, then checks the
// outcome as Create does (the working folder read once, each test's two sources, its folder
// and both copies found as the interpreter finds names) in this process. It prints both times
// and the ratio; the goal is a check of at most 5% of the run. outcome_bench [N ...]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/driver_run.h"
#include "core/outcome.h"
#include "core/scripts.h"
#include "platform/system.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int main(int argc, char **argv) {
    const std::vector<int> sizes = bench::Sizes(argc, argv, {100000, 1000000});
    const fs::path top =
        fs::temp_directory_path() / ("velmora-outcome-" + std::to_string(getpid()));
    std::printf("%10s %8s %10s %10s %8s %10s %s\n", "tests", "sources", "run s", "check s", "check",
                "again s", "outcome");
    const struct {
        const char *name;
        int every; // the sources of every this many tests are there; 0: none
    } shares[] = {{"all", 1}, {"half", 2}, {"none", 0}};
    for (const int n : sizes)
        for (const auto &share : shares) {
            const fs::path dir = top / std::to_string(n);
            fs::create_directories(dir);
            core::CreateSettings settings;
            settings.TestSeq.clear();
            settings.TestSeq.reserve(static_cast<size_t>(n) * 8);
            for (int i = 1; i <= n; ++i) {
                const std::string index = std::to_string(i);
                if (share.every && i % share.every == 0) {
                    std::ofstream(dir / ("test.in" + index)) << "in " << index << "\n";
                    std::ofstream(dir / ("test.ou" + index)) << "out " << index << "\n";
                }
                settings.TestSeq += (i > 1 ? "," : "") + index;
            }
            bench::WriteLines(dir / "creach.bat", core::BuildEachScript());
            bench::WriteLines(dir / "cr.bat", core::BuildDriverScript(settings));
            const double run = bench::RunDriver(dir).seconds;
            const fs::path before = fs::current_path();
            fs::current_path(dir);
            auto system = platform::CreateSystemPlatform();
            const auto start = Clock::now();
            const core::Outcome outcome = core::CheckOutcome(*system, settings);
            const double check = std::chrono::duration<double>(Clock::now() - start).count();
            // The same check once more: what it costs once the run's writes have settled.
            const auto again = Clock::now();
            (void)core::CheckOutcome(*system, settings);
            const double second = std::chrono::duration<double>(Clock::now() - again).count();
            system->EndRun();
            fs::current_path(before);
            std::printf("%10d %8s %10.2f %10.2f %7.1f%% %10.2f %zu of %zu complete\n", n,
                        share.name, run, check, 100 * check / run, second, outcome.complete,
                        outcome.tests);
            std::fflush(stdout);
            fs::remove_all(dir);
        }
    fs::remove_all(top);
    return 0;
}
