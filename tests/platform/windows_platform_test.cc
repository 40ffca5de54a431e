// The real Windows platform, in temporary folders; under wine here, with wine's cmd.exe.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <windows.h>

#include <tlhelp32.h> // after windows.h, whose types it uses

#include "core/create_run.h"
#include "core/preview.h"
#include "core/sequence.h"
#include "platform/system.h"
#include "platform/windows/wide.h"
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
// so every test is made (one line of 1..3000 would lose the tests past its 8,191st character;
// 1..2000 passes the limit with zeros and without). The test files lie in two folders of their own:
// wine looks a name that is not there up by reading the whole folder, which makes a run in one
// folder of 40,000 files take hours there, not seconds as on Windows. Under wine the suite's
// wrapper lays the test files out beforehand (VELMORA_LONG_FILES).
TEST(WindowsPlatform, ASequencePastTheLineLimitMakesEveryTest) {
    const char *count = std::getenv("VELMORA_LONG_RUN");
    const char *laid = std::getenv("VELMORA_LONG_FILES");
    for (const bool addZero : {false, true}) {
        SCOPED_TRACE(addZero ? "Add zero" : "no zeros");
        TempDir dir;
        ScopedWorkingDir cwd(dir.path());
        core::CreateSettings settings;
        settings.TestSeq = Make(1, count ? std::atoi(count) : 2000, addZero);
        const std::string files = laid ? std::string(laid) + "\\" : std::string();
        settings.TmpInp = files + "in\\test.in#";
        settings.TmpOut = files + "out\\test.ou#";
        const std::vector<std::string> items = SequenceItems(settings.TestSeq);
        if (!laid) {
            std::filesystem::create_directory(dir / "in");
            std::filesystem::create_directory(dir / "out");
            for (const std::string &item : items) {
                WriteFile(dir / ("in/test.in" + item), "in " + item + "\n");
                WriteFile(dir / ("out/test.ou" + item), "out " + item + "\n");
            }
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

// A link at a copy's target is taken away before the run, the name only: cmd.exe's COPY would
// write through it into the file it leads to, outside the folder, and the outcome would call
// the test complete. The copy is then a file of its own, and the file outside keeps its bytes.
TEST(WindowsPlatform, ALinkAtACopysTargetIsTakenAwayBeforeTheRun) {
    TempDir dir;
    std::filesystem::create_directory(dir / "work");
    WriteFile(dir / "notes.txt", "the user's notes");
    ScopedWorkingDir cwd(dir / "work");
    LayFiles(dir / "work", TenTestFiles());
    std::filesystem::create_directory(dir / "work/Test01");
    ASSERT_TRUE(CreateHardLinkW(L"Test01\\test.in", L"..\\notes.txt", nullptr));
    auto system = System();
    const core::RunReport report = core::CreateRun(*system, core::CreateSettings{});
    EXPECT_EQ(ReadFile(dir / "notes.txt"), "the user's notes");
    EXPECT_EQ(ReadFile(dir / "work/Test01/test.in"), ReadFile(dir / "work/test.in01"));
    EXPECT_EQ(report.outcome.complete, 10u);
    system->EndRun();
}

// A Unix link at a copy's place shows under wine as the file it leads to, and wine's delete of
// it removes that file, outside the folder: the Create is refused before the run, naming the
// links, and nothing is deleted, whether the test's source is there or not; a link that leads
// nowhere is refused too, since a copy to it would make the file it names. (Windows shows every
// link as a reparse point, whose delete takes the link alone.)
TEST(WindowsPlatform, AUnixLinkAtACopysPlaceRefusesTheCreateAndStays) {
    const char *links = std::getenv("VELMORA_LINK_DIR");
    if (!links || !UnderWine())
        GTEST_SKIP() << "the links are planted by the suite's wrapper under wine";
    const std::string folder = std::string(links) + "\\work";
    ScopedWorkingDir cwd(folder);
    auto system = System();
    core::CreateSettings settings;
    settings.TestSeq = "01,02,03,04";
    const std::optional<std::string> refusal = core::RefusedCreate(*system, settings);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->substr(0, refusal->find('\n')),
              "Copies' names lead to other files: Test01\\test.in, Test02\\test.in, "
              "Test03\\test.in, Test04\\test.out.");
    for (const char *name :
         {"Test01\\test.in", "Test02\\test.in", "Test03\\test.in", "Test04\\test.out"})
        EXPECT_FALSE(system->TakeAwayLink(name)) << name;
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(ReadFile(std::string(links) + "\\kept" + std::to_string(i)),
                  "the user's file " + std::to_string(i));
    EXPECT_TRUE(Exists(folder + "\\Test01\\test.in"));
    EXPECT_FALSE(Exists(std::string(links) + "\\nowhere"));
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

namespace {

// The processes this one started: the owners of the runs' consoles.
std::vector<DWORD> ChildrenOf(DWORD parent, const wchar_t *name = nullptr) {
    std::vector<DWORD> found;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == parent && (!name || _wcsicmp(entry.szExeFile, name) == 0))
            found.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return found;
}

// The owner of a run's console that parent started, and that is not among before (the
// consoles earlier runs left open).
// The file name of this program, which the owners of the runs' consoles run too (wine starts
// a conhost.exe beside each console, a child of the process that made it).
std::wstring ThisProgramName() {
    wchar_t path[MAX_PATH];
    const DWORD size = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring whole(path, size);
    return whole.substr(whole.find_last_of(L"\\/") + 1);
}

DWORD ConsoleOwner(DWORD parent = GetCurrentProcessId(), const std::vector<DWORD> &before = {}) {
    for (const DWORD owner : ChildrenOf(parent, ThisProgramName().c_str()))
        if (std::find(before.begin(), before.end(), owner) == before.end())
            return owner;
    return 0;
}

// The text with each run of blanks made one: the lines of a console's screen are padded with
// blanks to its width, so a line that wraps reads as one text.
std::wstring Squeezed(const std::wstring &text) {
    std::wstring joined;
    for (wchar_t c : text)
        if (c != L' ' || (!joined.empty() && joined.back() != L' '))
            joined += c;
    return joined;
}

// What the console of that process shows, read while attached to it for a moment.
std::wstring ConsoleText(DWORD owner) {
    FreeConsole();
    if (!owner || !AttachConsole(owner))
        return L"(no console)";
    const HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    std::wstring shown;
    if (GetConsoleScreenBufferInfo(screen, &info)) {
        shown.assign(static_cast<size_t>(info.dwSize.X) * (info.dwCursorPosition.Y + 1), L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen, shown.data(), static_cast<DWORD>(shown.size()), {0, 0},
                                    &read);
        shown = Squeezed(shown);
    }
    CloseHandle(screen);
    FreeConsole();
    return shown;
}

// The title and the rows of the console of that process, read while attached to it.
std::pair<std::wstring, int> ConsoleTitleAndRows(DWORD owner) {
    FreeConsole();
    if (!owner || !AttachConsole(owner))
        return {L"(no console)", 0};
    wchar_t title[MAX_PATH * 2] = {};
    GetConsoleTitleW(title, static_cast<DWORD>(std::size(title)));
    const HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const int rows = GetConsoleScreenBufferInfo(screen, &info) ? info.dwSize.Y : 0;
    CloseHandle(screen);
    FreeConsole();
    return {title, rows};
}

bool Ends(DWORD process, DWORD milliseconds) {
    const HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, process);
    if (!handle)
        return true;
    const bool ended = WaitForSingleObject(handle, milliseconds) == WAIT_OBJECT_0;
    CloseHandle(handle);
    return ended;
}

// Whether the console of that process stays: a console that stays prints its prompt last and
// then waits for a key, so once the prompt shows, it stays until the key comes.
bool WaitsForAKey(DWORD owner) {
    return WaitUntil(
               [&] {
                   return ConsoleText(owner).find(L"Press any key to close this window") !=
                          std::wstring::npos;
               },
               std::chrono::seconds(30), std::chrono::milliseconds(50)) &&
           !Ends(owner, 0);
}

void EndProcess(DWORD process) {
    if (const HANDLE handle = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, process)) {
        TerminateProcess(handle, 1);
        WaitForSingleObject(handle, 5000);
        CloseHandle(handle);
    }
}

// A text as the console's screen shows it, read back: its line ends padded with blanks.
std::wstring Blanked(const std::string &utf8) {
    return Squeezed(platform::Wide(utf8));
}

// The Test folders in dir whose two copies hold their sources' bytes (a copy cut short by a
// kill is there, but not whole).
size_t CompleteFolders(const std::string &dir) {
    size_t complete = 0;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_directory() || name.rfind("Test", 0) != 0)
            continue;
        const std::string item = name.substr(4), folder = entry.path().string();
        complete += Exists(dir + "/test.in" + item) && Exists(folder + "/test.in") &&
                    ReadFile(folder + "/test.in") == ReadFile(dir + "/test.in" + item) &&
                    Exists(dir + "/test.ou" + item) && Exists(folder + "/test.out") &&
                    ReadFile(folder + "/test.out") == ReadFile(dir + "/test.ou" + item);
    }
    return complete;
}

} // namespace

