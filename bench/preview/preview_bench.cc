// What reading the folder before a Create costs: the question's explanation and the refusal
// check at N tests, and Fill from Folder over a folder of N tests' files, each against a
// baseline measured in the same run: one bare read of the working folder's names (readdir, no
// more), the least any look at the folder can cost.
//
// For each N (default 10,000 and 100,000) it lays out a flat folder of N tests (two small files
// each) with a Test folder for every tenth, then times, five rounds in turns, the medians
// printed: the bare read, CreatePreview with RefusedCreate, and FillFromFolder. Then, in a
// folder of N tests named 1.in and 1.ans, ..., which the default forms do not name, Fill from
// Folder's look for the forms (the folder read, its forms counted and paired), and the whole Fill
// that offers them, each against the bare read of that folder. Goals: the explanation
// within 0.2 s at 10^4 tests and 1 s at 10^6; Fill from Folder within 0.5 s at 10^5 files; the
// forms found within 0.5 s at 10^5 files and 1 s at 10^6. preview_bench [N ...]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/driver_run.h"
#include "core/form_finder.h"
#include "core/name_form.h"
#include "core/preview.h"
#include "core/scripts.h"
#include "platform/system.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(const std::function<void()> &work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::size_t BareRead() {
    std::size_t names = 0;
    if (DIR *folder = opendir(".")) {
        while (readdir(folder))
            ++names;
        closedir(folder);
    }
    return names;
}

} // namespace

int main(int argc, char **argv) {
    const std::vector<int> sizes = bench::Sizes(argc, argv, {10000, 100000});
    const fs::path top =
        fs::temp_directory_path() / ("velmora-preview-" + std::to_string(getpid()));
    const fs::path before = fs::current_path();
    std::printf("%10s %10s %12s %8s %10s %8s %10s %10s %8s %10s %8s\n", "tests", "bare s",
                "question s", "ratio", "fill s", "ratio", "bare s", "forms s", "ratio",
                "and fill s", "ratio");
    for (const int n : sizes) {
        const fs::path dir = top / std::to_string(n);
        fs::create_directories(dir);
        core::CreateSettings settings;
        settings.TestSeq.clear();
        for (int i = 1; i <= n; ++i) {
            const std::string index = std::to_string(i);
            std::ofstream(dir / ("test.in" + index)) << "in\n";
            std::ofstream(dir / ("test.ou" + index)) << "out\n";
            if (i % 10 == 0)
                fs::create_directory(dir / ("Test" + index));
            settings.TestSeq += (i > 1 ? "," : "") + index;
        }
        fs::current_path(dir);
        auto system = platform::CreateSystemPlatform();
        std::vector<double> bare, question, fill;
        std::size_t keep = 0;
        for (int round = 0; round < 5; ++round) {
            bare.push_back(Seconds([&] { keep += BareRead(); }));
            question.push_back(Seconds([&] {
                keep += core::RefusedCreate(*system, settings).has_value();
                keep += core::CreatePreview(*system, settings).size();
            }));
            fill.push_back(
                Seconds([&] { keep += core::FillFromFolder(*system, settings).list->size(); }));
        }
        fs::current_path(before);
        fs::remove_all(dir);
        // The same number of tests under forms Fill has to find.
        fs::create_directories(dir);
        for (int i = 1; i <= n; ++i) {
            std::ofstream(dir / (std::to_string(i) + ".in")) << "in\n";
            std::ofstream(dir / (std::to_string(i) + ".ans")) << "ans\n";
        }
        fs::current_path(dir);
        std::vector<double> formsBare, forms, formsFill;
        const core::CreateSettings defaults;
        for (int round = 0; round < 5; ++round) {
            formsBare.push_back(Seconds([&] { keep += BareRead(); }));
            forms.push_back(Seconds([&] {
                core::FolderLook look(*system);
                keep += core::FindForms(look).best->shared;
            }));
            formsFill.push_back(Seconds(
                [&] { keep += core::FillFromFolder(*system, defaults).found->list.size(); }));
        }
        fs::current_path(before);
        fs::remove_all(dir);
        const double b = Median(bare), q = Median(question), f = Median(fill);
        const double fb = Median(formsBare), ff = Median(forms), fff = Median(formsFill);
        std::printf("%10d %10.3f %12.3f %7.1fx %10.3f %7.1fx %10.3f %10.3f %7.1fx %10.3f %7.1fx\n",
                    n, b, q, q / b, f, f / b, fb, ff, ff / fb, fff, fff / fb);
        std::fflush(stdout);
        if (keep == 0)
            std::puts("");
    }
    fs::remove_all(top);
    return 0;
}
