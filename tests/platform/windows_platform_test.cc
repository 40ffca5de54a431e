// The real Windows platform, in temporary folders; under wine here, with wine's cmd.exe.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <windows.h>

#include "core/create_run.h"
#include "core/sequence.h"
#include "platform/system.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"

using namespace testing_support;

namespace {

std::unique_ptr<platform::Platform> System() {
    return platform::CreateSystemPlatform();
}

} // namespace

namespace {

// Wine passes itself off as Windows; where it behaves otherwise, a test says so by name.
bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Writing a script of that name fails with the input/output error, whose text holds part.
void ExpectRefused(platform::Platform &system, const char *name, const std::string &part) {
    SCOPED_TRACE(name);
    try {
        system.WriteTextFile(name, {"@echo off"});
        ADD_FAILURE() << "no input/output error";
    } catch (const platform::IoError &error) {
        EXPECT_NE(std::string(error.what()).find(part), std::string::npos) << error.what();
    }
}

std::string Make(int from, int to, bool addZero) {
    return *core::MakeSequence(std::to_string(from), std::to_string(to), addZero);
}

} // namespace

// cmd.exe reads 8,191 characters of a line; a longer sequence is carried over several loops,
// so every test is made (a single line lost Test1858 of 1..3000). The test files lie in two
// folders of their own: wine looks a name that is not there up by reading the whole folder,
// which makes a run in one folder of 40,000 files take hours there, not seconds as on Windows.
TEST(WindowsPlatform, ASequencePastTheLineLimitMakesEveryTest) {
    const char *count = std::getenv("VELMORA_LONG_RUN");
    for (const bool addZero : {false, true}) {
        SCOPED_TRACE(addZero ? "Add zero" : "no zeros");
        TempDir dir;
        ScopedWorkingDir cwd(dir.path());
        core::CreateSettings settings;
        settings.TestSeq = Make(1, count ? std::atoi(count) : 3000, addZero);
        settings.TmpInp = "in\\test.in#";
        settings.TmpOut = "out\\test.ou#";
        const std::vector<std::string> items = SequenceItems(settings.TestSeq);
        std::filesystem::create_directory(dir / "in");
        std::filesystem::create_directory(dir / "out");
        for (const std::string &item : items) {
            WriteFile(dir / ("in/test.in" + item), "in " + item + "\n");
            WriteFile(dir / ("out/test.ou" + item), "out " + item + "\n");
        }
        auto system = System();
        core::CreateRun(*system, settings);
        ExpectTestFolders(dir.path(), items);
    }
}

// Quoted items with blanks past the limit stay whole: "a b1" is one item, which cmd.exe's
// md and copy take without its quotes.
TEST(WindowsPlatform, QuotedItemsPastTheLineLimitStayWhole) {
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    core::CreateSettings settings;
    settings.TmpInp = "in#";
    settings.TmpOut = "out#";
    settings.TestSeq.clear();
    std::vector<std::string> names;
    for (int i = 0; i < 1200; ++i) {
        const std::string name = "a b" + std::to_string(i);
        settings.TestSeq += (i ? " \"" : "\"") + name + "\"";
        names.push_back(name);
        WriteFile(dir / ("in" + name), "in");
    }
    ASSERT_GT(settings.TestSeq.size(), core::kMaxScriptLine);
    auto system = System();
    core::CreateRun(*system, settings);
    size_t whole = 0;
    for (const std::string &name : names)
        whole += IsDirectory(dir / ("Test" + name)) &&
                 ReadFile(dir / ("Test" + name + "/test.in")) == "in";
    EXPECT_EQ(whole, names.size());
}