// The run's console reads and writes UTF-8: a script sees code page 65001 and what it prints
// shows as the characters it is. The console is a process of its own, never this program's,
// titled with the batch file's path and keeping 9,001 rows to scroll back to (wine gives a
// console 150); it stays after the run until a key is pressed, and the next run closes it.
TEST(WindowsConsole, TheRunsConsoleIsUtf8AndStaysUntilTheNextRun) {
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    const std::string text =
        "caf\xc3\xa9 \xd1\x82\xd0\xb5\xd1\x81\xd1\x82 \xe4\xb8\xad\xe6\x96\x87";
    WriteFile(dir / "text.txt", text + "\r\n");
    auto system = System();
    system->WriteTextFile("cr.bat", {"@echo off", "chcp > cp.txt", "type text.txt"});
    const std::vector<DWORD> before = ChildrenOf(GetCurrentProcessId());
    EXPECT_EQ(system->Execute("cr.bat", ""), platform::RunEnd::Finished);
    const DWORD owner = ConsoleOwner(GetCurrentProcessId(), before);
    ASSERT_NE(owner, 0u);
    EXPECT_NE(ConsoleText(owner).find(L"caf\u00e9 \u0442\u0435\u0441\u0442 \u4e2d\u6587"),
              std::wstring::npos);
    const auto [title, rows] = ConsoleTitleAndRows(owner);
    EXPECT_EQ(_wcsicmp(title.c_str(), platform::Wide(dir.path() + "\\cr.bat (finished)").c_str()),
              0)
        << platform::Narrow(title);
    EXPECT_GE(rows, 9001);
    system->EndRun();
    EXPECT_TRUE(WaitsForAKey(owner)) << "the console of a run without errors closed";
    EXPECT_NE(ReadFile(dir / "cp.txt").find("65001"), std::string::npos)
        << ReadFile(dir / "cp.txt");
    const std::vector<DWORD> beforeNext = ChildrenOf(GetCurrentProcessId());
    system->Execute("cr.bat", "");
    EXPECT_TRUE(Ends(owner, 10000)) << "the next run left the last run's console";
    system->EndRun();
    EndProcess(ConsoleOwner(GetCurrentProcessId(), beforeNext));
}

