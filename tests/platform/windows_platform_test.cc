// The real Windows platform, in temporary folders; under wine here, with wine's cmd.exe.
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <windows.h>

#include "core/create_run.h"
#include "platform/platform.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"

using namespace testing_support;

namespace {

std::unique_ptr<platform::Platform> System() {
    return platform::CreateSystemPlatform();
}

} // namespace

TEST(WindowsPlatform, WritesEachLineWithCrLfAndNothingElse) {
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    WriteFile(dir / "cr.bat", std::string(5000, 'x'));
    System()->WriteTextFile("cr.bat", {"@echo off", "", "t\xc3\xa4st %%i"});
    EXPECT_EQ(ReadFile(dir / "cr.bat"), "@echo off\r\n\r\nt\xc3\xa4st %%i\r\n");
    // The name is UTF-8 inside the program and reaches the file system as the same name.
    System()->WriteTextFile("\xc3\xa4.bat", {"x"});
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(u8"\u00e4.bat")));
}

TEST(WindowsPlatform, WriteFailuresCarryTheSystemText) {
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    std::filesystem::create_directory(dir / "folder.bat");
    struct Case {
        const char *name;
        DWORD error;
    } cases[] = {{"folder.bat", ERROR_ACCESS_DENIED}, {"missing\\cr.bat", ERROR_PATH_NOT_FOUND}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            System()->WriteTextFile(c.name, {"@echo off"});
            ADD_FAILURE() << "no input/output error";
        } catch (const platform::IoError &error) {
            const std::string text = error.what();
            EXPECT_FALSE(text.empty());
            EXPECT_NE(text.back(), '\n');
            EXPECT_NE(text.back(), '\r');
            EXPECT_EQ(text.find("Error "), std::string::npos) << text; // the system's own words
        }
    }
}

TEST(WindowsPlatform, EnvironmentNamesMatchWithoutCase) {
    SetEnvironmentVariableW(L"VelmoraMixed", L"v\u00e4lue");
    EXPECT_EQ(System()->Environment("VELMORAMIXED"), "v\xc3\xa4lue");
    EXPECT_EQ(System()->Environment("VELMORA_NOT_SET"), "");
    EXPECT_NE(System()->Environment("comspec"), "");
}

TEST(WindowsPlatform, AMissingProgramNeitherCrashesNorHangs) {
    const auto start = std::chrono::steady_clock::now();
    System()->Execute("C:\\no\\such\\program.exe", "x");
    System()->Execute("", "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST(WindowsPlatform, CreateRunMakesTenTestFoldersThroughCmd) {
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    LayFiles(dir.path(), TenTestFiles());
    auto system = System();
    core::CreateRun(*system, core::CreateSettings{});
    ExpectTenTestFolders(dir.path());
}

TEST(WindowsPlatform, AnUnwritableScriptStopsTheRunBeforeAnythingRuns) {
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    WriteFile(dir / "test.in01", "i");
    WriteFile(dir / "test.ou01", "o");
    std::filesystem::create_directory(dir / "creach.bat");
    auto system = System();
    EXPECT_THROW(core::CreateRun(*system, core::CreateSettings{}), platform::IoError);
    EXPECT_FALSE(Exists(dir / "cr.bat"));
    EXPECT_FALSE(Exists(dir / "Test01"));
}
