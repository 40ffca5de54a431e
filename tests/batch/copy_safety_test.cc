// COPY under failure: a destination is the old file, none, or the whole new copy, whatever
// happens during the copy; temporary files take no name a user's file could have; and only
// regular files are read.
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/fixtures.h"
#include "tests/support/process.h"
#include "tests/support/spawn.h"
#include "tests/support/temp_dir.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// velmora-cmd /C line in folder, with the size of the files it may write limited to limitKiB;
// over the limit the process is killed, or (when killed is false) its write fails.
ProcessResult RunLimited(const std::string &line, const std::string &folder, int limitKiB,
                         bool killed) {
    const std::string script = std::string(killed ? "" : "trap '' XFSZ; ") + "ulimit -f " +
                               std::to_string(limitKiB) + "; exec \"$0\" /C \"$1\"";
    return RunProcess({"/bin/bash", "-c", script, InterpreterProgram(), line}, folder);
}

std::vector<std::string> Names(const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CopySafety, AFailedOrKilledCopyLeavesTheOldFileOrNone) {
    struct Case {
        const char *name;
        bool killed;
        bool oldFile;
    } cases[] = {
        {"the disk fills, no old file", false, false},
        {"the disk fills over an old file", false, true},
        {"killed mid-copy, no old file", true, false},
        {"killed mid-copy over an old file", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteFile(dir / "test.in01", std::string(40000, 'x'));
        fs::create_directory(dir / "Test01");
        if (c.oldFile)
            WriteFile(dir / "Test01/test.in", "old");
        const ProcessResult result =
            RunLimited("copy /y test.in01 Test01\\test.in", dir.path(), 12, c.killed);
        if (!c.killed) {
            EXPECT_EQ(result.err, Crlf("There is not enough space on the disk.\n"));
            EXPECT_EQ(result.out, Crlf("        0 file(s) copied.\n"));
            EXPECT_EQ(result.code, 1);
        }
        if (c.oldFile)
            EXPECT_EQ(ReadFile(dir / "Test01/test.in"), "old");
        else
            EXPECT_FALSE(Exists(dir / "Test01/test.in"));
        EXPECT_EQ(Names(dir / "Test01"),
                  c.oldFile ? std::vector<std::string>{"test.in"} : std::vector<std::string>{});
    }
}

TEST(CopySafety, AJoinedCopyLeavesAUsersFileOfAnyNameAlone) {
    TempDir dir;
    WriteFile(dir / "a", "A");
    WriteFile(dir / "b", "B");
    WriteFile(dir / "out.txt.velmora-copy", "the user's own file");
    chmod((dir / "out.txt.velmora-copy").c_str(), 0600);
    const ProcessResult result = RunInterpreter("copy /b a+b out.txt", dir.path());
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(ReadFile(dir / "out.txt"), "AB");
    EXPECT_EQ(ReadFile(dir / "out.txt.velmora-copy"), "the user's own file");
    EXPECT_EQ(Names(dir.path()),
              (std::vector<std::string>{"a", "b", "out.txt", "out.txt.velmora-copy"}));
}

TEST(CopySafety, OnlyRegularFilesAreCopiedFrom) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "pipe.in").c_str(), 0644), 0);
    WriteFile(dir / "old.bin", "old");
    struct Case {
        const char *line;
        const char *target;
    } cases[] = {
        {"copy \\dev\\zero z.bin", "z.bin"},
        {"copy pipe.in p.out", "p.out"},
        {"copy /y /b old.bin+\\dev\\zero old.bin", "old.bin"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const ProcessResult result = RunInterpreter(c.line, dir.path());
        EXPECT_EQ(result.err, Crlf("Access is denied.\n"));
        EXPECT_EQ(result.code, 1);
    }
    EXPECT_FALSE(Exists(dir / "z.bin"));
    EXPECT_FALSE(Exists(dir / "p.out"));
    EXPECT_EQ(ReadFile(dir / "old.bin"), "old"); // nothing touched before the sources opened
}

