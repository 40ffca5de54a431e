// What the running system's platform does on every system, in one suite: real files in
// temporary folders and real processes; the rows say what differs by system. Under wine here
// for Windows, with wine's cmd.exe.
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#ifdef _WIN32
#include <windows.h>
#endif

#include "core/create_run.h"
#include "core/name_form.h"
#include "core/sequence.h"
#include "platform/system.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"

using namespace testing_support;

namespace {

std::unique_ptr<platform::Platform> System() {
    return platform::CreateSystemPlatform();
}

// The system's own words for an error code, as a user reads them (no line break at the end).
std::string SystemText(int code) {
#ifdef _WIN32
    wchar_t *buffer = nullptr;
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::wstring text = buffer ? buffer : L"";
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, narrow.data(), size, nullptr, nullptr);
    narrow.pop_back();
    return narrow;
#else
    return std::strerror(code);
#endif
}

// The input/output error's text for writing a script of that name, or "(none)".
std::string WriteError(platform::Platform &system, const std::string &name) {
    try {
        system.WriteTextFile(name, {"@echo off"});
    } catch (const platform::IoError &error) {
        return error.what();
    }
    return "(none)";
}

} // namespace

TEST(PlatformContract, WritesEachLineWithCrLfAndNothingElse) {
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    WriteFile(dir / "cr.bat", std::string(5000, 'x')); // an existing file is truncated
    System()->WriteTextFile("cr.bat", {"@echo off", "", "t\xc3\xa4st %%i"});
    EXPECT_EQ(ReadFile(dir / "cr.bat"), "@echo off\r\n\r\nt\xc3\xa4st %%i\r\n");
    System()->WriteTextFile("empty.bat", {});
    EXPECT_TRUE(Exists(dir / "empty.bat"));
    EXPECT_EQ(ReadFile(dir / "empty.bat"), "");
    // The name is UTF-8 inside the program and reaches the file system as the same name.
    System()->WriteTextFile("\xc3\xa4.bat", {"x"});
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(u8"\u00e4.bat")));
}

TEST(PlatformContract, WriteFailuresCarryTheSystemsOwnWords) {
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    std::filesystem::create_directory(dir / "folder.bat");
    WriteFile(dir / "plain", "");
    struct Case {
        const char *name;
        int error; // the system's code for the cause
    } cases[] = {
#ifdef _WIN32
        {"folder.bat", ERROR_ACCESS_DENIED},
        {"missing\\cr.bat", ERROR_PATH_NOT_FOUND},
#else
        {"folder.bat", EISDIR},
        {"plain/cr.bat", ENOTDIR},
        {"missing/cr.bat", ENOENT},
#endif
    };
    auto system = System();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WriteError(*system, c.name), SystemText(c.error));
    }
    EXPECT_TRUE(IsDirectory(dir / "folder.bat"));
    EXPECT_EQ(ReadFile(dir / "plain"), "");
}

TEST(PlatformContract, EnvironmentNamesMatchWithoutCase) {
#ifdef _WIN32
    SetEnvironmentVariableW(L"VelmoraT_Only", L"v\u00e4lue");
#else
    setenv("VelmoraT_Only", "v\xc3\xa4lue", 1);
    // Only POSIX can hold two names that differ in case: the exact one wins.
    setenv("VELMORA_T_MIXED", "upper", 1);
    setenv("velmora_t_mixed", "lower", 1);
    EXPECT_EQ(System()->Environment("VELMORA_T_MIXED"), "upper");
    EXPECT_EQ(System()->Environment("velmora_t_mixed"), "lower");
#endif
    EXPECT_EQ(System()->Environment("VELMORAT_ONLY"), "v\xc3\xa4lue");
    EXPECT_EQ(System()->Environment("VELMORA_T_NOT_SET"), "");
    platform::PrepareProcess();
    EXPECT_NE(System()->Environment("comspec"), ""); // every process has its interpreter
}

