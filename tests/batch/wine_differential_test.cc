// The generated scripts through velmora-cmd and through wine's cmd.exe, in twin folders: the
// resulting trees and file contents must be the same. Only cases where wine's cmd.exe agrees
// with the real one take part (see the golden tests for the others); messages are not compared,
// since wine words them differently.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>

#include "core/scripts.h"
#include "platform/script_bytes.h"
#include "tests/support/fixtures.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Looks at two fixed paths and does not search PATH. An empty result means neither is there, and
// the test then skips itself.
std::string FindWine() {
    for (const char *path : {"/usr/bin/wine", "/usr/local/bin/wine"})
        if (fs::exists(path))
            return path;
    return {};
}

// Called once for each twin with the same arguments, so both interpreters start from equal
// folders. The settings shape cr.bat alone; creach.bat is the same in every case. Both scripts
// stay in the folder and are part of the compared trees.
void Lay(const std::string &dir, const std::map<std::string, std::string> &files,
         const core::CreateSettings &settings) {
    LayFiles(dir, files);
    WriteFile(dir + "/creach.bat", platform::ScriptBytes(core::BuildEachScript()));
    WriteFile(dir + "/cr.bat", platform::ScriptBytes(core::BuildDriverScript(settings)));
}

// One scenario: change edits a default-made CreateSettings, and files maps relative paths to the
// contents laid out before the run.
struct Case {
    const char *name;
    std::function<void(core::CreateSettings &)> change;
    std::map<std::string, std::string> files;
};

} // namespace

TEST(WineDifferential, GeneratedScriptsLeaveTheSameTree) {
    const std::string wine = FindWine();
    if (wine.empty())
        GTEST_SKIP() << "wine is not installed";
    // One wine prefix serves every case and must outlive them all, so it is declared outside the
    // loop.
    TempDir prefix;
    setenv("WINEPREFIX", (prefix / "wine").c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    // Disables these two libraries, which keeps wine from offering to install Mono and Gecko while
    // it sets up the new prefix.
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    setenv("LC_ALL", "C.UTF-8", 1); // wine names files in the locale's character set

    const auto ten = TenTestFiles();
    const Case cases[] = {
        {"default settings", [](core::CreateSettings &) {}, ten},
        {"every delimiter between items",
         [](core::CreateSettings &s) { s.TestSeq = "01;02=03 04\t05,,06"; }, ten},
        {"some inputs missing, one folder already there",
         [](core::CreateSettings &s) { s.TestSeq = "01,02,11"; },
         {{"test.in01", "a"}, {"test.ou02", "b"}, {"Test02/old", "kept"}}},
        {"a quoted item with a blank",
         [](core::CreateSettings &s) {
             // The quotes hold the blank inside one item, so the list has two items, not three.
             // The names below have no '#', so both items copy the same two files.
             s.TestSeq = "\"a b\",c";
             s.TmpInp = "in.txt";
             s.TmpOut = "out.txt";
         },
         {{"in.txt", "i"}, {"out.txt", "o"}}},
        {"names found without regard to case",
         [](core::CreateSettings &s) {
             // Item 1 asks for DATA\In1.TXT and must find data/in1.txt; item 2 asks for
             // DATA\In2.TXT and must find data/IN2.txt.
             s.TestSeq = "1,2";
             s.TmpInp = "DATA\\In#.TXT";
         },
         {{"data/in1.txt", "a"}, {"data/IN2.txt", "b"}, {"test.ou1", "c"}, {"test.ou2", "d"}}},
        {"folder parts and .. in the names",
         [](core::CreateSettings &s) {
             // No folder src/x is laid out, so the name works only if ".." removes x from the text
             // before the disk is looked at: src\x\..\in1 becomes src\in1.
             s.TestSeq = "1";
             s.TmpInp = "src\\x\\..\\in#";
             s.TmpOut = "src\\out#";
         },
         {{"src/in1", "a"}, {"src/out1", "b"}}},
        {"a wildcard item loops over files",
         [](core::CreateSettings &s) {
             // With '#' alone as the name, the matched file is itself the source. The folder
             // dir.txt fits the pattern too, but a plain FOR goes over files.
             s.TestSeq = "*.txt";
             s.TmpInp = "#";
             s.TmpOut = "#";
         },
         {{"a.txt", "a"}, {"B.TXT", "b"}, {"dir.txt/x", "not a match"}}},
        {"percent expansion in the names",
         [](core::CreateSettings &s) {
             // The doubled percents become single ones when the batch line is read, and CALL's
             // second expansion then puts in the value: in%VELMORA_DIFF%1 becomes inset1. The
             // unset variable below vanishes at the first reading, leaving o1.
             s.TestSeq = "1";
             s.TmpInp = "in%%VELMORA_DIFF%%#";
             s.TmpOut = "o%VELMORA_UNSET%#";
         },
         {{"inset1", "a"}, {"o1", "b"}}},
        {"an old target found through another case is replaced",
         [](core::CreateSettings &s) { s.TestSeq = "01"; },
         {{"test.in01", "new"}, {"test.ou01", "o"}, {"TEST01/TEST.IN", "old"}}},
        {"a source through a folder typed in another case, over an old target",
         [](core::CreateSettings &s) {
             s.TestSeq = "01";
             s.TmpInp = "SUB\\d#";
         },
         {{"sub/d01", "x"}, {"test.ou01", "o"}, {"Test01/test.in", "old"}}},
        {"copy nul as the input file",
         [](core::CreateSettings &s) {
             s.TestSeq = "01";
             s.TmpInp = "nul";
         },
         {{"test.ou01", "o"}}},
        {"a target into a missing subfolder is not made",
         [](core::CreateSettings &s) {
             s.TestSeq = "01";
             s.Input = "sub\\x";
         },
         {{"test.in01", "a"}, {"test.ou01", "b"}}},
    };
    // Both interpreters inherit these two variables from the test process, so they must be settled
    // before the first run.
    setenv("VELMORA_DIFF", "set", 1);
    unsetenv("VELMORA_UNSET");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        core::CreateSettings settings;
        c.change(settings);
        TempDir ours;
        Lay(ours.path(), c.files, settings);
        // The same command text, trailing blanks included, that core::CreateRun executes.
        const ProcessResult mine = RunInterpreter("\"cr.bat\"  ", ours.path());
        // On a loaded machine wine now and then ends without having run the script at all:
        // no line of it printed and the folder untouched. That is wine failing to start, not
        // a difference of cmd.exe's, so such a run is tried once more in a fresh folder.
        const bool ranHere = mine.out.find("--- Done") != std::string::npos;
        // At most two attempts. The second result is compared whatever it printed, so a script
        // that fails twice under wine still shows up as a difference.
        for (int attempt = 1;; ++attempt) {
            TempDir theirs;
            Lay(theirs.path(), c.files, settings);
            const ProcessResult result = RunProcess({wine, "cmd", "/c", "cr.bat"}, theirs.path());
            // The missing closing line counts as a failed start only if our own run printed it;
            // otherwise its absence may be the script's real behaviour, and the trees are compared
            // at once.
            if (ranHere && result.out.find("--- Done") == std::string::npos && attempt < 2) {
                std::fprintf(stderr, "wine ran nothing (exit code %d); trying again\n",
                             result.code);
                continue;
            }
            EXPECT_EQ(Tree(ours.path()), Tree(theirs.path()))
                << "wine said (exit code " << result.code << "):\n"
                << result.out << result.err;
            break;
        }
    }
}
