// What the interpreter prints reaches a reader of its pipe (the run's console window) while the
// run goes on, not when it ends (a run ended by a signal keeps its lines: copy_safety_test).
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/fixtures.h"
#include "tests/support/process.h"
#include "tests/support/spawn.h"
#include "tests/support/temp_dir.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

std::string Items(int count) {
    std::string items;
    for (int i = 1; i <= count; ++i)
        items += (i > 1 ? "," : "") + std::to_string(i);
    return items;
}

// velmora-cmd /C script in folder, its output on a pipe that the test reads.
struct PipedRun {
    pid_t pid = -1;
    int output = -1;
    std::string read;

    PipedRun(const std::string &script, const std::string &folder) {
        int ends[2];
        if (pipe(ends) != 0)
            return;
        pid = StartChild({InterpreterProgram(), "/C", script}, folder, {.outDescriptor = ends[1]});
        close(ends[1]);
        output = ends[0];
    }
    ~PipedRun() {
        if (output >= 0)
            close(output);
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // Reads until the text has come or the output ends; true when it came.
    bool ReadUntil(const std::string &text) {
        char buffer[4096];
        while (read.find(text) == std::string::npos) {
            pollfd ready{output, POLLIN, 0};
            if (poll(&ready, 1, 60000) <= 0)
                return false;
            const ssize_t got = ::read(output, buffer, sizeof buffer);
            if (got <= 0)
                return false;
            read.append(buffer, static_cast<size_t>(got));
        }
        return true;
    }
    // The process's status once it has ended.
    int Status() {
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return status;
    }
};

TEST(InterpreterOutput, ALineReachesThePipeWhileTheRunGoesOn) {
    TempDir dir;
    // A line, then 400,000 calls that print nothing (a good half second here), then a folder
    // that marks the stretch's end: the line must have come before the folder is there.
    auto loop = [](int count, const std::string &command) {
        return "@for %%i in (" + Items(count) + ") do @" + command + "\r\n";
    };
    LayFiles(dir.path(), {{"nothing.bat", "@rem\r\n"},
                          {"stretch.bat", loop(400, "call nothing.bat")},
                          {"cr.bat", "@echo off\r\necho first\r\n" +
                                         loop(1000, "call stretch.bat") + "md ended\r\n"}});
    PipedRun run("cr.bat", dir.path());
    ASSERT_GT(run.pid, 0);
    ASSERT_TRUE(run.ReadUntil("first\r\n")) << run.read;
    EXPECT_FALSE(fs::exists(dir / "ended")) << "the first line came only at the run's end";
    EXPECT_EQ(WEXITSTATUS(run.Status()), 0);
    EXPECT_TRUE(fs::exists(dir / "ended"));
}

} // namespace
