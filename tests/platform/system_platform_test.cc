// The real POSIX platform, in temporary folders with real files and processes.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "core/create_run.h"
#include "core/outcome.h"
#include "core/scripts.h"
#include "platform/system.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"

using namespace testing_support;

namespace {

std::unique_ptr<platform::Platform> System() {
    return platform::CreateSystemPlatform();
}

struct WriteFailure {
    const char *name;
    const char *text;
};

// Writing a script of that name raises the input/output error with that text.
void ExpectIoError(const char *name, const char *text) {
    SCOPED_TRACE(name);
    try {
        System()->WriteTextFile(name, {"@echo off"});
        ADD_FAILURE() << "no input/output error";
    } catch (const platform::IoError &error) {
        EXPECT_STREQ(error.what(), text);
    }
}

} // namespace

// A script is written only into a regular file of its own: a planted link, a read-only file
// and a FIFO are refused at once, and what they point at stays as it was.
TEST(SystemPlatform, ScriptsAreNeverWrittenThroughLinksReadOnlyFilesOrFifos) {
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    WriteFile(dir / "victim", "the user's file");
    std::filesystem::create_symlink(dir / "victim", dir / "cr.bat");
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling.bat");
    WriteFile(dir / "readonly.bat", "kept");
    chmod((dir / "readonly.bat").c_str(), 0444);
    ASSERT_EQ(mkfifo((dir / "creach.bat").c_str(), 0644), 0);
    const WriteFailure cases[] = {
        {"cr.bat", "cr.bat is a symbolic link; a script is never written through one"},
        {"dangling.bat", "dangling.bat is a symbolic link; a script is never written through one"},
        {"readonly.bat", "Permission denied"},
        {"creach.bat", "creach.bat is not a regular file"},
    };
    for (const WriteFailure &c : cases)
        ExpectIoError(c.name, c.text);
    EXPECT_EQ(ReadFile(dir / "victim"), "the user's file");
    EXPECT_FALSE(Exists(dir / "nowhere"));
    EXPECT_EQ(ReadFile(dir / "readonly.bat"), "kept");
}

// A script's name that is one of several names of a file (a hard link planted as cr.bat or
// creach.bat, to a file outside the folder) is refused before a byte is written: the error
// names the file, and the file keeps its bytes under its other name. Create itself stops
// there, running and deleting nothing.
TEST(SystemPlatform, ScriptsAreNeverWrittenThroughAHardLink) {
    TempDir dir;
    std::filesystem::create_directory(dir / "work");
    WriteFile(dir / "notes.txt", "the user's notes");
    ScopedWorkingDir cwd(dir / "work");
    for (const char *name : {"cr.bat", "creach.bat"}) {
        SCOPED_TRACE(name);
        std::filesystem::create_hard_link(dir / "notes.txt", dir / ("work/" + std::string(name)));
        ExpectIoError(name, (std::string(name) +
                             " has more than one name (a hard link); a script is never "
                             "written through one")
                                .c_str());
        try {
            core::CreateRun(*System(), core::CreateSettings{});
            ADD_FAILURE() << "Create went on";
        } catch (const platform::IoError &error) {
            EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
        }
        EXPECT_EQ(ReadFile(dir / "notes.txt"), "the user's notes");
        EXPECT_TRUE(Exists(dir / ("work/" + std::string(name))));
        std::filesystem::remove(dir / "work/cr.bat");
        std::filesystem::remove(dir / "work/creach.bat");
    }
}

// What write answers, run as the user the suite runs as; as root, which writes into read-only
// folders, by a child that has become the unprivileged user nobody first.
std::string AsUnprivilegedUser(const std::function<std::string()> &write) {
    if (geteuid() != 0)
        return write();
    int channel[2];
    if (pipe(channel) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        std::string answer = "could not become nobody";
        if (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0)
            answer = write();
        (void)!::write(channel[1], answer.data(), answer.size());
        _exit(0);
    }
    close(channel[1]);
    std::string answer;
    char buffer[256];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<size_t>(got));
    close(channel[0]);
    waitpid(child, nullptr, 0);
    return answer;
}