TEST(PlatformContract, AMissingProgramNeitherCrashesNorHangs) {
#ifdef _WIN32
    const char *missing = "C:\\no\\such\\program.exe";
#else
    const char *missing = "/no/such/program";
#endif
    const auto start = std::chrono::steady_clock::now();
    auto system = System();
    system->Execute(missing, "x");
    system->Execute("", "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST(PlatformContract, SleepPausesAtLeastThatLongAndTheDefaultQuestionAnswersNo) {
    const auto start = std::chrono::steady_clock::now();
    System()->Sleep(111);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(111));
    EXPECT_EQ(System()->Question("Do Create?", ""), platform::Answer::No);
    auto asked =
        platform::CreateSystemPlatform([](const std::string &text, const std::string &explanation) {
            return text == "Do Create?" && explanation == "why" ? platform::Answer::Yes
                                                                : platform::Answer::No;
        });
    EXPECT_EQ(asked->Question("Do Create?", "why"), platform::Answer::Yes);
}

// A script one platform holds is refused to another, before anything is written, until the
// run that holds it ends.
TEST(PlatformContract, AScriptHeldByAnotherRunIsRefusedUntilItEnds) {
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    auto first = System();
    first->WriteTextFile("cr.bat", {"first"});
    auto second = System();
    EXPECT_EQ(WriteError(*second, "cr.bat").rfind(platform::kAnotherRunText, 0), 0u);
    EXPECT_EQ(ReadFile(dir / "cr.bat"), "first\r\n");
    first->EndRun();
    second->WriteTextFile("cr.bat", {"second"});
    EXPECT_EQ(ReadFile(dir / "cr.bat"), "second\r\n");
}

TEST(PlatformContract, CreateMakesTenTestFoldersThroughTheInterpreter) {
    platform::PrepareProcess();
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    LayFiles(dir.path(), TenTestFiles());
    WriteFile(dir / "creach.bat", "@echo stale script\r\n"); // overwritten, then deleted
    auto system = System();
    core::CreateRun(*system, core::CreateSettings{});
    ExpectTenTestFolders(dir.path());
}

// What a run made is read back from the disk after the real scripts ran: each item form of
// the list, each reason a test can be incomplete, and the items that are not checked.
TEST(PlatformContract, TheOutcomeIsCheckedOnTheDiskAfterTheRealScripts) {
    platform::PrepareProcess();
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    struct Row {
        const char *item;                         // as the list holds it
        std::map<std::string, std::string> files; // laid before the run
        const char *reason;                       // "" complete, nullptr not checked
    } rows[] = {
        {"1", {{"test.in1", "i1"}, {"test.ou1", "o1"}}, ""},
        {"01", {{"test.in01", "i01"}, {"test.ou01", "o01"}}, ""},
        {"\"02\"", {{"test.in02", "i02"}, {"test.ou02", "o02"}}, nullptr},
        {"0*", {}, nullptr},
        {"%x%", {}, nullptr},
        {"0^^7", {}, nullptr},
        // The loop uses the caret up: the test is 08.
        {"0^8", {{"test.in08", "i08"}, {"test.ou08", "o08"}}, ""},
        {"09", {}, "test.in09 and test.ou09 not found"},
        {"03", {{"test.ou03", "o03"}}, "test.in03 not found"},
        // A stale copy from an earlier run whose source is gone now.
        {"04",
         {{"test.ou04", "o04"}, {"Test04/test.in", "old"}, {"Test04/test.out", "old"}},
         "test.in04 not found"},
        // A file in the folder's place: MD cannot make it.
        {"05", {{"test.in05", "i05"}, {"test.ou05", "o05"}, {"Test05", "a file"}}, "no folder"},
        // A folder in the copy's place: COPY puts the file into it.
        {"06",
         {{"test.in06", "i06"}, {"test.ou06", "o06"}, {"Test06/test.in/", ""}},
         "test.in missing"},
#ifndef _WIN32
        // A read-only copy from an earlier run that this run's COPY cannot replace. (Wine
        // run by root, as here, writes a read-only file, which Windows refuses.)
        {"07",
         {{"test.in07", "i07"}, {"test.ou07", "o07"}, {"Test07/test.in", "old"}},
         "test.in differs from its source"},
#endif
    };
    core::CreateSettings settings;
    settings.TestSeq.clear();
    for (const Row &row : rows) {
        settings.TestSeq += std::string(settings.TestSeq.empty() ? "" : " ") + row.item;
        LayFiles(dir.path(), row.files);
    }
#ifndef _WIN32
    // The earlier run's copy is older than its source: the check compares sizes and times, and
    // two files written one after the other can share a time to the file system's tick.
    const std::filesystem::path stale = dir / "Test07/test.in";
    std::filesystem::last_write_time(stale, std::filesystem::last_write_time(stale) -
                                                std::chrono::hours(1));
    std::filesystem::permissions(stale, std::filesystem::perms::owner_read);
#endif
    auto system = System();
    const core::RunReport report = core::CreateRun(*system, settings);
    EXPECT_FALSE(report.StoppedEarly());
    const core::Outcome &outcome = report.outcome;
    EXPECT_TRUE(outcome.checked);
    EXPECT_EQ(outcome.tests, std::size(rows));
    std::vector<std::string> expected;
    size_t complete = 0, notChecked = 0;
    for (const Row &row : rows) {
        if (!row.reason)
            ++notChecked;
        else if (!*row.reason)
            ++complete;
        else
            expected.push_back("Test" + std::string(row.item) + " (" + row.reason + ")");
    }
    std::vector<std::string> listed;
    for (const core::IncompleteTest &test : outcome.listed)
        listed.push_back(test.folder + " (" + test.reason + ")");
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(outcome.complete, complete);
    EXPECT_EQ(outcome.notChecked, notChecked);
    EXPECT_EQ(outcome.incomplete, expected.size());
}

