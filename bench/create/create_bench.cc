// Times the whole Create work of velmora-cmd against a bash loop and two in-process floors.
//
// For each N it lays out a flat folder of N tests (two 1 KiB files each), writes the real
// creach.bat and cr.bat, and times, in this one run (five rounds taken in turns, the median):
//   velmora  velmora-cmd /C "cr.bat"  (output to /dev/null)
//   bash     a bash loop doing mkdir and two cp per test (once)
//   floor    one process doing mkdir and plain copies (open, copy, close), no interpreter
//   one-step the same, each copy landing in one step as velmora-cmd's do: an unnamed file in
//            the test folder, filled, then linked into place
// Then it copies two tests of 200 MiB files and compares the throughput with cp.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "batch/file_copy.h"
#include "batch/listing.h"
#include "batch/text.h"
#include "bench/driver_run.h"
#include "core/scripts.h"
#include "core/sequence.h"
#include "platform/posix/interpreter_path.h"

namespace fs = std::filesystem;

namespace {

using bench::WriteLines;
using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()> &work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Starts argv[0] in folder with its output (and, when quiet, its errors) going nowhere.
pid_t Start(const std::vector<std::string> &argv, const std::string &folder, bool quiet = false) {
    const pid_t child =
        testing_support::StartChild(argv, folder, {"", "/dev/null", quiet ? "/dev/null" : ""});
    if (child < 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0].c_str());
        std::exit(1);
    }
    return child;
}

// Runs argv[0] in folder to its end.
void Spawn(const std::vector<std::string> &argv, const std::string &folder) {
    waitpid(Start(argv, folder), nullptr, 0);
}

void Lay(const std::string &dir, int n, size_t bytes) {
    fs::create_directories(dir);
    const std::string content(bytes, 'x');
    core::CreateSettings settings;
    settings.TestSeq.clear();
    for (int i = 1; i <= n; ++i) {
        const std::string index = std::to_string(i);
        std::ofstream(dir + "/test.in" + index, std::ios::binary) << content;
        std::ofstream(dir + "/test.ou" + index, std::ios::binary) << content;
        settings.TestSeq += (i > 1 ? "," : "") + index;
    }
    WriteLines(dir + "/creach.bat", core::BuildEachScript());
    WriteLines(dir + "/cr.bat", core::BuildDriverScript(settings));
}

void RemoveTests(const std::string &dir, int n) {
    for (int i = 1; i <= n; ++i)
        fs::remove_all(dir + "/Test" + std::to_string(i));
}

// A plain copy: the file opened, filled, closed.
void CopyFile(const std::string &from, const std::string &, const std::string &to) {
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0 || batch::AppendFileTo(out, from, false) != 0) {
        std::perror(to.c_str());
        std::exit(1);
    }
    close(out);
}

// A copy that lands in one step: an unnamed file in the folder, linked under its name.
void CopyInOneStep(const std::string &from, const std::string &folder, const std::string &to) {
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    struct stat info {};
    if (in < 0 || out < 0 || fstat(in, &info) != 0) {
        std::perror(to.c_str());
        std::exit(1);
    }
    for (off_t left = info.st_size; left > 0;) {
        const ssize_t n = copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(left), 0);
        if (n <= 0)
            break;
        left -= n;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(out);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        std::perror(to.c_str());
        std::exit(1);
    }
    close(in);
    close(out);
}

using CopyWay = void (*)(const std::string &from, const std::string &folder, const std::string &to);