// A name taken by a dangling link or a link loop is there for MD and COPY, as a reparse
// point is for cmd.exe: MD makes nothing through it and says the name exists, COPY gives one
// of cmd's messages rather than the system's, and both fail with errorlevel 1.
TEST(LinksInTheWay, MdAndCopyAnswerAsCmdExeDoes) {
    struct Case {
        const char *name;
        const char *link; // Test01 is made a link to this; "Test01" itself: a loop
        const char *line;
        const char *out, *err;
    } cases[] = {
        {"md over a dangling link", "nowhere", "md Test01 && echo ok || echo failed", "failed\r\n",
         "A subdirectory or file Test01 already exists.\r\n"},
        {"md over a link loop", "Test01", "md Test01 && echo ok || echo failed", "failed\r\n",
         "A subdirectory or file Test01 already exists.\r\n"},
        {"copy into a link loop", "Test01", "copy test.in01 Test01\\test.in",
         "        0 file(s) copied.\r\n", "The system cannot find the path specified.\r\n"},
        {"copy from a link loop", "Test01", "copy Test01 x.in", "",
         "The system cannot find the file specified.\r\n"},
        {"md through a link loop", "Test01", "md Test01\\q", "",
         "The system cannot find the path specified.\r\n"},
        {"copy from a dangling link", "nowhere", "copy Test01 x.in", "",
         "The system cannot find the file specified.\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteFile(dir / "test.in01", "in");
        fs::create_symlink(c.link, dir / "Test01");
        const ProcessResult result = RunInterpreter(c.line, dir.path());
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.code, 1);
        EXPECT_TRUE(fs::is_symlink(dir / "Test01"));
        EXPECT_FALSE(Exists(dir / "nowhere"));
        EXPECT_FALSE(Exists(dir / "x.in"));
    }
}

} // namespace

namespace {

// Runs velmora-cmd /C line in a folder made and reached step by step, whose path is longer
// than the system takes in one name; the folder holds a.in.
ProcessResult RunInDeepFolder(const std::string &top, int depth, const std::string &line) {
    const std::string name(200, 'd');
    std::string script = "cd \"$1\" || exit 99";
    for (int i = 0; i < depth; ++i)
        script += " && mkdir " + name + " && cd " + name;
    script += " && printf data > a.in && exec \"$0\" /C \"$2\"";
    return RunProcess({"/bin/bash", "-c", script, InterpreterProgram(), top, line}, top);
}

} // namespace

// A working folder whose path is longer than the system takes in one name: the run works
// there, relative to it, and nowhere else.
TEST(WorkingFolder, BeyondPathMaxARunMakesItsFoldersThere) {
    TempDir dir;
    const std::string probe = "velmora-cwd-probe-" + std::to_string(getpid());
    const ProcessResult result =
        RunInDeepFolder(dir.path(), 25, "md " + probe + " & copy a.in " + probe + "\\b.in");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, Crlf("        1 file(s) copied.\n"));
    EXPECT_EQ(result.code, 0);
    std::string reach = "cd \"$0\"";
    for (int i = 0; i < 25; ++i)
        reach += " && cd " + std::string(200, 'd');
    const ProcessResult made = RunProcess(
        {"/bin/bash", "-c", reach + " && cat " + probe + "/b.in", dir.path()}, dir.path());
    EXPECT_EQ(made.out, "data");
    EXPECT_FALSE(Exists("/" + probe)) << "the interpreter acted in the root folder";
    rmdir(("/" + probe).c_str());
    // The deep folders go by relative steps, which no path length limits.
    RunProcess({"/bin/rm", "-rf", std::string(200, 'd')}, dir.path());
}

// The working folder renamed while a run goes on: the run goes on in it under its new name,
// making every folder (names were once given to the system by the start's absolute path).
TEST(WorkingFolder, RenamedDuringTheRunTheRunGoesOnInIt) {
    TempDir dir;
    const std::string work = dir / "work", moved = dir / "moved";
    std::filesystem::create_directory(work);
    WriteFile(work + "/t.in", "data");
    WriteFile(work + "/old.txt", "old");
    // The copy's question holds the run until the test has renamed the folder.
    const std::string line = "md Test1 & copy /-Y t.in old.txt & md Test2 & copy t.in Test2";
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(input[0], 0);
        close(input[0]);
        close(input[1]);
        if (chdir(work.c_str()) != 0)
            _exit(98);
        const std::string program = InterpreterProgram();
        execl(program.c_str(), program.c_str(), "/C", line.c_str(), nullptr);
        _exit(99);
    }
    close(input[0]);
    for (int i = 0; i < 5000 && !IsDirectory(work + "/Test1"); ++i)
        usleep(1000);
    ASSERT_TRUE(IsDirectory(work + "/Test1"));
    ASSERT_EQ(rename(work.c_str(), moved.c_str()), 0);
    ASSERT_EQ(write(input[1], "y\n", 2), 2);
    close(input[1]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(ReadFile(moved + "/old.txt"), "data");
    EXPECT_EQ(ReadFile(moved + "/Test2/t.in"), "data");
    EXPECT_FALSE(Exists(work));
}