#ifndef _WIN32
// A copy's place that leads to the test's own source, by a symbolic or a hard link, cannot be
// copied onto: it stays a link, and the test is not complete.
TEST(PlatformContract, ALinkToTheTestsOwnSourceIsNoCopy) {
    platform::PrepareProcess();
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    LayFiles(dir.path(), {{"test.in01", "i01"},
                          {"test.ou01", "o01"},
                          {"test.in02", "i02"},
                          {"test.ou02", "o02"},
                          {"Test01/test.out", ""},
                          {"Test02/test.out", ""}});
    std::filesystem::create_symlink("../test.in01", dir / "Test01/test.in");
    std::filesystem::create_hard_link(dir / "test.in02", dir / "Test02/test.in");
    core::CreateSettings settings;
    settings.TestSeq = "01,02";
    auto system = System();
    const core::RunReport report = core::CreateRun(*system, settings);
    std::vector<std::string> listed;
    for (const core::IncompleteTest &test : report.outcome.listed)
        listed.push_back(test.folder + " (" + test.reason + ")");
    EXPECT_EQ(listed, (std::vector<std::string>{"Test01 (test.in is a link, not a copy)",
                                                "Test02 (test.in is a link, not a copy)"}));
    EXPECT_EQ(ReadFile(dir / "test.in01"), "i01");
    EXPECT_EQ(ReadFile(dir / "test.in02"), "i02");
}
#endif

