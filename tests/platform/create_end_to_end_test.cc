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

TEST(CreateEndToEnd, DefaultSettingsMakeTenTestFoldersAndLeaveNoScript) {
    unsetenv("COMSPEC");
    platform::PrepareProcess();
    ASSERT_NE(platform::InterpreterPath(), "");
    ASSERT_STREQ(std::getenv("COMSPEC"), platform::InterpreterPath().c_str());

    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    LayFiles(dir.path(), TenTestFiles());
    WriteFile(dir / "creach.bat", "@echo stale script\r\n"); // overwritten, then deleted
    auto system = platform::CreateSystemPlatform();
    core::CreateRun(*system, core::CreateSettings{});
    ExpectTenTestFolders(dir.path());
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

// Two Creates in one folder: the second is refused with the error before it writes anything,
// and the first still makes every folder (the second's clean-up once deleted creach.bat
// under the first, which lost most of its tests).
TEST(CreateEndToEnd, ASecondCreateInTheSameFolderIsRefused) {
    platform::PrepareProcess();
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    core::CreateSettings first;
    first.TestSeq = *core::MakeSequence("1", "3000", true);
    const std::vector<std::string> items = SequenceItems(first.TestSeq);
    LayTestFiles(dir.path(), items);
    std::thread runA([&] {
        auto system = platform::CreateSystemPlatform();
        core::CreateRun(*system, first);
    });
    while (!IsDirectory(dir / "Test0100"))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string driver = ReadFile(dir / "cr.bat");
    core::CreateSettings second;
    second.TestSeq = "1,2,3";
    auto system = platform::CreateSystemPlatform();
    try {
        core::CreateRun(*system, second);
        ADD_FAILURE() << "the second Create ran";
    } catch (const platform::IoError &error) {
        EXPECT_STREQ(error.what(), platform::kAnotherRunText);
    }
    EXPECT_EQ(ReadFile(dir / "cr.bat"), driver);
    runA.join();
    ExpectTestFolders(dir.path(), items);
    EXPECT_FALSE(Exists(dir / "Test1"));
}