namespace {

// A sparse source stays sparse: its holes are not written as zeros, at the start, between
// data and at the end; the bytes read back are the source's. Joined sources keep their holes
// too.
TEST(CopySparse, HolesStayHolesAndTheBytesAreTheSource) {
    TempDir dir;
    const std::string source = dir / "sparse.in";
    {
        const int fd = open(source.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, "middle", 6, 256 << 20), 6);
        ASSERT_EQ(pwrite(fd, "late", 4, 700 << 20), 4);
        ASSERT_EQ(ftruncate(fd, off_t{1} << 30), 0); // a hole to 1 GiB
        close(fd);
    }
    struct stat in {};
    ASSERT_EQ(stat(source.c_str(), &in), 0);
    if (in.st_blocks * 512 > (64 << 20))
        GTEST_SKIP() << "this file system keeps no holes";
    for (const char *line : {"copy sparse.in copy.out", "copy /b sparse.in+sparse.in joined.out"}) {
        SCOPED_TRACE(line);
        const ProcessResult result = RunInterpreter(line, dir.path());
        EXPECT_EQ(result.code, 0) << result.err;
    }
    struct stat copy {
    }, joined{};
    ASSERT_EQ(stat((dir / "copy.out").c_str(), &copy), 0);
    ASSERT_EQ(stat((dir / "joined.out").c_str(), &joined), 0);
    EXPECT_EQ(copy.st_size, off_t{1} << 30);
    EXPECT_EQ(joined.st_size, off_t{2} << 30);
    EXPECT_LT(copy.st_blocks * 512, 64 << 20) << "the holes were written out";
    EXPECT_LT(joined.st_blocks * 512, 128 << 20) << "the holes were written out";
    const int fd = open((dir / "joined.out").c_str(), O_RDONLY);
    char bytes[6] = {};
    EXPECT_EQ(pread(fd, bytes, 6, (off_t{1} << 30) + (256 << 20)), 6);
    EXPECT_EQ(std::string(bytes, 6), "middle");
    EXPECT_EQ(pread(fd, bytes, 4, 700 << 20), 4);
    EXPECT_EQ(std::string(bytes, 4), "late");
    EXPECT_EQ(pread(fd, bytes, 4, 5), 4);
    EXPECT_EQ(std::string(bytes, 4), std::string(4, '\0'));
    close(fd);
}

// A pipe gets the lines as the run goes, and keeps them when the run is ended from outside: for
// each of the signals that end a run (the console's stop, a closed terminal, Ctrl+C) the
// interpreter writes what it has printed and ends by that signal, so the run's console has the
// "Done" line of every test whose copies are made, but for the one the signal cut between its
// last copy and its line. (SIGKILL, which no program can take, may lose the lines of the last
// few milliseconds: the interpreter writes to a pipe every 10 ms, not at each line.)
TEST(Output, APipeKeepsEveryLineWhenTheRunIsEndedFromOutside) {
    TempDir dir;
    constexpr int kTests = 4000;
    std::string list;
    for (int i = 1; i <= kTests; ++i) {
        WriteFile(dir / ("test.in" + std::to_string(i)), "i");
        WriteFile(dir / ("test.ou" + std::to_string(i)), "o");
        list += (i > 1 ? "," : "") + std::to_string(i);
    }
    WriteFile(dir / "creach.bat", "@echo off\r\nmd Test%1\r\ncopy %2 Test%1\\%3\r\n"
                                  "copy %4 Test%1\\%5\r\necho --- Done Test%1 ---\r\n");
    WriteFile(dir / "cr.bat",
              "@echo off\r\nfor %%i in (" + list +
                  ") do call creach %%i test.in%%i test.in test.ou%%i test.out\r\n");
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        for (int i = 1; i <= kTests; ++i)
            fs::remove_all(dir / ("Test" + std::to_string(i)));
        int output[2];
        ASSERT_EQ(pipe(output), 0);
        testing_support::ChildStreams streams;
        streams.outDescriptor = output[1];
        const pid_t child = testing_support::StartChild({InterpreterProgram(), "/C", "cr.bat"},
                                                        dir.path(), streams);
        ASSERT_GT(child, 0);
        close(output[1]);
        std::string read;
        char buffer[65536];
        while (read.find("--- Done Test300 ---") == std::string::npos) {
            const ssize_t got = ::read(output[0], buffer, sizeof buffer);
            ASSERT_GT(got, 0) << "the run ended before Test300";
            read.append(buffer, static_cast<size_t>(got));
        }
        kill(child, signal);
        int status = 0;
        waitpid(child, &status, 0);
        for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;)
            read.append(buffer, static_cast<size_t>(got));
        close(output[0]);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "not ended by it";
        int unsaid = 0, made = 0;
        for (int i = 1; i <= kTests; ++i) {
            if (!fs::exists(dir / ("Test" + std::to_string(i) + "/test.out")))
                continue;
            ++made;
            unsaid +=
                read.find("--- Done Test" + std::to_string(i) + " ---\r\n") == std::string::npos;
        }
        EXPECT_LT(made, kTests) << "the run ended before the signal";
        EXPECT_LE(unsaid, 1) << made << " tests made";
    }
}

} // namespace