// A folder of names an archive may hold, the hostile ones among them: every index Fill from
// Folder takes is read back by the run as exactly itself, so the run makes exactly its Test
// folder with its two copies, and nothing else changes, inside the working folder or outside.
TEST(PlatformContract, EveryIndexFillTakesIsReadByTheRunAsItself) {
    platform::PrepareProcess();
    TempDir dir;
    const std::string work = dir / "work";
    std::filesystem::create_directory(Utf8Path(work));
    ScopedWorkingDir cwd(work);
    std::vector<std::string> pieces = {"0", "1", "2", "3", "7", "9", "a", "b", "c", "B", "C", "D",
                                       "-", "_", ".", "~", "#", "@", "$", "'", "{", "}", "[", "]",
                                       " ", ",", ";", "=", "&", "(", ")", "^", "%", "!", "+"};
#ifndef _WIN32
    // Every byte but '/' and NUL may stand in a name here.
    for (const char *more :
         {"\\", "\"", "*", "?", ":", "<", ">", "|", "\n", "\t", "\xff", "\xc3\xa4", "\xd1\x82"})
        pieces.push_back(more);
#endif
    // (Not beyond ASCII under wine: wine's cmd.exe reads batch files in the OEM code page,
    // where Windows' reads them in the console's UTF-8.)
    std::vector<std::string> names = GeneratedNames(7, 800, pieces);
    names.push_back("0) do copy nul test.ou01 & rem (");
    names.push_back("01");
    std::set<std::string> laid;
    for (const std::string &name : names) {
#ifdef _WIN32
        // Windows drops the dots and blanks that end a name, and one name in another case is
        // the same file.
        std::string folded = name;
        for (char &c : folded)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (name.back() == '.' || name.back() == ' ' || !laid.insert(folded).second)
            continue;
#endif
        WriteFile(work + "/test.in" + name, "i:" + name);
        WriteFile(work + "/test.ou" + name, "o:" + name);
    }
    const std::map<std::string, std::string> before = Tree(work);
    auto system = System();
    core::CreateSettings settings;
    const core::FolderFill fill = core::FillFromFolder(*system, settings);
    ASSERT_TRUE(fill.list);
    EXPECT_NE(fill.note, "");
    settings.TestSeq = *fill.list;
    const std::vector<std::string> indices = SequenceItems(settings.TestSeq);
    ASSERT_GT(indices.size(), 40u);
    const core::RunReport report = core::CreateRun(*system, settings);
    EXPECT_EQ(report.outcome.complete, indices.size());
    std::map<std::string, std::string> expected = before;
    for (const std::string &index : indices) {
        expected["Test" + index] = "<folder>";
        expected["Test" + index + "/test.in"] = "i:" + index;
        expected["Test" + index + "/test.out"] = "o:" + index;
    }
    const std::map<std::string, std::string> after = Tree(work);
    for (const auto &[name, content] : expected)
        EXPECT_EQ(after.count(name) ? after.at(name) : "(none)", content) << name;
    for (const auto &[name, content] : after)
        EXPECT_TRUE(expected.count(name)) << name << " was made";
    EXPECT_EQ(Tree(dir.path()).size(), after.size() + 1) << "a name outside the working folder";
}

TEST(PlatformContract, AnUnwritableScriptStopsTheRunBeforeAnythingRuns) {
    platform::PrepareProcess();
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

// While one Create runs, a second in the same folder is refused with the error before it
// writes anything, and the first still makes every folder (the second's clean-up once
// deleted creach.bat under the first, which lost most of its tests).
TEST(PlatformContract, ASecondCreateInTheSameFolderIsRefused) {
#ifdef _WIN32
    const int last = 600; // wine's cmd.exe is slow to make folders
#else
    const int last = 3000;
#endif
    platform::PrepareProcess();
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    core::CreateSettings first;
    first.TestSeq = *core::MakeSequence("1", std::to_string(last), true);
    const std::vector<std::string> items = SequenceItems(first.TestSeq);
    LayTestFiles(dir.path(), items);
    std::thread runA([&] {
        auto system = System();
        core::CreateRun(*system, first);
    });
    const std::string hundredth = "Test" + items[99];
    if (!WaitUntil([&] { return IsDirectory(dir / hundredth); })) {
        runA.join();
        FAIL() << "the first Create never made " << hundredth;
    }
    const std::string driver = ReadFile(dir / "cr.bat");
    core::CreateSettings second;
    second.TestSeq = "1,2,3";
    auto system = System();
    try {
        core::CreateRun(*system, second);
        ADD_FAILURE() << "the second Create ran";
    } catch (const platform::IoError &error) {
        EXPECT_EQ(std::string(error.what()).rfind(platform::kAnotherRunText, 0), 0u)
            << error.what();
    }
    EXPECT_EQ(ReadFile(dir / "cr.bat"), driver);
    runA.join();
    ExpectTestFolders(dir.path(), items);
    EXPECT_FALSE(IsDirectory(dir / "Test1"));
}