// A Create with three sources missing keeps its console, naming the three tests and counting
// its error lines, while the program goes on; a complete Create's console stays with its
// outcome too, and one over its own folders counts no "already exists" as an error.
TEST(WindowsConsole, EveryRunKeepsItsConsoleWithItsOutcome) {
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    std::map<std::string, std::string> files = TenTestFiles();
    for (const char *name : {"test.in03", "test.ou07", "test.in09"})
        files.erase(name);
    LayFiles(dir.path(), files);
    auto system = System();
    const std::vector<DWORD> before = ChildrenOf(GetCurrentProcessId());
    const core::RunReport report = core::CreateRun(*system, core::CreateSettings{});
    EXPECT_FALSE(report.StoppedEarly());
    EXPECT_EQ(report.outcome.incomplete, 3u);
    const DWORD owner = ConsoleOwner(GetCurrentProcessId(), before);
    ASSERT_NE(owner, 0u);
    EXPECT_TRUE(WaitsForAKey(owner)) << "the console of an incomplete run closed";
    const std::wstring shown = ConsoleText(owner);
    EXPECT_NE(shown.find(Blanked("7 of 10 tests are complete. Incomplete: Test03 (test.in03 not "
                                 "found), Test07 (test.ou07 not found), Test09 (test.in09 not "
                                 "found).")),
              std::wstring::npos)
        << platform::Narrow(shown);
    EXPECT_NE(shown.find(Blanked("The run showed 3 error lines.")), std::wstring::npos)
        << platform::Narrow(shown);
    EndProcess(owner);

    TempDir clean;
    ScopedWorkingDir inClean(clean.path());
    LayFiles(clean.path(), TenTestFiles());
    for (int again = 0; again < 2; ++again) {
        SCOPED_TRACE(again ? "over its own folders" : "the first");
        const std::vector<DWORD> beforeClean = ChildrenOf(GetCurrentProcessId());
        core::CreateRun(*system, core::CreateSettings{});
        ExpectTenTestFolders(clean.path());
        const DWORD cleanOwner = ConsoleOwner(GetCurrentProcessId(), beforeClean);
        EXPECT_TRUE(WaitsForAKey(cleanOwner)) << "the console of a complete run closed";
        const std::wstring text = ConsoleText(cleanOwner);
        EXPECT_NE(text.find(L"10 of 10 tests are complete."), std::wstring::npos)
            << platform::Narrow(text);
        if (again && UnderWine()) {
            // Wine's md says "File already exists." of a folder that is there, which Windows
            // never prints: only Windows' words ("A subdirectory or file Test01 already
            // exists.") are known for the notice they are, so under wine they count.
            EXPECT_NE(text.find(L"File already exists."), std::wstring::npos);
            EXPECT_NE(text.find(L"The run showed 10 error lines."), std::wstring::npos)
                << platform::Narrow(text);
        } else {
            EXPECT_EQ(text.find(L"error line"), std::wstring::npos) << platform::Narrow(text);
        }
        if (again)
            EndProcess(cleanOwner);
    }
}

