// The Create command over a recording platform: the exact calls, their order and failures.
#include "core/create_run.h"
#include "core/text.h"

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
        "report",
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
        ASSERT_GE(system.calls.size(), 6u);
        EXPECT_EQ(system.calls[5], c.firstDelete);
    }
}

TEST(CreateRun, WithoutComspecNothingIsDeletedButBothPausesHappen) {
    RecordingPlatform system;
    core::CreateRun(system, core::CreateSettings{});
    const Lines expected = {"write creach.bat",
                            "write cr.bat",
                            "execute \"cr.bat\"  ",
                            "report",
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
            // The error names the script, as the system's own words do not.
            EXPECT_EQ(error.what(),
                      std::string(c.failing) + " cannot be written: Permission denied");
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

namespace {

platform::FileState File(std::uint64_t size, std::int64_t modified) {
    return {platform::FileState::Kind::File, size, modified};
}

constexpr platform::FileState kFolder{platform::FileState::Kind::Folder, 0, 0};

// A disk on which the tests of items are complete: sources, folders and matching copies.
void LayComplete(RecordingPlatform &system, std::initializer_list<std::string> items) {
    for (const std::string &item : items) {
        system.disk["test.in" + item] = File(10, 100);
        system.disk["test.ou" + item] = File(20, 200);
        system.disk["Test" + item] = kFolder;
        system.disk["Test" + item + "\\test.in"] = File(10, 100);
        system.disk["Test" + item + "\\test.out"] = File(20, 200);
    }
}

} // namespace

// The outcome reaches the console before the deletes; its words name the incomplete tests
// in the list's order, the first twenty, and count the rest.
TEST(CreateRun, TheOutcomeNamesTheIncompleteTestsAndCountsTheRest) {
    RecordingPlatform system;
    core::CreateSettings settings;
    LayComplete(system, {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10"});
    system.disk.erase("test.in03");
    system.disk.erase("test.ou07");
    for (const char *name : {"Test09", "Test09\\test.in", "Test09\\test.out"})
        system.disk.erase(name);
    system.disk["Test10\\test.out"] = File(20, 199); // left from an earlier run
    const core::RunReport report = core::CreateRun(system, settings);
    EXPECT_FALSE(report.StoppedEarly());
    EXPECT_EQ(system.outcome,
              Lines{"6 of 10 tests are complete. Incomplete: Test03 (test.in03 not found), "
                    "Test07 (test.ou07 not found), Test09 (no folder), Test10 (test.out "
                    "differs from its source)."});
    EXPECT_TRUE(system.outcomeIncomplete);

    RecordingPlatform many;
    settings.TestSeq.clear();
    for (int i = 1; i <= 25; ++i)
        settings.TestSeq += (i > 1 ? " " : "") + std::to_string(i);
    LayComplete(many, {"1"});
    many.disk.erase("Test1\\test.in");
    core::CreateRun(many, settings);
    ASSERT_EQ(many.outcome.size(), 1u);
    EXPECT_TRUE(many.outcome[0].starts_with(
        "0 of 25 tests are complete. Incomplete: Test1 (test.in missing), Test2 (test.in2 and "
        "test.ou2 not found),"))
        << many.outcome[0];
    EXPECT_TRUE(
        many.outcome[0].ends_with("Test20 (test.in20 and test.ou20 not found), and 5 more."))
        << many.outcome[0];
}

// A test of a name too long to read is named by its start, its end and its length, cut between
// characters: the outcome of one item of millions of characters stays a line.
TEST(CreateRun, TheOutcomeShortensANameTooLongToRead) {
    RecordingPlatform system;
    core::CreateSettings settings;
    const std::string item = "a" + [] {
        std::string umlauts;
        for (int i = 0; i < 600; ++i)
            umlauts += "\xc3\xa4"; // ä
        return umlauts;
    }();
    settings.TestSeq = item;
    core::CreateRun(system, settings);
    std::string head, tail;
    for (int i = 0; i < 27; ++i)
        head += "\xc3\xa4";
    for (int i = 0; i < 10; ++i)
        tail += "\xc3\xa4";
    // "Testa" and 27 umlauts are 59 bytes: the 60th would cut the next one in two.
    EXPECT_EQ(system.outcome,
              Lines{"0 of 1 test is complete. Incomplete: Testa" + head + "..." + tail +
                    " (605 characters) (test.ina" + head.substr(0, 52) + "..." + tail +
                    " (608 characters) and test.oua" + head.substr(0, 52) + "..." + tail +
                    " (608 characters) not found)."});
    EXPECT_EQ(core::Abbreviated(std::string(100, 'x')), std::string(100, 'x'));
}

// A run that ended early says so first, and the window's warning carries the count.
TEST(CreateRun, ARunThatEndedEarlySaysHowAndCounts) {
    const struct {
        platform::RunEnd end;
        const char *line;
    } cases[] = {
        {platform::RunEnd::ConsoleClosed,
         "The run was stopped before its end: its console was closed."},
        {platform::RunEnd::Interrupted, "The run was stopped before its end by Ctrl+C."},
        {platform::RunEnd::Stopped,
         "The run was stopped before its end: the interpreter was ended."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        RecordingPlatform system;
        system.runEnd = c.end;
        LayComplete(system, {"01", "02"});
        const core::RunReport report = core::CreateRun(system, core::CreateSettings{});
        EXPECT_TRUE(report.StoppedEarly());
        ASSERT_EQ(system.outcome.size(), 2u);
        EXPECT_EQ(system.outcome[0], c.line);
        EXPECT_TRUE(
            system.outcome[1].starts_with("2 of 10 tests are complete. Incomplete: Test03"));
        EXPECT_EQ(core::StoppedEarlyText(report.outcome),
                  "The run was stopped before its end: 2 of 10 tests are complete.");
    }
    core::Outcome large;
    large.tests = 100000;
    large.complete = 98999;
    EXPECT_EQ(core::StoppedEarlyText(large),
              "The run was stopped before its end: 98,999 of 100,000 tests are complete.");
}

// Items the loop would expand as patterns or whose names the interpreter rewrites are counted
// apart, never guessed, and keep the console; a caret the loop uses up is no such character;
// a list that is more than a list is not checked at all.
TEST(CreateRun, PatternsAndRewrittenNamesAreNotChecked) {
    RecordingPlatform system;
    core::CreateSettings settings;
    settings.TestSeq = "01 0* \"02\" 0^3 %x% 0? 0^^4";
    LayComplete(system, {"01", "03"});
    core::CreateRun(system, settings);
    EXPECT_EQ(system.outcome,
              (Lines{"2 of 7 tests are complete.",
                     "5 tests were not checked: their names hold a pattern or characters the "
                     "interpreter rewrites."}));
    EXPECT_TRUE(system.outcomeIncomplete);

    // Names that all hold a blank: nothing could be checked, and nothing is counted.
    RecordingPlatform blanks;
    settings.TestSeq = "01,02";
    settings.TmpInp = "test in#";
    core::CreateRun(blanks, settings);
    EXPECT_EQ(blanks.outcome, Lines{"2 tests were not checked: their names hold a pattern or "
                                    "characters the interpreter rewrites."});
    EXPECT_TRUE(blanks.outcomeIncomplete);

    RecordingPlatform operators;
    settings.TestSeq = "01&02";
    core::CreateRun(operators, settings);
    EXPECT_EQ(operators.outcome,
              Lines{"The tests were not checked: the test list is more than a list of names."});
}

// Each folder is one test, however many items name it: a repeated item counts once and is
// said; two items of other case that find other files share a folder, and neither is whole;
// a link in a copy's place is no copy; the loop's own reading of the list is counted.
TEST(CreateRun, EachFolderCountsOnceAndOnlyRealCopiesAreComplete) {
    const struct {
        const char *list;
        std::vector<std::string> laid;  // complete tests on the disk
        std::vector<std::string> extra; // sources of these names besides
        std::vector<std::string> links; // names on the disk that are links
        Lines outcome;
    } cases[] = {
        {"01,02,03,03",
         {"01", "02", "03"},
         {},
         {},
         {"3 of 3 tests are complete.",
          "1 item of the list named a folder again (Test03): a folder holds the copies of the "
          "last item that named it, and counts once."}},
        {"01 01 01 02",
         {"01", "02"},
         {},
         {},
         {"2 of 2 tests are complete.",
          "2 items of the list named a folder again (Test01, ...): a folder holds the copies of "
          "the last item that named it, and counts once."}},
        // The system finds test.inA as test.ina: the same test, named twice.
        {"a,A",
         {"a"},
         {},
         {},
         {"1 of 1 test is complete.",
          "1 item of the list named a folder again (TestA): a folder holds the copies of the "
          "last item that named it, and counts once."}},
        // Files of both cases: two tests in one folder, which holds only one's copies.
        {"a,A",
         {"a"},
         {"A"},
         {},
         {"0 of 1 test is complete. Incomplete: Testa (one folder for TestA too, whose files are "
          "others).",
          "1 item of the list named a folder again (TestA): a folder holds the copies of the "
          "last item that named it, and counts once."}},
        {"01,02",
         {"01", "02"},
         {},
         {"Test02\\test.in"},
         {"1 of 2 tests are complete. Incomplete: Test02 (test.in is a link, not a copy)."}},
        {"01^,02", {"01", "02"}, {}, {}, {"2 of 2 tests are complete."}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list);
        RecordingPlatform system;
        for (const std::string &item : c.laid)
            LayComplete(system, {item});
        for (const std::string &item : c.extra) {
            system.disk["test.in" + item] = File(11, 101);
            system.disk["test.ou" + item] = File(21, 201);
        }
        system.links.insert(c.links.begin(), c.links.end());
        core::CreateSettings settings;
        settings.TestSeq = c.list;
        const core::RunReport report = core::CreateRun(system, settings);
        EXPECT_EQ(system.outcome, c.outcome);
        EXPECT_EQ(system.outcomeIncomplete, report.outcome.incomplete > 0);
    }
}

// Where the interpreter's COPY writes through links, a link at a copy's target in a Test folder
// that is there is taken away before the run; where COPY replaces it, nothing is looked at.
TEST(CreateRun, ALinkAtATargetIsTakenAwayBeforeARunThatWouldWriteThroughIt) {
    for (const bool replaces : {false, true}) {
        SCOPED_TRACE(replaces ? "COPY replaces links" : "COPY writes through links");
        RecordingPlatform system;
        system.copyReplacesLinks = replaces;
        LayComplete(system, {"01", "02"});
        system.links.insert("Test02\\test.out");
        core::CreateRun(system, core::CreateSettings{});
        const Lines expected =
            replaces ? Lines{"write creach.bat", "write cr.bat", "execute \"cr.bat\"  "}
                     : Lines{"write creach.bat", "write cr.bat", "take away Test02\\test.out",
                             "execute \"cr.bat\"  "};
        ASSERT_GE(system.calls.size(), expected.size());
        EXPECT_EQ(Lines(system.calls.begin(), system.calls.begin() + expected.size()), expected);
    }
}

// The outcome reads the working folder once, not a name at a time; a test's folder is read
// only when a copy is not there by its own name, for a name of other case.
TEST(CreateRun, TheOutcomeReadsTheWorkingFolderOnce) {
    RecordingPlatform system;
    LayComplete(system, {"01", "02", "03"});
    system.disk.erase("Test02\\test.in");
    core::CreateRun(system, core::CreateSettings{});
    EXPECT_EQ(system.foldersRead, (Lines{"", "Test02"}));
}