// A planted link under a script's name is refused and what it leads to stays as it was.
// Wine shows no Unix link as a reparse point: there the opened file resolving to another
// name gives it away, and a dangling link is a name that cannot be made new.
TEST(WindowsPlatform, ScriptsAreNeverWrittenThroughLinksOrIntoReadOnlyFiles) {
    const char *links = std::getenv("VELMORA_LINK_DIR");
    TempDir dir;
    std::string folder = links ? links : dir.path();
    ScopedWorkingDir cwd(folder);
    if (!links) {
        // On Windows itself the test makes its own links, where the account may.
        WriteFile(folder + "/victim", "the user's file");
        if (!CreateSymbolicLinkW(L"cr.bat", L"victim",
                                 SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
            !CreateSymbolicLinkW(L"creach.bat", L"nowhere",
                                 SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
            GTEST_SKIP() << "this account may not make symbolic links";
    }
    auto system = System();
    ExpectRefused(*system, "cr.bat", "cr.bat is a symbolic link");
    ExpectRefused(*system, "creach.bat", "creach.bat is a symbolic link");
    EXPECT_EQ(ReadFile(folder + "/victim"), "the user's file");
    EXPECT_FALSE(Exists(folder + "/nowhere"));

    // A read-only script is refused with the system's words, for an administrator too
    // (wine running as root would write it).
    ScopedWorkingDir inTemp(dir.path());
    WriteFile(dir / "readonly.bat", "kept");
    ASSERT_TRUE(SetFileAttributesW(L"readonly.bat", FILE_ATTRIBUTE_READONLY));
    ExpectRefused(*system, "readonly.bat", "denied");
    EXPECT_EQ(ReadFile(dir / "readonly.bat"), "kept");
    SetFileAttributesW(L"readonly.bat", FILE_ATTRIBUTE_NORMAL);
}

// A hard link planted under a script's name, to a file outside the folder, is refused by
// the file's link count before a byte is written; the file keeps its bytes under its other
// name, and Create stops there.
TEST(WindowsPlatform, ScriptsAreNeverWrittenThroughAHardLink) {
    TempDir dir;
    std::filesystem::create_directory(dir / "work");
    WriteFile(dir / "notes.txt", "the user's notes");
    ScopedWorkingDir cwd(dir / "work");
    for (const char *name : {"cr.bat", "creach.bat"}) {
        SCOPED_TRACE(name);
        const std::wstring wide(name, name + std::strlen(name));
        ASSERT_TRUE(CreateHardLinkW(wide.c_str(), L"..\\notes.txt", nullptr));
        auto system = System();
        ExpectRefused(*system, name, std::string(name) + " has more than one name (a hard link)");
        try {
            core::CreateRun(*system, core::CreateSettings{});
            ADD_FAILURE() << "Create went on";
        } catch (const platform::IoError &error) {
            EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
        }
        EXPECT_EQ(ReadFile(dir / "notes.txt"), "the user's notes");
        EXPECT_TRUE(Exists(dir / ("work/" + std::string(name))));
        DeleteFileW(L"cr.bat");
        DeleteFileW(L"creach.bat");
    }
}

// The run's console reads and writes UTF-8: a script sees code page 65001 and what it prints
// shows as the characters it is. Velmora has no console of its own, so the run makes one and
// frees it again.
TEST(WindowsConsole, TheRunsConsoleIsUtf8AndGoesWithTheRun) {
    FreeConsole();
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    const std::string text =
        "caf\xc3\xa9 \xd1\x82\xd0\xb5\xd1\x81\xd1\x82 \xe4\xb8\xad\xe6\x96\x87";
    WriteFile(dir / "text.txt", text + "\r\n");
    auto system = System();
    system->WriteTextFile("cr.bat", {"@echo off", "chcp > cp.txt", "type text.txt"});
    system->Execute("cr.bat", "");
    ASSERT_NE(GetConsoleWindow(), nullptr);
    const HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(screen, &info));
    std::wstring shown(static_cast<size_t>(info.dwSize.X) * (info.dwCursorPosition.Y + 1), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen, shown.data(), static_cast<DWORD>(shown.size()), {0, 0},
                                &read);
    CloseHandle(screen);
    EXPECT_NE(shown.find(L"caf\u00e9 \u0442\u0435\u0441\u0442 \u4e2d\u6587"), std::wstring::npos);
    system->EndRun();
    EXPECT_EQ(GetConsoleWindow(), nullptr);
    EXPECT_NE(ReadFile(dir / "cp.txt").find("65001"), std::string::npos)
        << ReadFile(dir / "cp.txt");
}

// Names beyond ASCII reach cmd.exe as the bytes the fields hold. Wine 8's cmd.exe decodes a
// batch file in the OEM code page whatever the console's, so it makes Test\u251c\u00f11 of
// an index \u00e41; Windows reads the script in the console's UTF-8.
TEST(WindowsConsole, NamesBeyondAsciiMakeTheirFolders) {
    if (UnderWine())
        GTEST_SKIP() << "wine 8's cmd.exe reads batch files in the OEM code page, not the "
                        "console's (Windows reads them in the console's UTF-8)";
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    core::CreateSettings settings;
    settings.TestSeq = "\xc3\xa4"
                       "1,\xd1\x82\xd0\xb5\xd1\x81\xd1\x82,\xe4\xb8\xad";
    settings.TmpInp = "\xd1\x82\xd0\xb5\xd1\x81\xd1\x82.in#";
    settings.TmpOut = "test.ou#";
    const std::vector<std::string> items = SequenceItems(settings.TestSeq);
    for (const std::string &item : items) {
        WriteFile(dir / ("\xd1\x82\xd0\xb5\xd1\x81\xd1\x82.in" + item), "in " + item + "\n");
        WriteFile(dir / ("test.ou" + item), "out " + item + "\n");
    }
    auto system = System();
    core::CreateRun(*system, settings);
    ExpectTestFolders(dir.path(), items);
}