namespace {

// A run of 600 tests, and a process of it ended from outside once Test100 is made (end is given
// the console's owner): how the run ended, and the owner.
std::pair<core::RunReport, DWORD> RunEndedFromOutside(const std::string &dir,
                                                      const std::function<void(DWORD)> &end) {
    core::CreateSettings settings;
    settings.TestSeq = Make(1, 600, true);
    LayTestFiles(dir, SequenceItems(settings.TestSeq));
    core::RunReport report;
    const std::vector<DWORD> before = ChildrenOf(GetCurrentProcessId());
    std::thread run([&] {
        auto system = System();
        report = core::CreateRun(*system, settings);
    });
    EXPECT_TRUE(WaitUntil([&] { return IsDirectory(dir + "/Test100"); }))
        << "the run never made Test100";
    const DWORD owner = ConsoleOwner(GetCurrentProcessId(), before);
    EXPECT_NE(owner, 0u);
    end(owner);
    run.join();
    EXPECT_TRUE(report.StoppedEarly());
    EXPECT_LT(report.outcome.complete, 600u);
    EXPECT_EQ(report.outcome.complete, CompleteFolders(dir));
    EXPECT_EQ(core::StoppedEarlyText(report.outcome),
              "The run was stopped before its end: " + std::to_string(report.outcome.complete) +
                  " of 600 tests are complete.");
    return {report, owner};
}

} // namespace

// cmd.exe ended from outside mid-run: the run says it stopped early, with the count the disk
// holds, and its console stays. (The exit code tells: the scripts' commands leave 0, 1 or
// 9009, so a process ended with one of those codes passes for one that finished.)
TEST(WindowsConsole, AnInterpreterEndedFromOutsideIsARunStoppedEarly) {
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    const DWORD owner =
        RunEndedFromOutside(dir.path(), [](DWORD owner) {
            const std::vector<DWORD> interpreters = ChildrenOf(owner, L"cmd.exe");
            ASSERT_FALSE(interpreters.empty());
            if (const HANDLE cmd = OpenProcess(PROCESS_TERMINATE, FALSE, interpreters.front())) {
                TerminateProcess(cmd, 0xDEAD);
                CloseHandle(cmd);
            }
        }).second;
    EXPECT_TRUE(WaitsForAKey(owner)) << "the console of a run stopped early closed";
    EXPECT_NE(ConsoleText(owner).find(Blanked("The run was stopped before its end: the "
                                              "interpreter was ended.")),
              std::wstring::npos);
    EndProcess(owner);
}

// The console's owner ended from outside mid-run (Task Manager's End task on the window-free
// velmora.exe): the run ends with it, so the disk holds what the window says, which is that the
// run was stopped before its end.
TEST(WindowsConsole, AConsoleOwnerEndedFromOutsideEndsTheRun) {
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    RunEndedFromOutside(dir.path(), [](DWORD owner) { EndProcess(owner); });
}

