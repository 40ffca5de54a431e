// The Create command over a recording platform: the exact calls, their order and failures.
#include "core/create_run.h"

#include <gtest/gtest.h>

#include "tests/support/recording_platform.h"

using testing_support::RecordingPlatform;
using Lines = std::vector<std::string>;

TEST(ConfirmCreate, OnlyYesStartsARun) {
    const struct {
        platform::Answer answer;
        bool result;
    } cases[] = {{platform::Answer::Yes, true},
                 {platform::Answer::No, false},
                 {platform::Answer::Cancel, false}};
    for (const auto &c : cases) {
        RecordingPlatform system;
        system.answer = c.answer;
        EXPECT_EQ(core::ConfirmCreate(system), c.result);
        EXPECT_EQ(system.calls, Lines{"question Do Create?"});
    }
}

TEST(CreateRun, WritesRunsAndDeletesInOrder) {
    RecordingPlatform system;
    system.environment["COMSPEC"] = "/opt/velmora/velmora-cmd";
    core::CreateRun(system, core::CreateSettings{});
    const Lines expected = {
        "write creach.bat",
        "write cr.bat",
        "execute \"cr.bat\"  ",
        "environment COMSPEC",
        "execute \"/opt/velmora/velmora-cmd\"  /C del cr.bat",
        "sleep 111",
        "environment COMSPEC",
        "execute \"/opt/velmora/velmora-cmd\"  /C del creach.bat",
        "sleep 111",
        "end run",
    };
    EXPECT_EQ(system.calls, expected);
    EXPECT_EQ(system.files["creach.bat"], core::BuildEachScript());
    EXPECT_EQ(system.files["cr.bat"], core::BuildDriverScript(core::CreateSettings{}));
}

TEST(CreateRun, LongInterpreterPathAndQuotedPathGoOutWhole) {
    const std::string longPath = "/" + std::string(300, 'p') + "/velmora-cmd";
    const struct {
        std::string comspec, firstDelete;
    } cases[] = {
        {longPath, "execute \"" + longPath + "\"  /C del cr.bat"},
        {"\"C:\\x y\\cmd.exe\"", "execute \"C:\\x y\\cmd.exe\"  /C del cr.bat"},
    };
    for (const auto &c : cases) {
        RecordingPlatform system;
        system.environment["COMSPEC"] = c.comspec;
        core::CreateRun(system, core::CreateSettings{});
        ASSERT_GE(system.calls.size(), 5u);
        EXPECT_EQ(system.calls[4], c.firstDelete);
    }
}

TEST(CreateRun, WithoutComspecNothingIsDeletedButBothPausesHappen) {
    RecordingPlatform system;
    core::CreateRun(system, core::CreateSettings{});
    const Lines expected = {"write creach.bat",
                            "write cr.bat",
                            "execute \"cr.bat\"  ",
                            "environment COMSPEC",
                            "sleep 111",
                            "environment COMSPEC",
                            "sleep 111",
                            "end run"};
    EXPECT_EQ(system.calls, expected);
}

TEST(CreateRun, AWriteFailureStopsTheRunWithNothingRunOrDeleted) {
    const struct {
        const char *failing;
        Lines calls;
    } cases[] = {
        // The hold on what was written ends with the failed run.
        {"creach.bat", {"write creach.bat", "end run"}},
        {"cr.bat", {"write creach.bat", "write cr.bat", "end run"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.failing);
        RecordingPlatform system;
        system.environment["COMSPEC"] = "/bin/velmora-cmd";
        system.failWrite = c.failing;
        try {
            core::CreateRun(system, core::CreateSettings{});
            ADD_FAILURE() << "no input/output error";
        } catch (const platform::IoError &error) {
            EXPECT_STREQ(error.what(), "Permission denied");
        }
        EXPECT_EQ(system.calls, c.calls);
    }
}

TEST(CreateRun, UsesTheSettingsItIsGiven) {
    RecordingPlatform system;
    core::CreateSettings settings;
    settings.TestSeq = "7";
    settings.TmpInp = "a#";
    core::CreateRun(system, settings);
    ASSERT_EQ(system.files["cr.bat"].size(), 3u);
    EXPECT_EQ(system.files["cr.bat"][2],
              "for %%i in (7) do call creach %%i a%%i test.in test.ou%%i test.out");
}
