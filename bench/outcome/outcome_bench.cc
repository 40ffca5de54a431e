// The cost of reading a run's outcome back from the disk, side by side with the run itself.
//
// For each N (default 100,000 and 1,000,000) and each share of the tests whose sources are
// there (all, half, none), it lays out a flat folder of N tests (two small files each, where
// present), writes the real scripts, runs velmora-cmd /C "cr.bat" to its end while this process
// follows it as Create does (each test the run has made whole counted as it goes), then checks
// the rest (the working folder read once, each test's two sources, its folder and both copies
// found as the interpreter finds names). It prints the run, the check after it and their ratio,
// and the whole check once more, every test looked at; the goal is a check after the run of
// at most 5% of the run. On Windows the run is cmd.exe's.
// With "alone", the run goes without its follower and the whole check comes after it: the
// run's own cost of being followed is the difference. outcome_bench [N ...] [all|half|none ...]
// [alone] [keep] [at=FOLDER]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/driver_run.h"
#include "core/outcome.h"
#include "core/scripts.h"
#include "platform/system.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int main(int argc, char **argv) {
    const struct Share {
        const char *name;
        int every; // the sources of every this many tests are there; 0: none
    } shares[] = {{"all", 1}, {"half", 2}, {"none", 0}};
    std::vector<char *> numbers{argv[0]};
    std::vector<Share> chosen;
    bool alone = false; // "alone": the run without its follower, the whole check after it
    bool keep = false;  // "keep": the folder stays, for "at=" of another system's check
    std::string at;     // "at=FOLDER": the check alone, of a folder a run of N tests made
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "alone" || arg == "keep") {
            (arg == "alone" ? alone : keep) = true;
            continue;
        }
        if (arg.substr(0, 3) == "at=") {
            at = arg.substr(3);
            continue;
        }
        bool named = false;
        for (const Share &share : shares)
            if (std::string_view(argv[i]) == share.name) {
                chosen.push_back(share);
                named = true;
            }
        if (!named)
            numbers.push_back(argv[i]);
    }
    if (chosen.empty())
        chosen.assign(std::begin(shares), std::end(shares));
    const std::vector<int> sizes =
        bench::Sizes(static_cast<int>(numbers.size()), numbers.data(), {100000, 1000000});
    const fs::path top =
        fs::temp_directory_path() /
        ("velmora-outcome-" + std::to_string(Clock::now().time_since_epoch().count()));
    std::printf("%10s %8s %10s %10s %8s %10s %s\n", "tests", "sources", "run s", "check s", "check",
                "whole s", "outcome");
    for (const int n : sizes)
        for (const Share &share : chosen) {
            const fs::path dir = at.empty() ? top / std::to_string(n) : fs::path(at);
            fs::create_directories(dir);
            core::CreateSettings settings;
            settings.TestSeq.clear();
            settings.TestSeq.reserve(static_cast<size_t>(n) * 8);
            for (int i = 1; i <= n; ++i) {
                const std::string index = std::to_string(i);
                if (at.empty() && share.every && i % share.every == 0) {
                    std::ofstream(dir / ("test.in" + index)) << "in " << index << "\n";
                    std::ofstream(dir / ("test.ou" + index)) << "out " << index << "\n";
                }
                settings.TestSeq += (i > 1 ? "," : "") + index;
            }
            if (at.empty()) {
                bench::WriteLines((dir / "creach.bat").string(), core::BuildEachScript());
                bench::WriteLines((dir / "cr.bat").string(), core::BuildDriverScript(settings));
            }
            const fs::path before = fs::current_path();
            fs::current_path(dir);
            auto system = platform::CreateSystemPlatform();
            double run = 0, check = 0;
            core::Outcome outcome;
            if (alone || !at.empty()) {
                if (at.empty())
                    run = bench::RunDriver(dir.string()).seconds;
                const auto start = Clock::now();
                outcome = core::CheckOutcome(*system, settings);
                check = std::chrono::duration<double>(Clock::now() - start).count();
            } else {
                // As Create does it: the run followed while it goes, the rest checked after.
                core::RunFollower follower(*system, settings);
                run = bench::RunDriver(dir.string()).seconds;
                const auto start = Clock::now();
                outcome = follower.Finish();
                check = std::chrono::duration<double>(Clock::now() - start).count();
            }
            // The whole check once more, every test looked at: what the end would cost alone.
            const auto again = Clock::now();
            (void)core::CheckOutcome(*system, settings);
            const double second = std::chrono::duration<double>(Clock::now() - again).count();
            system->EndRun();
            fs::current_path(before);
            std::printf("%10d %8s %10.2f %10.2f %7.1f%% %10.2f %zu of %zu complete\n", n,
                        share.name, run, check, 100 * check / run, second, outcome.complete,
                        outcome.tests);
            std::fflush(stdout);
            if (keep)
                std::printf("kept %s\n", dir.string().c_str());
            else if (at.empty())
                fs::remove_all(dir);
        }
    if (!keep)
        fs::remove_all(top);
    return 0;
}
