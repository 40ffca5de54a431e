// Times MakeSequence against GNU seq and against filling the same bytes with memset.
//
// Each measurement runs in a child process of its own, so its peak memory can be read; the
// best of three runs counts. seq runs as a real process writing to /dev/null.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/sequence.h"
#include "platform/system.h"
#include "tests/support/spawn.h"

namespace {

struct Figure {
    double seconds = 1e9;
    long peakKiB = 0;
};

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs work in a child; gives its time and how far its peak memory rose above the start.
template <typename Work> Figure InChild(Work work) {
    Figure best;
    for (int round = 0; round < 3; ++round) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return best;
        const pid_t child = fork();
        if (child == 0) {
            close(pipeFds[0]);
            const long before = PeakKiB();
            const double start = Now();
            work();
            Figure figure{Now() - start, PeakKiB() - before};
            (void)!write(pipeFds[1], &figure, sizeof figure);
            _exit(0);
        }
        close(pipeFds[1]);
        Figure figure;
        if (read(pipeFds[0], &figure, sizeof figure) == sizeof figure &&
            figure.seconds < best.seconds)
            best = figure;
        close(pipeFds[0]);
        waitpid(child, nullptr, 0);
    }
    return best;
}

double Seq(const std::vector<std::string> &args) {
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        const double start = Now();
        const pid_t child = testing_support::StartChild(args, "", {"", "/dev/null", ""});
        if (child < 0)
            return 0;
        waitpid(child, nullptr, 0);
        best = std::min(best, Now() - start);
    }
    return best;
}

volatile char g_sink;

} // namespace

int main() {
    std::printf("%-22s %9s %9s %9s %10s %10s %10s %12s\n", "range", "make s", "seq s", "memset s",
                "seq/make", "make/floor", "text MiB", "peak/text");
    for (const int to : {1000000, 10000000}) {
        for (const bool zeros : {false, true}) {
            const std::string toText = std::to_string(to);
            const size_t length = core::SequenceLength(1, to, zeros);
            const Figure make = InChild([&] {
                const auto text =
                    core::MakeSequence("1", toText, zeros, platform::PrepareLargeBuffer);
                g_sink = (*text)[text->size() / 2];
            });
            const Figure floor = InChild([&] {
                // The same allocation path as MakeSequence, then one memset-like fill.
                std::string text;
                text.reserve(length + 1);
                platform::PrepareLargeBuffer(text.data(), length + 1);
                text.append(length, '7');
                g_sink = text[length / 2];
            });
            const double seq = zeros ? Seq({"/usr/bin/seq", "-w", "-s,", "1", toText})
                                     : Seq({"/usr/bin/seq", "-s,", "1", toText});
            const double mib = static_cast<double>(length) / (1 << 20);
            char range[64];
            std::snprintf(range, sizeof range, "1..%d%s", to, zeros ? " zeros" : "");
            std::printf("%-22s %9.4f %9.4f %9.4f %9.1fx %9.2fx %10.1f %11.2fx\n", range,
                        make.seconds, seq, floor.seconds, seq / make.seconds,
                        make.seconds / floor.seconds, mib, make.peakKiB / 1024.0 / mib);
        }
    }
    std::puts("\ngoals: seq/make >= 3 (>= 30 with zeros), make/floor <= 3, peak/text <= 2");
    return 0;
}
