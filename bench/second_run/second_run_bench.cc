// A second Create over complete folders against the first: every MD says the folder exists
// and every COPY replaces a copy. For N tests (default 10,000), five rounds in turns of a run
// into an empty folder and a run over what it made, the medians printed and their ratio; the
// goal is a second run of at most 1.3 times the first. second_run_bench [N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/driver_run.h"
#include "core/scripts.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    const int n = bench::Sizes(argc, argv, {10000}).front();
    const fs::path dir =
        fs::temp_directory_path() /
        ("velmora-second-" + std::to_string(Clock::now().time_since_epoch().count()));
    fs::create_directories(dir);
    core::CreateSettings settings;
    settings.TestSeq.clear();
    for (int i = 1; i <= n; ++i) {
        const std::string index = std::to_string(i);
        std::ofstream(dir / ("test.in" + index)) << "in " << index << "\n";
        std::ofstream(dir / ("test.ou" + index)) << "out " << index << "\n";
        settings.TestSeq += (i > 1 ? "," : "") + index;
    }
    bench::WriteLines((dir / "creach.bat").string(), core::BuildEachScript());
    bench::WriteLines((dir / "cr.bat").string(), core::BuildDriverScript(settings));
    std::vector<double> first, second;
    for (int round = 0; round < 5; ++round) {
        for (const fs::directory_entry &entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().rfind("Test", 0) == 0)
                fs::remove_all(entry.path());
        first.push_back(bench::RunDriver(dir.string()).seconds);
        second.push_back(bench::RunDriver(dir.string()).seconds);
    }
    fs::remove_all(dir);
    const double a = Median(first), b = Median(second);
    std::printf("%d tests: first run %.3f s, second run over its folders %.3f s: %.2fx\n", n, a, b,
                b / a);
    return 0;
}