TEST(SystemPlatform, AnUnwritableFolderGivesPermissionDenied) {
    TempDir dir;
    // The folder can be entered and read by everyone, written by no one but root.
    chmod(dir.path().c_str(), 0555);
    const std::string answer = AsUnprivilegedUser([&] {
        ScopedWorkingDir cwd(dir.path());
        try {
            System()->WriteTextFile("cr.bat", {"x"});
            return std::string("no input/output error");
        } catch (const platform::IoError &error) {
            return std::string(error.what());
        }
    });
    chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(answer, "Permission denied");
    EXPECT_FALSE(Exists(dir / "cr.bat"));
}

TEST(SystemPlatform, ExecuteWaitsForTheProgramAndSplitsItsArguments) {
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    System()->Execute("/bin/sh", "-c \"sleep 0.3; printf '%s|' \\\"$0\\\" > out\" \"a b\"");
    EXPECT_EQ(ReadFile(dir / "out"), "a b|");
}

TEST(SystemPlatform, ExecuteOfAMissingOrPlantedProgramStartsNothing) {
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    WriteFile(dir / "planted", "#!/bin/sh\ntouch ran\n");
    chmod((dir / "planted").c_str(), 0755);
    const auto start = std::chrono::steady_clock::now();
    auto system = System();
    system->Execute("/no/such/program", "x");
    system->Execute("planted", "");
    system->Execute("", "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(Exists(dir / "ran"));
}

// A program whose path holds a double quote (a COMSPEC such as .../my dir/"cmd) is that
// file, not the prefix before the quote; its arguments are split as a command line's.
TEST(SystemPlatform, ExecuteStartsTheProgramWhosePathHoldsAQuote) {
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    std::filesystem::create_directories(dir / "my dir");
    const std::filesystem::path program = std::filesystem::path(dir / "my dir") / "\"cmd";
    WriteFile(program, "#!/bin/sh\nprintf '%s|' \"$@\" > \"$PWD/ran\"\n");
    chmod(program.c_str(), 0755);
    WriteFile(dir / "my", "#!/bin/sh\ntouch \"$PWD/prefix\"\n"); // what a cut path would start
    chmod((dir / "my").c_str(), 0755);
    System()->Execute(program.string(), "/C \"a b\" c");
    EXPECT_EQ(ReadFile(dir / "ran"), "/C|a b|c|");
    EXPECT_FALSE(Exists(dir / "prefix"));
    System()->Execute("\"/bin/sh\"", "-c \"touch whole\""); // quoted as a whole
    EXPECT_TRUE(Exists(dir / "whole"));
}

// A run that was killed holds no script: the system lets go of its hold with the process.
TEST(SystemPlatform, AKilledRunHoldsNoScript) {
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::CreateSystemPlatform()->WriteTextFile("creach.bat", {"killed"});
        pause(); // the platform, and its hold, would live on; the kill ends both
        _exit(0);
    }
    const bool written = WaitUntil([&] { return ReadFile(dir / "creach.bat") == "killed\r\n"; });
    kill(child, SIGKILL);
    ASSERT_TRUE(written) << "the child never wrote creach.bat";
    waitpid(child, nullptr, 0);
    System()->WriteTextFile("creach.bat", {"after"});
    EXPECT_EQ(ReadFile(dir / "creach.bat"), "after\r\n");
}

namespace {

// The processes this one has started that still run.
std::vector<pid_t> Children() {
    std::vector<pid_t> children;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream list(task.path() / "children");
        for (pid_t pid; list >> pid;)
            children.push_back(pid);
    }
    return children;
}

} // namespace

