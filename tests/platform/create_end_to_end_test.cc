// A whole Create run through the real POSIX platform and real velmora-cmd processes.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

#include "core/create_run.h"
#include "core/scripts.h"
#include "core/sequence.h"
#include "platform/posix/interpreter_path.h"
#include "platform/system.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"

using namespace testing_support;

// A POSIX process has no COMSPEC of its own: the program gives it velmora-cmd's path.
TEST(CreateEndToEnd, TheProcessGetsTheInterpreterAsItsComspec) {
    unsetenv("COMSPEC");
    platform::PrepareProcess();
    ASSERT_NE(platform::InterpreterPath(), "");
    EXPECT_STREQ(std::getenv("COMSPEC"), platform::InterpreterPath().c_str());
}

TEST(CreateEndToEnd, AnExecutedInterpreterGetsItsCommandLineRaw) {
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    WriteFile(dir / "a b.txt", "x");
    auto system = platform::CreateSystemPlatform();
    system->Execute(platform::InterpreterPath(), "/C del \"a b.txt\"");
    EXPECT_FALSE(Exists(dir / "a b.txt"));
}

// Without a display the console window cannot open: the run goes on without it, through the
// console program or without it, and still makes every folder.
TEST(CreateEndToEnd, ARunWhoseConsoleCannotOpenStillMakesTheFolders) {
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        unsetenv(variable);
    platform::PrepareProcess();
    const std::string console =
        platform::InterpreterPath().substr(0, platform::InterpreterPath().rfind('/') + 1) +
        "velmora-console";
    {
        TempDir dir;
        ScopedWorkingDir cwd(dir.path());
        LayFiles(dir.path(), TenTestFiles());
        auto system = platform::CreateSystemPlatform();
        core::CreateRun(*system, core::CreateSettings{});
        ExpectTenTestFolders(dir.path());
    }
    if (!platform::IsExecutableFile(console))
        GTEST_SKIP() << "the console window is not built";
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    LayFiles(dir.path(), TenTestFiles());
    auto system = platform::CreateSystemPlatform();
    system->WriteTextFile("creach.bat", core::BuildEachScript());
    system->WriteTextFile("cr.bat", core::BuildDriverScript(core::CreateSettings{}));
    system->Execute(console, "/C \"cr.bat\"  "); // the console program itself, with no display
    EXPECT_TRUE(IsDirectory(dir / "Test10"));
    EXPECT_EQ(ReadFile(dir / "Test10/test.out"), ReadFile(dir / "test.ou10"));
}