// Run by the next test in a process of its own, which it ends mid-run.
TEST(WindowsConsole, DISABLED_ALongRunInThisFolder) {
    core::CreateSettings settings;
    settings.TestSeq = Make(1, 3000, true);
    auto system = System();
    core::CreateRun(*system, settings);
}

// A run never outlives the program that holds it: its processes are in a job that ends with
// the program, the console says so and stays, and the next Create makes every test.
TEST(WindowsConsole, ARunEndsWithItsProgram) {
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    LayTestFiles(dir.path(), SequenceItems(Make(1, 3000, true)));
    LayFiles(dir.path(), TenTestFiles());
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) +
                        L"\" --gtest_also_run_disabled_tests "
                        L"--gtest_filter=WindowsConsole.DISABLED_ALongRunInThisFolder";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION program{};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &program));
    ASSERT_TRUE(WaitUntil([&] { return IsDirectory(dir / "Test0100"); }))
        << "the run in the other process never made Test0100";
    const DWORD owner = ConsoleOwner(program.dwProcessId);
    ASSERT_NE(owner, 0u);
    // The run's cmd.exe starts in its console's owner.
    ASSERT_FALSE(ChildrenOf(owner, L"cmd.exe").empty());
    TerminateProcess(program.hProcess, 1);
    WaitForSingleObject(program.hProcess, 5000);
    CloseHandle(program.hThread);
    CloseHandle(program.hProcess);
    // Once no process of the run is left, nothing more can be made.
    EXPECT_TRUE(WaitUntil([&] { return ChildrenOf(owner, L"cmd.exe").empty(); },
                          std::chrono::seconds(30), std::chrono::milliseconds(50)))
        << "the run went on without its program";
    EXPECT_LT(CompleteFolders(dir.path()), 3000u);
    EXPECT_TRUE(Exists(dir / "cr.bat")); // the scripts of a run stopped early stay
    EXPECT_TRUE(WaitsForAKey(owner)) << "the console closed with the program";
    EXPECT_NE(ConsoleText(owner).find(Blanked("The run was stopped before its end: Velmora "
                                              "ended.")),
              std::wstring::npos);
    // The title says so too.
    const std::wstring title = ConsoleTitleAndRows(owner).first;
    EXPECT_NE(title.find(L"(stopped"), std::wstring::npos) << platform::Narrow(title);
    EndProcess(owner);
    auto system = System();
    const std::vector<DWORD> beforeLast = ChildrenOf(GetCurrentProcessId());
    core::CreateRun(*system, core::CreateSettings{});
    for (const std::string &item : SequenceItems(core::CreateSettings{}.TestSeq))
        EXPECT_EQ(ReadFile(dir / ("Test" + item + "/test.in")), "in " + item + "\n") << item;
    EXPECT_FALSE(Exists(dir / "cr.bat"));
    EXPECT_FALSE(Exists(dir / "creach.bat"));
    if (const DWORD last = ConsoleOwner(GetCurrentProcessId(), beforeLast))
        EndProcess(last);
}

// Names beyond ASCII reach cmd.exe as the bytes the fields hold, and Windows reads the script
// in the console's UTF-8, so each test gets its folder. Wine 8's cmd.exe decodes a batch file
// in the OEM code page whatever the console's (it makes Test\u251c\u00f11 of an index
// \u00e41), which wine cannot show: there the test shows what it can, that the outcome read
// back from the disk is not fooled by folders of other names, calls those tests incomplete and
// keeps the console.
TEST(WindowsConsole, NamesBeyondAsciiMakeTheirFolders) {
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
    const std::vector<DWORD> before = ChildrenOf(GetCurrentProcessId());
    const core::RunReport report = core::CreateRun(*system, settings);
    if (!UnderWine()) {
        ExpectTestFolders(dir.path(), items);
        EXPECT_EQ(report.outcome.complete, items.size());
        return;
    }
    EXPECT_EQ(report.outcome.tests, items.size());
    EXPECT_EQ(report.outcome.complete, 0u);
    EXPECT_EQ(report.outcome.incomplete, items.size());
    if (const DWORD owner = ConsoleOwner(GetCurrentProcessId(), before)) {
        EXPECT_TRUE(WaitsForAKey(owner)) << "the console of an incomplete run closed";
        EndProcess(owner);
    }
}