// Ctrl+C at the terminal Velmora was started from reaches Velmora and the run's interpreter
// alike: the run stops as the console's stop stops it, and Velmora goes on to say so with the
// outcome and to delete both scripts. The run waits meanwhile at COPY's question, which reads
// an input nobody writes.
TEST(SystemPlatform, CtrlCAtTheStartingTerminalStopsTheRunAndIsTold) {
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        unsetenv(variable); // the run's output then goes where Velmora's does, as in a terminal
    platform::PrepareProcess();
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    LayTestFiles(dir.path(), {"1", "2", "3"});
    LayFiles(dir.path(), {{"Test2/test.in", "an earlier copy"}});
    setenv("COPYCMD", "/-Y", 1);
    core::CreateSettings settings;
    settings.TestSeq = "1,2,3";
    // What the run prints goes to a file; what it reads comes from a pipe nobody writes.
    const int out = dup(1), err = dup(2), in = dup(0);
    const int printed = open((dir / "printed").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    dup2(printed, 1);
    dup2(printed, 2);
    dup2(input[0], 0);
    close(printed);
    auto system = System();
    core::RunReport report;
    std::thread run([&] { report = core::CreateRun(*system, settings); });
    const bool asked =
        WaitUntil([&] { return ReadFile(dir / "printed").find("Overwrite") != std::string::npos; });
    if (asked) {
        // As the terminal sends it: to every process of its foreground group.
        for (const pid_t child : Children())
            kill(child, SIGINT);
        kill(getpid(), SIGINT);
    }
    close(input[1]); // should the question not have come, the run goes on to its end
    run.join();
    dup2(out, 1);
    dup2(err, 2);
    dup2(in, 0);
    for (const int fd : {out, err, in, input[0]})
        close(fd);
    unsetenv("COPYCMD");
    ASSERT_TRUE(asked) << "the run never asked: " << ReadFile(dir / "printed");
    EXPECT_EQ(report.end, platform::RunEnd::Interrupted);
    EXPECT_EQ(report.outcome.complete, 1u);
    EXPECT_FALSE(IsDirectory(dir / "Test3")) << "the run went on";
    EXPECT_NE(ReadFile(dir / "printed").find("The run was stopped before its end by Ctrl+C."),
              std::string::npos)
        << ReadFile(dir / "printed");
    EXPECT_FALSE(Exists(dir / "cr.bat"));
    EXPECT_FALSE(Exists(dir / "creach.bat"));
    // Afterwards Ctrl+C is this program's again.
    struct sigaction now {};
    sigaction(SIGINT, nullptr, &now);
    EXPECT_NE(now.sa_handler, SIG_IGN);
}

namespace {

// The real platform, noting every name looked at, from any thread.
class NotingPlatform : public platform::Platform {
public:
    explicit NotingPlatform(platform::Platform &inner) : m_inner(inner) {}
    bool Looked(const std::string &name) {
        const std::lock_guard<std::mutex> lock(m_lock);
        return std::find(m_looked.begin(), m_looked.end(), name) != m_looked.end();
    }
    void Forget() {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_looked.clear();
    }
    platform::FileState LookAt(const std::string &name) override {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_looked.push_back(name);
        }
        return m_inner.LookAt(name);
    }
    platform::Answer Question(const std::string &text, const std::string &more) override {
        return m_inner.Question(text, more);
    }
    std::string WorkingFolder() override { return m_inner.WorkingFolder(); }
    std::string Environment(const std::string &name) override { return m_inner.Environment(name); }
    platform::RunEnd Execute(const std::string &program, const std::string &arguments) override {
        return m_inner.Execute(program, arguments);
    }
    std::optional<std::vector<platform::FolderEntry>> ReadFolder(const std::string &name) override {
        return m_inner.ReadFolder(name);
    }
    bool CopyReplacesLinks() override { return m_inner.CopyReplacesLinks(); }
    bool TakeAwayLink(const std::string &name) override { return m_inner.TakeAwayLink(name); }
    std::string FoldName(const std::string &name) override { return m_inner.FoldName(name); }
    void ReportOutcome(const std::vector<std::string> &lines, bool incomplete) override {
        m_inner.ReportOutcome(lines, incomplete);
    }
    void Sleep(int milliseconds) override { m_inner.Sleep(milliseconds); }
    void WriteTextFile(const std::string &name, const std::vector<std::string> &lines) override {
        m_inner.WriteTextFile(name, lines);
    }
    void EndRun() noexcept override { m_inner.EndRun(); }

private:
    platform::Platform &m_inner;
    std::mutex m_lock;
    std::vector<std::string> m_looked;
};

// A copy as the run's COPY makes it: the source's bytes and last write time.
void CopyAsTheRunDoes(const std::string &from, const std::string &to) {
    std::filesystem::create_directories(std::filesystem::path(to).parent_path());
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::last_write_time(to, std::filesystem::last_write_time(from));
}

// Waits until what the file system writes now gets a later change time than the file has:
// its clock goes by ticks of some milliseconds.
bool ClockPast(const std::string &file) {
    const std::string probe = file + ".probe";
    const bool moved = WaitUntil([&] {
        std::ofstream(probe) << "x";
        struct stat then {
        }, now{};
        stat(file.c_str(), &then);
        stat(probe.c_str(), &now);
        return now.st_ctim.tv_sec != then.st_ctim.tv_sec ||
               now.st_ctim.tv_nsec != then.st_ctim.tv_nsec;
    });
    std::filesystem::remove(probe);
    return moved;
}

} // namespace

