// A whole Create run through the real POSIX platform and real velmora-cmd processes.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "core/create_run.h"
#include "platform/posix/interpreter_path.h"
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