// One process doing the Create's work with no interpreter: a folder and two copies a test.
void Floor(const std::string &dir, int n, CopyWay copy) {
    for (int i = 1; i <= n; ++i) {
        const std::string index = std::to_string(i);
        const std::string test = dir + "/Test" + index;
        mkdir(test.c_str(), 0777);
        copy(dir + "/test.in" + index, test, test + "/test.in");
        copy(dir + "/test.ou" + index, test, test + "/test.out");
    }
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The peak of a program's own memory, in bytes (the spawn's rusage would count this process's
// memory from before the exec too).
double PeakMemory(pid_t child) {
    double peak = 0;
    std::ifstream status("/proc/" + std::to_string(child) + "/status");
    for (std::string field; status >> field;)
        if (field == "VmHWM:") {
            status >> peak;
            peak *= 1024;
        }
    return peak;
}

double StatusField(const char *name) {
    double value = 0;
    std::ifstream status("/proc/self/status");
    for (std::string field; status >> field;)
        if (field == name) {
            status >> value;
            value *= 1024;
        }
    return value;
}

// The peak memory a working folder's listing takes once the run has made folders
// Test00000001 and on, measured in a fresh process (this program started again with
// --listing-peak), whose allocator starts as velmora-cmd's does: its peak against its memory
// before.
double ListingPeakHere(int folders) {
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = StatusField("VmRSS:");
    {
        batch::Listing listing;
        listing.AddFromDisk("cr.bat");
        listing.AddFromDisk("creach.bat");
        char name[32];
        for (int i = 1; i <= folders; ++i) {
            std::snprintf(name, sizeof name, "Test%08d", i);
            const std::string folded = batch::FoldCase(name);
            if (!listing.Contains(folded)) // as the run asks before each md
                listing.AddMade(name);
        }
    }
    return StatusField("VmHWM:") - before;
}

double ListingPeak(int folders) {
    int out[2];
    if (pipe(out) != 0)
        return 0;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    testing_support::ChildStreams streams;
    streams.outDescriptor = out[1];
    const pid_t child =
        testing_support::StartChild({self, "--listing-peak", std::to_string(folders)}, "", streams);
    const bool started = child >= 0;
    close(out[1]);
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    if (started)
        waitpid(child, nullptr, 0);
    return std::atof(text.c_str());
}

std::size_t FoldersIn(const std::string &dir) {
    std::size_t made = 0;
    for (const auto &entry : fs::directory_iterator(dir))
        made += entry.is_directory();
    return made;
}

// The 10^7-item run: cr.bat for Make 1..10^7 (no test files: the copies fail at once, the
// folders are made). velmora-cmd runs for a few seconds and is stopped; the time to its first
// folder, its peak memory against the script's size and the folders it made are printed, and
// the peak a whole run would reach at the rate the memory grew from the first second on.
void HugeList(const std::string &interpreter, const std::string &dir, double seconds) {
    fs::create_directories(dir);
    core::CreateSettings settings;
    settings.TestSeq = *core::MakeSequence("1", "10000000", true);
    WriteLines(dir + "/creach.bat", core::BuildEachScript());
    WriteLines(dir + "/cr.bat", core::BuildDriverScript(settings));
    settings.TestSeq.clear();
    settings.TestSeq.shrink_to_fit();
    const double script = static_cast<double>(fs::file_size(dir + "/cr.bat"));
    const auto start = Clock::now();
    const pid_t child = Start({interpreter, "/C", "\"cr.bat\"  "}, dir, true);
    double first = -1, earlyPeak = -1;
    std::size_t earlyMade = 0;
    const std::string firstFolder = dir + "/Test00000001";
    for (;;) {
        const double now = std::chrono::duration<double>(Clock::now() - start).count();
        if (now >= seconds)
            break;
        if (first < 0 && fs::exists(firstFolder))
            first = now;
        if (earlyPeak < 0 && now >= 1) {
            kill(child, SIGSTOP); // a count and a peak of one moment
            earlyMade = FoldersIn(dir);
            earlyPeak = PeakMemory(child);
            kill(child, SIGCONT);
        }
        usleep(first < 0 ? 1000 : 50000);
    }
    kill(child, SIGSTOP);
    const double peak = PeakMemory(child);
    const std::size_t made = FoldersIn(dir);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const double perFolder =
        made > earlyMade ? (peak - earlyPeak) / static_cast<double>(made - earlyMade) : 0;
    std::printf("\nMake 1..10^7: cr.bat %.0f MB; first folder after %.2f s; after %.0f s %zu "
                "folders, peak memory %.0f MB (%.2fx the script), %.1f bytes more a folder "
                "made since the first second\n",
                script / 1e6, first, seconds, made, peak / 1e6, peak / script, perFolder);
    // What grows with the folders made is the working folder's listing; a whole run's is
    // built here, in this process, as the run builds it.
    const double listing = ListingPeak(10000000);
    const double whole = peak + listing;
    std::printf("  the listing of 10^7 folders made: %.0f MB at its peak (%.1f bytes a folder), "
                "so a whole run would end near %.0f MB (%.2fx the script)\n",
                listing / 1e6, listing / 1e7, whole / 1e6, whole / script);
    fs::remove_all(dir);
}

// A Create's first folder in a flat folder of many test files makes velmora-cmd list that
// folder, to find names without regard to case: the memory that listing takes a name.
void ListedFolder(const std::string &interpreter, const std::string &dir, int files) {
    fs::create_directories(dir);
    // The md lists the folder before it makes Test1; the copy then asks whether to overwrite
    // y and waits on a pipe that never answers, so the peak can be read.
    WriteLines(dir + "/x", {"x"});
    WriteLines(dir + "/y", {"y"});
    const auto peakOf = [&](const std::string &command) {
        int answer[2];
        if (pipe(answer) != 0)
            std::exit(1);
        const int saved = dup(0);
        dup2(answer[0], 0);
        const pid_t child = Start({interpreter, "/C", command}, dir, true);
        dup2(saved, 0);
        close(saved);
        close(answer[0]);
        for (int i = 0; i < 60000 && !fs::exists(dir + "/Test1"); ++i)
            usleep(1000);
        usleep(100000);
        const double peak = PeakMemory(child);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        close(answer[1]);
        fs::remove(dir + "/Test1");
        return peak;
    };
    const double empty = peakOf("md Test1 & copy x y");
    for (int i = 1; i <= files; ++i) {
        for (const char *form : {"/test.in", "/test.ou"}) {
            const int fd =
                open((dir + form + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            close(fd);
        }
    }
    const double listed = peakOf("md Test1 & copy x y");
    std::printf("\nThe first folder made among %d test files: the listing takes %.1f bytes a "
                "name\n",
                2 * files, (listed - empty) / (2.0 * files));
    fs::remove_all(dir);
}

std::string BashLoop(int n) {
    return "for i in $(seq 1 " + std::to_string(n) +
           "); do mkdir Test$i; cp test.in$i Test$i/test.in; cp test.ou$i Test$i/test.out; done";
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::string(argv[1]) == "--listing-peak") {
        std::printf("%.0f\n", ListingPeakHere(std::atoi(argv[2])));
        return 0;
    }
    std::vector<int> sizes;
    bool big = true, bash = true, huge = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--no-big")
            big = false;
        else if (arg == "--no-bash")
            bash = false;
        else if (arg == "--no-huge")
            huge = false;
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty())
        sizes = {1000, 10000, 100000};
    const std::string interpreter = platform::InterpreterPath();
    if (interpreter.empty()) {
        std::fprintf(stderr, "velmora-cmd is not built beside this program\n");
        return 1;
    }
    const std::string root = (fs::temp_directory_path() / "velmora-bench-create").string();
    fs::remove_all(root);

    std::printf("%8s %10s %10s %10s %10s %14s %14s %14s\n", "tests", "velmora s", "bash s",
                "floor s", "1-step s", "velmora/floor", "velmora/1-step", "bash/velmora");
    for (int n : sizes) {
        const std::string dir = root + "/n" + std::to_string(n);
        Lay(dir, n, 1024);
        // Five rounds, taken in turns so that all three meet the same caches; the medians.
        std::vector<double> velmora, floor, oneStep;
        for (int round = 0; round < 5; ++round) {
            velmora.push_back(Seconds([&] { Spawn({interpreter, "/C", "\"cr.bat\"  "}, dir); }));
            if (!fs::exists(dir + "/Test" + std::to_string(n) + "/test.out")) {
                std::fprintf(stderr, "velmora-cmd did not make all %d tests\n", n);
                return 1;
            }
            RemoveTests(dir, n);
            floor.push_back(Seconds([&] { Floor(dir, n, CopyFile); }));
            RemoveTests(dir, n);
            oneStep.push_back(Seconds([&] { Floor(dir, n, CopyInOneStep); }));
            RemoveTests(dir, n);
        }
        double shell = 0;
        if (bash) {
            shell = Seconds([&] { Spawn({"/bin/bash", "-c", BashLoop(n)}, dir); });
            RemoveTests(dir, n);
        }
        const double v = Median(velmora), f = Median(floor), o = Median(oneStep);
        std::printf("%8d %10.3f %10.3f %10.3f %10.3f %13.2fx %13.2fx %13.1fx\n", n, v, shell, f, o,
                    v / f, v / o, bash ? shell / v : 0.0);
        std::fflush(stdout);
        fs::remove_all(dir);
    }

    if (big) {
        const std::string dir = root + "/big";
        const size_t bytes = size_t{200} << 20;
        Lay(dir, 2, bytes);
        const double velmora = Seconds([&] { Spawn({interpreter, "/C", "\"cr.bat\"  "}, dir); });
        RemoveTests(dir, 2);
        const double cp = Seconds([&] {
            Spawn({"/bin/bash", "-c",
                   "mkdir Test1 Test2 && cp test.in1 Test1/test.in && "
                   "cp test.ou1 Test1/test.out && cp test.in2 Test2/test.in && "
                   "cp test.ou2 Test2/test.out"},
                  dir);
        });
        const double mib = 4.0 * 200;
        std::printf("\n2 tests of 200 MiB files: velmora %.0f MiB/s, cp %.0f MiB/s, "
                    "velmora/cp time %.2fx\n",
                    mib / velmora, mib / cp, velmora / cp);
        fs::remove_all(dir);
    }
    if (huge) {
        HugeList(interpreter, root + "/huge", 5);
        ListedFolder(interpreter, root + "/listed", 200000);
    }
    fs::remove_all(root);
    return 0;
}