// While a run goes on, a test it has made whole is counted then, and the check at its end
// does not look at it again; copies that were there before the run are never taken on
// trust: the end's check reads them as they are then.
TEST(SystemPlatform, TheFollowerCountsWhatTheRunMadeAndNothingFromBefore) {
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    LayTestFiles(dir.path(), {"1", "2", "3"});
    // Test1 whole from an earlier run, a moment before this one starts.
    CopyAsTheRunDoes(dir / "test.in1", dir / "Test1/test.in");
    CopyAsTheRunDoes(dir / "test.ou1", dir / "Test1/test.out");
    ASSERT_TRUE(ClockPast(dir / "Test1/test.in"));
    auto real = System();
    NotingPlatform system(*real);
    core::CreateSettings settings;
    settings.TestSeq = "1,2,3";
    system.WriteTextFile(core::kDriverScriptName, core::BuildDriverScript(settings));
    ASSERT_TRUE(ClockPast(dir / core::kDriverScriptName));
    {
        core::RunProgress progress;
        core::RunFollower follower(system, settings, &progress);
        // The run makes Test2 whole, at once: the follower sees it whole once it sees its
        // second copy, and goes past Test1, which it did not see made; the count of the run's
        // progress, which the window's stop question follows, says so.
        CopyAsTheRunDoes(dir / "test.in2", dir / "made/test.in");
        CopyAsTheRunDoes(dir / "test.ou2", dir / "made/test.out");
        std::filesystem::rename(dir / "made", dir / "Test2");
        ASSERT_TRUE(WaitUntil([&] { return system.Looked("Test2\\test.out"); }));
        ASSERT_TRUE(WaitUntil([&] { return progress.complete == 1; }));
        // Then Test1's copy goes, and Test3 is never made.
        std::filesystem::remove(dir / "Test1/test.in");
        system.Forget();
        const core::Outcome outcome = follower.Finish();
        EXPECT_EQ(outcome.tests, 3u);
        EXPECT_EQ(outcome.complete, 1u);
        ASSERT_EQ(outcome.listed.size(), 2u);
        EXPECT_EQ(outcome.listed[0].folder + " (" + outcome.listed[0].reason + ")",
                  "Test1 (test.in missing)");
        EXPECT_EQ(outcome.listed[1].folder + " (" + outcome.listed[1].reason + ")",
                  "Test3 (no folder)");
        EXPECT_FALSE(system.Looked("Test2\\test.in")) << "the end's check looked at Test2 again";
    }
    system.EndRun();
}
