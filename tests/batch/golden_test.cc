// The generated scripts and hand-written command lines through real velmora-cmd processes:
// a fixture folder in; standard output, standard error, exit code and the tree out.
#include <algorithm>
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

// The command of a case that names none. It runs the cr.bat in the case's folder, whether Check
// generated that script or the case's files hold it. The quotes and the two blanks at the end are
// part of the line the interpreter gets.
constexpr const char *kDriver = "\"cr.bat\"  ";

// One run and what must come of it. A field left out keeps its default and is still compared: a
// case without err demands an empty standard error, and one without code demands 0. The tables use
// designated initializers, which must follow the order of declaration here, so a new field has to
// be named in that place in each case that sets it.
struct Golden {
    const char *name;
    // A function that changes nothing still counts as set: the "default settings" case passes an
    // empty lambda and so gets both generated scripts.
    std::function<void(core::CreateSettings &)> settings; // null: no generated scripts
    // The start of a name matters too: Check takes write access from entries whose name begins
    // with "ro", so a fixture that must stay writable needs another name.
    std::map<std::string, std::string> files;             // a name ending in '/' is a folder
    std::string command = kDriver;
    // Compared as a whole, not searched, after PROMPT has been replaced by the case's folder. Line
    // ends count: text goes through Crlf or spells out \r\n itself, as the cases with COPY's
    // question do, where the answer follows the prompt on the same line.
    std::string out, err;
    // The process's exit code, of which the system keeps the low eight bits. Errorlevel 9009 of an
    // unknown command therefore arrives as 9009 % 256 = 49.
    int code = 0;
    std::map<std::string, std::string> expect; // must exist with this content ('/': a folder)
    // Names are matched in their exact case, so a case can lay test01 and list Test01 here to show
    // that no second folder was made beside the first.
    std::vector<std::string> absent;
    // Standard input for the questions of COPY and DEL. Left empty, it is at its end when the
    // first question is asked, which counts as no.
    std::string input;
};

// The driver script alone, run in a folder of its own.
ProcessResult RunDriver(const std::string &script) {
    // The folder has to last until the run is over. It does, because the result is built before
    // the local variables of this function are destroyed.
    TempDir dir;
    WriteFile(dir / "cr.bat", script);
    return RunInterpreter(kDriver, dir.path(), "");
}

// Expected output for passes in which both copies succeed: two COPY counts and the closing line
// for each index, three lines a pass, so {"1", "2"} gives six. A new folder adds nothing, as MD is
// silent when it succeeds. The index appears as typed, quotes included: "\"a b\"" ends its pass
// with --- Done Test"a b" ---.
std::string DoneLines(std::initializer_list<const char *> indices) {
    std::string out;
    for (const char *i : indices)
        out += std::string("        1 file(s) copied.\n        1 file(s) copied.\n--- Done Test") +
               i + " ---\n";
    // Converted once, at the end, so the pieces above must hold plain \n. A caller adds further
    // text that has been through Crlf itself.
    return Crlf(out);
}

// Runs one case in a folder of its own: lays the files, adds the generated scripts if asked, runs
// the command, then compares output, errors, code and tree. The comparisons are EXPECTs, so a
// failing case reports everything that differs and the table goes on with the next case.
void Check(const Golden &g) {
    SCOPED_TRACE(g.name);
    // The case about percents needs one variable that is set and one that is surely not, whatever
    // the environment of the test run holds. Both must be arranged before the interpreter starts,
    // as a process gets its environment at its start.
    setenv("VELMORA_T", "set", 1);
    unsetenv("VELMORA_UNSET");
    TempDir dir;
    // The fixture goes down before the scripts, so a cr.bat or creach.bat among the files of a
    // case with settings would be replaced by the generated one.
    LayFiles(dir.path(), g.files);
    // Done in a second pass, once everything is written, so that taking away write access cannot
    // get in the way of laying the files.
    for (const auto &[name, content] : g.files)
        if (name.starts_with("ro")) // read-only, as Windows sees a file without write access
            fs::permissions(dir / name,
                            fs::perms::owner_write | fs::perms::group_write |
                                fs::perms::others_write,
                            fs::perm_options::remove);
    // Without settings, the case's own files must hold cr.bat, or its command must need none.
    if (g.settings) {
        // Starts from the defaults, so each case states just the settings it is about. The default
        // names match fixtures such as test.in01 and test.ou01.
        core::CreateSettings settings;
        g.settings(settings);
        // The same text for every case, as BuildEachScript takes no settings: whatever a case
        // changes can reach this script only through the arguments of the call in cr.bat.
        WriteFile(dir / "creach.bat", platform::ScriptBytes(core::BuildEachScript()));
        WriteFile(dir / "cr.bat", platform::ScriptBytes(core::BuildDriverScript(settings)));
    }
    // The scripts are on disk by now. The run ends before anything is compared, so the tree
    // checked below is the final one.
    const ProcessResult result = RunInterpreter(g.command, dir.path(), g.input);
    // PROMPT stands for the case's folder as cmd.exe prints it.
    std::string folder = fs::canonical(dir.path()).string();
    // The canonical path has its links resolved and uses forward slashes, while the messages print
    // backslashes: /tmp/x has to be expected as \tmp\x.
    std::replace(folder.begin(), folder.end(), '/', '\\');
    // Replaces every PROMPT, not just the first: the case that is asked three times has it three
    // times in one text. The text is taken by value, so the table entry itself stays unchanged.
    auto place = [&](std::string text) {
        for (size_t at; (at = text.find("PROMPT")) != std::string::npos;)
            text.replace(at, 6, folder);
        return text;
    };
    EXPECT_EQ(result.out, place(g.out));
    EXPECT_EQ(result.err, place(g.err));
    EXPECT_EQ(result.code, g.code);
    // Only the entries named are looked at. Something else the run left behind goes unnoticed
    // unless the case lists it in absent.
    for (const auto &[name, content] : g.expect) {
        if (name.back() == '/')
            EXPECT_TRUE(IsDirectory(dir / name)) << name;
        else
            EXPECT_EQ(ReadFile(dir / name), content) << name;
    }
    // Catches a command that did too much, such as a refused redirection that still made its file.
    for (const std::string &name : g.absent)
        EXPECT_FALSE(Exists(dir / name)) << name;
}

// Makes the settings function for the many cases that change nothing but the sequence. The string
// is captured by value because the function is called later, in Check, when this parameter is
// gone.
auto Seq(std::string seq) {
    return [seq](core::CreateSettings &s) { s.TestSeq = seq; };
}

} // namespace

// Takes settings through the whole path: the two script builders, the files on disk, and the
// interpreter that reads them. Each case with settings expects a leading "\f", also where the FOR
// line does not parse, since the driver puts it out before it gets to that line. The exit code is
// that of the last command to set one: a missing input file in Test02 still ends with 0, as the
// copy of the output file after it succeeds.
TEST(GeneratedScripts, RunAsCmdExeRunsThem) {
    // The contents expected of the files in TenTestFiles: in("01") is "in 01" and a line break. As
    // each file names its own index, a copy that landed in the wrong folder would show.
    auto in = [](const char *i) { return std::string("in ") + i + "\n"; };
    auto out = [](const char *i) { return std::string("out ") + i + "\n"; };
    auto ten = TenTestFiles();
    // Adds entries to a set of files. Where both maps hold a name, the one in more wins. The base
    // is a copy, so a shared set such as ten is not changed for the other cases.
    auto withFiles = [](std::map<std::string, std::string> base,
                        std::map<std::string, std::string> more) {
        for (auto &[k, v] : more)
            base[k] = v;
        return base;
    };
    // In each case the sequence is the FOR set, a # in TmpInp or TmpOut stands for the current
    // item, and the copies go into the folder Test followed by the item. With "1" and "in#.txt"
    // the source is in1.txt and the folder is Test1.
    const Golden cases[] = {
        {.name = "default settings",
         .settings = [](core::CreateSettings &) {},
         .files = ten,
         .out = "\f" + DoneLines({"01", "02", "03", "04", "05", "06", "07", "08", "09", "10"}),
         .expect = {{"Test01/test.in", in("01")},
                    {"Test01/test.out", out("01")},
                    {"Test10/test.in", in("10")},
                    {"Test10/test.out", out("10")}}},
        {.name = "a missing input file and an existing folder",
         .settings = Seq("01,02"),
         .files = withFiles({{"test.in01", "a"}, {"test.ou01", "b"}, {"test.ou02", "c"}},
                            {{"Test01/", ""}}),
         .out = "\f" + Crlf("        1 file(s) copied.\n        1 file(s) copied.\n"
                            "--- Done Test01 ---\n        1 file(s) copied.\n"
                            "--- Done Test02 ---\n"),
         .err = Crlf("A subdirectory or file Test01 already exists.\n"
                     "The system cannot find the file specified.\n"),
         .expect = {{"Test01/test.in", "a"}, {"Test02/test.out", "c"}},
         .absent = {"Test02/test.in"}},
        {.name = "items of any kind, split at every delimiter",
         .settings = Seq("1;1a=1b 2,,3"),
         .files = {{"test.in1", "x"},
                   {"test.ou1", "y"},
                   {"test.in1a", "x"},
                   {"test.ou1a", "y"},
                   {"test.in1b", "x"},
                   {"test.ou1b", "y"},
                   {"test.in2", "x"},
                   {"test.ou2", "y"},
                   {"test.in3", "x"},
                   {"test.ou3", "y"}},
         .out = "\f" + DoneLines({"1", "1a", "1b", "2", "3"}),
         .expect = {{"Test1a/test.in", "x"}, {"Test3/test.out", "y"}}},
        {.name = "an empty sequence runs nothing",
         .settings = Seq(""),
         .out = "\f",
         .absent = {"Test"}},
        {.name = "a quoted item with a blank",
         .settings =
             [](core::CreateSettings &s) {
                 // The quotes keep the blank from splitting the item, so there is one pass. They
                 // stay in the Done line but not in the folder's name, which is Testa b.
                 s.TestSeq = "\"a b\"";
                 // There is no # here, so the item does not enter the source's name and the quoted
                 // blank plays no part in finding it.
                 s.TmpInp = "in.txt";
                 s.TmpOut = "out.txt";
             },
         .files = {{"in.txt", "i"}, {"out.txt", "o"}},
         .out = "\f" + DoneLines({"\"a b\""}),
         .expect = {{"Testa b/test.in", "i"}, {"Testa b/test.out", "o"}}},
        {.name = "empty extensions: the trailing dot is dropped",
         .settings =
             [](core::CreateSettings &s) {
                 // A single item is enough here, as the point is the name of the copies and not
                 // the loop.
                 s.TestSeq = "01";
                 // The target is Input, a dot and ExtInp, so an empty extension leaves "test."
                 // and, for the other file, "res.". Windows drops a dot at the end of a name,
                 // hence the files test and res.
                 s.ExtInp = "";
                 s.ExtOut = "";
                 s.Output = "res";
             },
         .files = {{"test.in01", "i"}, {"test.ou01", "o"}},
         .out = "\f" + DoneLines({"01"}),
         .expect = {{"Test01/test", "i"}, {"Test01/res", "o"}}},
        {.name = "folder parts and .. in the names; COPY makes no folders",
         .settings =
             [](core::CreateSettings &s) {
                 // The source paths below are relative to the folder of the run and not to Test1.
                 s.TestSeq = "1";
                 // The backslash is a folder separator: with item 1 this reads data/in1.txt.
                 s.TmpInp = "data\\in#.txt";
                 // Goes into data and out again, so it names out1.txt in the top folder. data has
                 // to exist for the step, and the fixture makes it with in1.txt.
                 s.TmpOut = "data\\..\\out#.txt";
                 // The second target becomes a file in Test1\sub, and nothing makes sub. That COPY
                 // reports 0 files and sets errorlevel 1. The Done line is still printed, since a
                 // failed COPY does not end the script, and ECHO leaves the errorlevel at 1.
                 s.Output = "sub\\x";
             },
         .files = {{"data/in1.txt", "i"}, {"out1.txt", "o"}},
         .out = "\f" + Crlf("        1 file(s) copied.\n        0 file(s) copied.\n"
                            "--- Done Test1 ---\n"),
         .err = Crlf("The system cannot find the path specified.\n"),
         .code = 1,
         .expect = {{"Test1/test.in", "i"}},
         .absent = {"Test1/sub"}},
        {.name = "non-ASCII names stay UTF-8",
         .settings =
             [](core::CreateSettings &s) {
                 // Spelled as bytes, so the file names, the output and the folder are compared
                 // byte for byte and do not depend on how the compiler reads this source file.
                 s.TestSeq = "\xc3\xa4";
                 // Input is the name of the first copy without its extension, so a non-ASCII
                 // target is tested along with a non-ASCII item.
                 s.Input = "\xe6\xb5\x8b";
             },
         .files = {{"test.in\xc3\xa4", "i"}, {"test.ou\xc3\xa4", "o"}},
         .out = "\f" + DoneLines({"\xc3\xa4"}),
         .expect = {{"Test\xc3\xa4/\xe6\xb5\x8b.in", "i"}}},
        {.name = "names are found without regard to case",
         .settings =
             [](core::CreateSettings &s) {
                 // MD is asked for Test01 while test01 is there. It must report the name as taken,
                 // and both copies must then go into the existing folder.
                 s.TestSeq = "01";
                 // Typed in capitals while the file is test.in01. The output file is the opposite
                 // case: the setting stays at its default and the file on disk, Test.Ou01, has the
                 // capitals.
                 s.TmpInp = "TEST.IN#";
             },
         .files = {{"test.in01", "i"}, {"Test.Ou01", "o"}, {"test01/", ""}},
         .out = "\f" + Crlf("        1 file(s) copied.\n        1 file(s) copied.\n"
                            "--- Done Test01 ---\n"),
         .err = Crlf("A subdirectory or file Test01 already exists.\n"),
         .expect = {{"test01/test.in", "i"}, {"test01/test.out", "o"}},
         .absent = {"Test01"}},
        {.name = "a line marker in the sequence continues the set on the next line",
         .settings = Seq("01\\n02"),
         .files = ten,
         .out = "\f" + DoneLines({"01", "02"}),
         .expect = {{"Test02/test.in", in("02")}}},
        {.name = "an & in the sequence is a fatal syntax error",
         .settings = Seq("1&2"),
         .out = "\f",
         .err = Crlf("& was unexpected at this time.\n"),
         .code = 255},
        {.name = "a ) in the sequence breaks the FOR",
         .settings = Seq("1)2"),
         .out = "\f",
         .err = Crlf("2) was unexpected at this time.\n"),
         .code = 255},
        {.name = "an & in a name splits the loop body on every pass",
         .settings =
             [](core::CreateSettings &s) {
                 // Two passes show that the break comes back on each one: the errors name 'b1' and
                 // then 'b2'.
                 s.TestSeq = "1,2";
                 // The & ends the CALL right after a, and b with the item starts a command of its
                 // own in the loop body. The arguments meant for creach now belong to that unknown
                 // command, which runs last and leaves 9009, so the exit code is 49.
                 s.TmpInp = "a&b#";
             },
         // creach gets "a" alone: its second COPY names the empty folder Test1 as source.
         .out = "\f" + Crlf("        0 file(s) copied.\n--- Done Test1 ---\n"
                            "        0 file(s) copied.\n--- Done Test2 ---\n"),
         .err = Crlf("The system cannot find the file specified.\n"
                     "The system cannot find the file specified.\n"
                     "'b1' is not recognized as an internal or external command,\n"
                     "operable program or batch file.\n"
                     "The system cannot find the file specified.\n"
                     "The system cannot find the file specified.\n"
                     "'b2' is not recognized as an internal or external command,\n"
                     "operable program or batch file.\n"),
         .code = 9009 % 256, // an exit code keeps the low eight bits of the errorlevel
         .expect = {{"Test1/", ""}, {"Test2/", ""}}},
        {.name = "a > in a name is refused and runs nothing",
         .settings =
             [](core::CreateSettings &s) {
                 // One item would be enough to make Test1, so its absence shows that the line was
                 // refused before the first pass.
                 s.TestSeq = "1";
                 // The > stands in the FOR line itself, so the whole loop is refused. Neither y1
                 // nor y%i may appear: the target must not be made with the item filled in, nor
                 // with the variable's bare name.
                 s.TmpInp = "x>y#";
             },
         .out = "\f",
         .err = Crlf("Redirection is not supported by velmora-cmd; the command was not run.\n"),
         .code = 1,
         .absent = {"Test1", "y1", "y%i"}},
        {.name = "a | in a name is refused",
         .settings =
             [](core::CreateSettings &s) {
                 // As with >, the missing Test1 shows that no pass was begun.
                 s.TestSeq = "1";
                 // The | would cut the FOR line in two. It is refused with a message of its own,
                 // and errorlevel 1 rather than the 255 of a syntax error.
                 s.TmpInp = "x|y#";
             },
         .out = "\f",
         .err = Crlf("A pipe is not supported by velmora-cmd; the command was not run.\n"),
         .code = 1,
         .absent = {"Test1"}},
        {.name = "a lone percent in the sequence pairs with the next one and eats the )",
         .settings = Seq("5%"),
         .out = "\f",
         .code = 255},
        {.name = "percents: doubled ones reach CALL's second pass, undefined ones vanish",
         .settings =
             [](core::CreateSettings &s) {
                 // The fixture holds no file with the item in its name, because neither setting
                 // below has a #.
                 s.TestSeq = "5";
                 // Reading the batch line turns each %% into one %, which leaves %VELMORA_T%. CALL
                 // expands its line once more, and the variable set in Check gives inset.txt.
                 s.TmpInp = "in%%VELMORA_T%%.txt";
                 // Single percents are expanded in the first pass already. The variable is not
                 // defined, and in a batch file it then becomes nothing, which leaves o.txt.
                 s.TmpOut = "o%VELMORA_UNSET%.txt";
             },
         .files = {{"inset.txt", "i"}, {"o.txt", "o"}},
         .out = "\f" + DoneLines({"5"}),
         .expect = {{"Test5/test.in", "i"}, {"Test5/test.out", "o"}}},
        {.name = "carets are used up, and a doubled one survives CALL",
         .settings =
             [](core::CreateSettings &s) {
                 // The line is parsed twice, once as part of the FOR and once by CALL, and each
                 // time a caret outside quotes is used up to escape the character after it.
                 s.TestSeq = "1";
                 // Four carets become two in the first pass and one in the second, so the source
                 // is a^b.
                 s.TmpInp = "a^^^^b";
                 // The one caret is gone after the first pass, so the source is cd.
                 s.TmpOut = "c^d";
             },
         .files = {{"a^b", "i"}, {"cd", "o"}},
         .out = "\f" + DoneLines({"1"}),
         .expect = {{"Test1/test.in", "i"}, {"Test1/test.out", "o"}}},
        {.name = "a blank in a name shifts the parameters",
         .settings =
             [](core::CreateSettings &s) {
                 // The parameters here are positions only, so one blank too many in a name moves
                 // everything behind it.
                 s.TestSeq = "1";
                 // The call becomes creach 1 my in1 test.in test.ou1 test.out. The first COPY
                 // takes my to Test1\in1, the second takes test.in to Test1\test.ou1, and test.out
                 // is left over as a sixth argument. Both copies succeed, so the run ends with 0
                 // although the files are not the ones meant.
                 s.TmpInp = "my in#";
             },
         .files = {{"my", "m"}, {"test.in", "t"}},
         .out = "\f" + Crlf("        1 file(s) copied.\n        1 file(s) copied.\n"
                            "--- Done Test1 ---\n"),
         .expect = {{"Test1/in1", "m"}, {"Test1/test.ou1", "t"}}},
        {.name = "a drive letter cannot exist here",
         .settings =
             [](core::CreateSettings &s) {
                 // MD comes before both copies, so Test1 is made and stays empty.
                 s.TestSeq = "1";
                 // A drive as source gives the missing path message and no count line, so the only
                 // "0 file(s) copied." in the output is that of the second COPY.
                 s.TmpInp = "C:\\data\\in#";
                 s.Output = "C:\\out";
             },
         .files = {{"test.ou1", "o"}},
         .out = "\f" + Crlf("        0 file(s) copied.\n--- Done Test1 ---\n"),
         .err = Crlf("The system cannot find the path specified.\n"
                     "The filename, directory name, or volume label syntax is incorrect.\n"),
         .code = 1,
         .expect = {{"Test1/", ""}}},
        {.name = "a wildcard item loops over the matching files only",
         .settings =
             [](core::CreateSettings &s) {
                 // FOR replaces a pattern by the names that match, without regard to case, so
                 // b.TXT counts. The folder dir.txt and the dot file do not, and a.txt comes
                 // before b.TXT.
                 s.TestSeq = "*.txt";
                 // With # alone, the item is the whole file name: a.txt is copied to
                 // Testa.txt\test.in, and through the next setting to test.out as well.
                 s.TmpInp = "#";
                 s.TmpOut = "#";
             },
         .files = {{"b.TXT", "b"}, {"a.txt", "a"}, {".hidden.txt", "h"}, {"dir.txt/", ""}},
         .out = "\f" + DoneLines({"a.txt", "b.TXT"}),
         .expect = {{"Testa.txt/test.in", "a"}, {"Testb.TXT/test.out", "b"}},
         .absent = {"Test.hidden.txt", "Testdir.txt"}},
        {.name = "a target found through another case is replaced, as on Windows",
         .settings = Seq("01"),
         .files =
             {{"test.in01", "new"}, {"test.ou01", "o"}, {"TEST01/", ""}, {"TEST01/TEST.IN", "old"}},
         .out = "\f" + DoneLines({"01"}),
         .err = Crlf("A subdirectory or file Test01 already exists.\n"),
         .expect = {{"TEST01/TEST.IN", "new"}, {"TEST01/test.out", "o"}},
         .absent = {"Test01"}},
        {.name = "an index typed in two cases names one folder",
         .settings = Seq("1a,1A"),
         .files = {{"test.in1a", "i"}, {"test.ou1a", "o"}},
         .out = "\f" + DoneLines({"1a", "1A"}),
         .err = Crlf("A subdirectory or file Test1A already exists.\n"),
         .expect = {{"Test1a/test.in", "i"}, {"Test1a/test.out", "o"}}},
        {.name = "a source reached through a folder typed in another case",
         .settings =
             [](core::CreateSettings &s) {
                 // Test01 and its test.in are there already, so MD complains and the copy replaces
                 // "old" with "x" without a question, as COPY does inside a batch file.
                 s.TestSeq = "01";
                 // Differs from the disk in the folder part, not in the file name: SUB has to be
                 // found as sub before d01 can be looked up in it.
                 s.TmpInp = "SUB\\d#";
             },
         .files = {{"sub/", ""},
                   {"sub/d01", "x"},
                   {"test.ou01", "o"},
                   {"Test01/", ""},
                   {"Test01/test.in", "old"}},
         .out = "\f" + DoneLines({"01"}),
         .err = Crlf("A subdirectory or file Test01 already exists.\n"),
         .expect = {{"Test01/test.in", "x"}, {"Test01/test.out", "o"}}},
        {.name = "a slash inside a name is a folder separator here (cmd.exe reads a switch)",
         .settings = Seq("01/02"),
         .files = {{"test.in01/", ""},
                   {"test.in01/02", "i"},
                   {"test.ou01/", ""},
                   {"test.ou01/02", "o"},
                   {"Test01/", ""}},
         .out = "\f" + DoneLines({"01/02"}),
         .expect = {{"Test01/02/test.in", "i"}, {"Test01/02/test.out", "o"}}},
        {.name = "no 260-character path limit here",
         .settings = Seq(std::string(240, 'a')),
         .files = {{"test.in" + std::string(240, 'a'), "i"},
                   {"test.ou" + std::string(240, 'a'), "o"}},
         .out = "\f" + DoneLines({std::string(240, 'a').c_str()}),
         .expect = {{"Test" + std::string(240, 'a') + "/test.in", "i"}}},
        {.name = "a script that calls itself is stopped",
         .files = {{"cr.bat", "@echo off\r\ncall cr\r\n"}},
         .out = "",
         .err = Crlf("******  B A T C H   R E C U R S I O N  exceeds STACK limits ******\n"
                     "Recursion Count=256, Stack Usage=90 percent\n"
                     "******       B A T C H   PROCESSING IS   A B O R T E D      ******\n"),
         .code = 1},
    };
    // Each case gets a new folder in Check, so the order of the table does not matter and cases
    // can be added anywhere.
    for (const Golden &g : cases)
        Check(g);
}

// The commands by themselves, without generated scripts: a case either gives a command line or
// brings its own cr.bat. After & the next command runs whatever happened, so the code is that of
// the last command that sets one.
TEST(Commands, GiveCmdExeMessagesAndErrorlevels) {
    // Some pairs differ in one detail. A missing plain source gives only the error, a pattern
    // without a match also gives "0 file(s) copied.". COPY's question answered No ends with 0, the
    // end of input with 1. Joining cuts each text source at Ctrl-Z and adds one at the end: AB,
    // Ctrl-Z, ZZ with Q becomes ABQ and Ctrl-Z, whereas /b keeps all the bytes and adds none.
    const Golden cases[] = {
        {.name = "copy nul makes an empty file",
         .command = "copy nul X",
         .out = Crlf("        1 file(s) copied.\n"),
         .expect = {{"X", ""}}},
        {.name = "the copy of a read-only file is read-only and is not overwritten",
         .files = {{"ro.src", "r"}},
         .command = "copy ro.src copy1 && copy /y ro.src copy1",
         .out = Crlf("        1 file(s) copied.\n        0 file(s) copied.\n"),
         .err = Crlf("Access is denied.\n"),
         .code = 1,
         .expect = {{"copy1", "r"}}},
        {.name = "copy onto itself, in another case",
         .files = {{"a.txt", "a"}},
         .command = "copy a.txt A.TXT",
         .out = Crlf("        0 file(s) copied.\n"),
         .err = Crlf("The file cannot be copied onto itself.\n"),
         .code = 1},
        {.name = "copy into an existing folder, with or without the backslash",
         .files = {{"a.txt", "a"}, {"d/", ""}, {"e/", ""}},
         .command = "copy a.txt d & copy a.txt e\\",
         .out = Crlf("        1 file(s) copied.\n        1 file(s) copied.\n"),
         .expect = {{"d/a.txt", "a"}, {"e/a.txt", "a"}}},
        {.name = "copy to a missing folder with a backslash makes nothing",
         .files = {{"a.txt", "a"}},
         .command = "copy a.txt nodir\\",
         .out = Crlf("        0 file(s) copied.\n"),
         .err = Crlf("The system cannot find the path specified.\n"),
         .code = 1,
         .absent = {"nodir"}},
        {.name = "copy to a new name makes a file; /Y overwrites without a question",
         .files = {{"a.txt", "new"}, {"b.txt", "old"}},
         .command = "copy a.txt NewName && copy /y a.txt b.txt",
         .out = Crlf("        1 file(s) copied.\n        1 file(s) copied.\n"),
         .expect = {{"NewName", "new"}, {"b.txt", "new"}}},
        {.name = "copy to NUL discards",
         .files = {{"a.txt", "a"}, {"d/", ""}},
         .command = "copy a.txt d\\nul",
         .out = Crlf("        1 file(s) copied.\n"),
         .absent = {"d/nul"}},
        {.name = "joining with + and a wildcard cuts at Ctrl-Z and ends with one",
         .files = {{"p1.txt", "AB\x1aZZ"}, {"p2.txt", "CD"}, {"q.txt", "Q"}},
         .command = "copy p1.txt+q.txt j1 & copy p*.txt j2 & copy /b p1.txt+q.txt j3",
         .out = Crlf("p1.txt\nq.txt\n        1 file(s) copied.\n"
                     "p1.txt\np2.txt\n        1 file(s) copied.\n"
                     "p1.txt\nq.txt\n        1 file(s) copied.\n"),
         .expect = {{"j1", "ABQ\x1a"}, {"j2", "ABCD\x1a"}, {"j3", "AB\x1aZZQ"}}},
        {.name = "a wildcard into a folder copies each file",
         .files = {{"x1.in", "1"}, {"X2.IN", "2"}, {"d/", ""}},
         .command = "copy *.in d",
         .out = Crlf("x1.in\nX2.IN\n        2 file(s) copied.\n"),
         .expect = {{"d/x1.in", "1"}, {"d/X2.IN", "2"}}},
        {.name = "a missing source and a pattern without a match",
         .command = "copy nosuch x & copy none*.txt x",
         .out = Crlf("        0 file(s) copied.\n"),
         .err = Crlf("The system cannot find the file specified.\n"
                     "The system cannot find the file specified.\n"),
         .code = 1},
        {.name = "md: several names, quotes inside a name, intermediates, trailing dots",
         .command = "md a b\\c\\d Test\"1 2\" \"trail. \"",
         .expect = {{"a/", ""}, {"b/c/d/", ""}, {"Test1 2/", ""}, {"trail/", ""}}},
        {.name = "md: existing, missing name, bad name, device",
         .files = {{"f", "x"}},
         .command = "md f & md & md x\\y?z & md NUL",
         .err = Crlf("A subdirectory or file f already exists.\n"
                     "The syntax of the command is incorrect.\n"
                     "The filename, directory name, or volume label syntax is incorrect.\n"),
         .code = 0, // the last command, MD NUL, succeeded
         .expect = {{"x/", ""}},
         .absent = {"NUL", "nul"}},
        {.name = "del: a file, a missing file, a missing folder",
         .files = {{"a.txt", "a"}},
         .command = "del a.txt & del a.txt & del nodir\\x",
         .err = Crlf("Could Not Find PROMPT\\a.txt\n"
                     "The system cannot find the path specified.\n"),
         .code = 1,
         .absent = {"a.txt"}},
        {.name = "del *.* asks, and no input is no",
         .files = {{"a.txt", "a"}},
         .command = "del *.*",
         .out = "PROMPT\\*.*, Are you sure (Y/N)? ",
         .expect = {{"a.txt", "a"}}},
        {.name = "del *.* asks, and Y deletes the visible files",
         .files = {{"a.txt", "a"}, {"b", "b"}, {".keep", "k"}},
         .command = "del *.*",
         .out = "PROMPT\\*.*, Are you sure (Y/N)? ",
         .expect = {{".keep", "k"}},
         .absent = {"a.txt", "b"},
         .input = "y\n"},
        {.name = "echo forms",
         .command = "echo.& echo:x& echo  two  & echo & echo off & echo",
         .out = Crlf("\nx\n two  \nECHO is on.\nECHO is off.\n")},
        {.name = "an unknown command, and the errorlevel after it",
         .command = "frobnicate /x && echo no || echo %ERRORLEVEL%",
         .out = Crlf("0\n"), // the whole line is expanded before it runs
         .err = Crlf("'frobnicate' is not recognized as an internal or external command,\n"
                     "operable program or batch file.\n"),
         .code = 9009 % 256},
        {.name = "call runs a builtin when no batch file has the name",
         .command = "call echo 50%%",
         .out = Crlf("50%%\n")},
        {.name = "a syntax error ends the batch file; later lines do not run",
         .files = {{"cr.bat", "@echo off\r\necho one\r\nfor %%i in (a&b) do echo %%i\r\n"
                              "echo three\r\n"}},
         .out = Crlf("one\n"),
         .err = Crlf("& was unexpected at this time.\n"),
         .code = 255},
        {.name = "an unclosed block is thrown away; a stray ) line is skipped",
         .files = {{"cr.bat", "@echo off\r\n) echo skipped\r\necho one\r\n(echo two\r\n"
                              "echo three\r\n"}},
         .out = Crlf("one\n"),
         .code = 255},
        {.name = "blocks over lines, && and ||, and FOR bodies with &",
         .files = {{"cr.bat", "@echo off\r\n(\r\necho a\r\n  echo b\r\n) && echo c\r\n"
                              "for %%i in (1 2) do echo x%%i& echo y%%i\r\n"
                              "md q & md q || echo failed\r\n"}},
         .out = Crlf("a\nb\nc\nx1\ny1\nx2\ny2\nfailed\n"),
         .err = Crlf("A subdirectory or file q already exists.\n"),
         .code = 1}, // ECHO leaves the errorlevel of the failed MD
        {.name = "at a command line COPY asks before it overwrites; no answer is no",
         .files = {{"a.txt", "new"}, {"b.txt", "old"}},
         .command = "copy a.txt b.txt",
         .out = "Overwrite PROMPT\\b.txt? (Yes/No/All): \r\n        0 file(s) copied.\r\n",
         .code = 1,
         .expect = {{"b.txt", "old"}}},
        {.name = "COPY's question: Y overwrites",
         .files = {{"a.txt", "new"}, {"b.txt", "old"}},
         .command = "copy a.txt b.txt",
         .out = "Overwrite PROMPT\\b.txt? (Yes/No/All):         1 file(s) copied.\r\n",
         .expect = {{"b.txt", "new"}},
         .input = "y\n"},
        {.name = "COPY's question: N keeps the file, and is no failure",
         .files = {{"a.txt", "new"}, {"b.txt", "old"}},
         .command = "copy a.txt b.txt",
         .out = "Overwrite PROMPT\\b.txt? (Yes/No/All): \r\n        0 file(s) copied.\r\n",
         .expect = {{"b.txt", "old"}},
         .input = "No\n"},
        {.name = "COPY's question: All overwrites this file and every later one unasked",
         .files = {{"src/a.in", "new a"},
                   {"src/b.in", "new b"},
                   {"dst/a.in", "old a"},
                   {"dst/b.in", "old b"}},
         .command = "copy src\\*.in dst",
         .out = "src\\a.in\r\nOverwrite PROMPT\\dst\\a.in? (Yes/No/All): src\\b.in\r\n"
                "        2 file(s) copied.\r\n",
         .expect = {{"dst/a.in", "new a"}, {"dst/b.in", "new b"}},
         .input = "a\n"},
        {.name = "COPY's question: another answer or an empty line asks again",
         .files = {{"a.txt", "new"}, {"b.txt", "old"}},
         .command = "copy a.txt b.txt",
         .out = "Overwrite PROMPT\\b.txt? (Yes/No/All): Overwrite PROMPT\\b.txt? (Yes/No/All): "
                "Overwrite PROMPT\\b.txt? (Yes/No/All):         1 file(s) copied.\r\n",
         .expect = {{"b.txt", "new"}},
         .input = "x\n\nyes\n"},
        {.name = "COPY's question: an empty line, then the input's end, is no",
         .files = {{"a.txt", "new"}, {"b.txt", "old"}},
         .command = "copy a.txt b.txt",
         .out = "Overwrite PROMPT\\b.txt? (Yes/No/All): Overwrite PROMPT\\b.txt? (Yes/No/All): "
                "\r\n        0 file(s) copied.\r\n",
         .code = 1,
         .expect = {{"b.txt", "old"}},
         .input = "\n"},
        {.name = "inside a batch file COPY overwrites without asking",
         .files = {{"a.txt", "new"}, {"b.txt", "old"}, {"cr.bat", "@copy a.txt b.txt\r\n"}},
         .out = Crlf("        1 file(s) copied.\n"),
         .expect = {{"b.txt", "new"}}},
        {.name = "echo on prints each command with the prompt",
         .files = {{"cr.bat", "echo hi\r\n@echo off\r\n"}},
         .out = Crlf("\nPROMPT>echo hi \nhi\n")},
        {.name = "parameters: quotes kept, %~1 strips them, %* and more than nine",
         .files = {{"p.bat", "@echo [%1][%~1][%2][%9][%*]\r\n"},
                   {"cr.bat", "@call p \"a b\",c;d=e f g h i j k l\r\n"}},
         .out = Crlf("[\"a b\"][a b][c][j][\"a b\",c;d=e f g h i j k l]\n")},
        {.name = "del leaves a read-only file unless forced",
         .files = {{"ro.txt", "r"}, {"ro2.txt", "r"}},
         .command = "del ro.txt & del /f ro2.txt",
         .out = Crlf("PROMPT\\ro.txt\n"),
         .err = Crlf("Access is denied.\n"),
         .expect = {{"ro.txt", "r"}},
         .absent = {"ro2.txt"}},
        {.name = "FOR variables with ~ modifiers, and %0",
         .files = {{"cr.bat", "@echo off\r\necho %0\r\n"
                              "for %%i in (\"a b.txt\" c\\d.e) do echo [%%~i][%%~ni][%%~xi]"
                              "[%%~pi][%%I]\r\n"}},
         .out = Crlf("cr.bat\n[a b.txt][a b][.txt][][%I]\n[c\\d.e][d][.e][c\\][%I]\n")},
        {.name = "an inner FOR's set is the outer variable's value, an empty one too",
         .files = {{"cr.bat", "@echo off\r\n"
                              "for %%a in (\"\" x) do for %%b in (%%~a %%~a2) do echo [%%b]\r\n"
                              "for %%a in (\"\") do for %%b in (%%~a) do echo [%%b]\r\n"}},
         .out = Crlf("[2]\n[x]\n[x2]\n")},
        {.name = "a CALL line's carets, percents and escaped operator, and its arguments",
         .files = {{"p.bat", "@echo [%1][%2][%*]\r\n"},
                   {"cr.bat", "@echo off\r\n"
                              "for %%i in (a) do call p %%i^^^^b \"%%i^^\" 50%%%%x\r\n"
                              "for %%i in (a) do call p %%i \"%%i&\" x^^^&y z\r\n"}},
         .out = Crlf("[a^b][\"a^^^^\"][a^b \"a^^^^\" 50%x]\n[a][\"a&\"][a \"a&\" x]\n")},
        {.name = "a CALL of a missing batch file",
         .files = {{"cr.bat", "@call nosuch 1 2\r\n"}},
         .err = Crlf("'nosuch' is not recognized as an internal or external command,\n"
                     "operable program or batch file.\n"),
         .code = 9009 % 256},
        {.name = "pipes and redirection are refused, nothing runs",
         .command = "echo x > out.txt & echo y | echo z",
         .err = Crlf("Redirection is not supported by velmora-cmd; the command was not run.\n"
                     "A pipe is not supported by velmora-cmd; the command was not run.\n"),
         .code = 1,
         .absent = {"out.txt"}},
    };
    for (const Golden &g : cases)
        Check(g);
}

// Length and depth are different things here: a very long chain has to run, while blocks or FORs
// nested thousands deep are to be refused as a syntax error and not followed until the stack gives
// out.
TEST(Commands, HugeAndDeeplyNestedLinesNeitherCrashNorOverflowTheStack) {
    // Each echo succeeds, so && goes on to the next one: 100,000 times x and then end make the
    // 100,001 lines in the table.
    std::string chain = "@echo off\r\n";
    for (int i = 0; i < 100000; ++i)
        chain += "echo x&& ";
    chain += "echo end\r\n";
    // The blocks are never closed, but the answer is the syntax error and not the silent end of a
    // short unclosed block. The echo after them must not run either, hence 0 lines.
    std::string deep = "@echo off\r\n" + std::string(5000, '(') + "echo deep\r\necho after\r\n";
    // The same depth made of FOR commands. Each has one item, so if the line did run it would
    // print a single x, and the 0 in the table tells the two outcomes apart.
    std::string fors = "@echo off\r\n";
    for (int i = 0; i < 5000; ++i)
        fors += "for %%a in (1) do ";
    fors += "echo x\r\necho after\r\n";
    // The counterpart that must work, with every block closed. The limit lies well above this: the
    // next test runs a CALL inside 150 blocks.
    std::string shallow =
        "@echo off\r\n" + std::string(100, '(') + "echo in" + std::string(100, ')') + "\r\n";
    // Holds the scripts by value, as they are built at run time and each is run once through
    // RunDriver.
    struct Case {
        const char *name;
        std::string script;
        // Counted as line breaks in standard output, so 0 means that nothing was printed at all.
        size_t lines; // lines of output expected
        std::string err;
        int code;
    } table[] = {
        {"a chain of 100,000 commands", chain, 100001, "", 0},
        {"5,000 nested blocks are refused", deep, 0,
         Crlf("The syntax of the command is incorrect.\n"), 255},
        {"5,000 nested FOR commands are refused", fors, 0,
         Crlf("The syntax of the command is incorrect.\n"), 255},
        {"100 nested blocks run", shallow, 1, "", 0},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.name);
        const ProcessResult result = RunDriver(c.script);
        // For a refused script this also shows that the line after it did not run, because any
        // echo would add a line break.
        EXPECT_EQ(static_cast<size_t>(std::count(result.out.begin(), result.out.end(), '\n')),
                  c.lines);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.code, c.code);
    }
}

// Every mix of CALL, FOR and blocks ends with the recursion message before the stack is full.
TEST(Commands, CallsInsideNestedForsAndChainsOfCallsEndWithTheRecursionMessage) {
    // RunDriver names the script cr.bat, so "call cr" starts it again. Each level of CALL puts
    // another 100 FORs on the stack, which uses it up much faster than a plain script calling
    // itself.
    std::string fors = "@echo off\r\n";
    for (int i = 0; i < 100; ++i)
        fors += "for %%a in (1) do ";
    fors += "call cr\r\n";
    // The same with blocks, which are closed on the line, so the script is valid and the CALL is
    // reached.
    std::string blocks =
        "@echo off\r\n" + std::string(150, '(') + "call cr" + std::string(150, ')') + "\r\n";
    // No batch file is involved here: each CALL runs the rest of the line as a command, which is
    // one level more.
    std::string calls = "@";
    for (int i = 0; i < 300; ++i) // past the 256 levels a CALL chain may nest
        calls += "call ";
    calls += "echo x\r\n";
    // 200 stays under the 256 levels, so the echo at the end of the chain is reached and prints x.
    std::string few = "@";
    for (int i = 0; i < 200; ++i)
        few += "call ";
    few += "echo x\r\n";
    // Stops before the number. How many levels fit depends on what each one holds, so the count is
    // not part of what is tested.
    const std::string abort =
        "******  B A T C H   R E C U R S I O N  exceeds STACK limits ******\r\n"
        "Recursion Count=";
    // aborted decides both the expected start of standard error and the exit code.
    struct Case {
        const char *name;
        std::string script;
        std::string out;
        bool aborted;
    } table[] = {
        {"CALL in 100 nested FORs", fors, "", true},
        {"CALL in 150 nested blocks", blocks, "", true},
        {"300 CALLs on one line", calls, "", true},
        {"200 CALLs on one line run", few, "x\r\n", false},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.name);
        const ProcessResult result = RunDriver(c.script);
        EXPECT_EQ(result.out, c.out);
        // rfind with position 0 can match only at the start, so this asks whether the errors begin
        // with the message. It is compared with aborted, so the 200 CALLs must not produce it. The
        // text shown on failure is cut to 200 characters.
        EXPECT_EQ(result.err.rfind(abort, 0) == 0, c.aborted) << result.err.substr(0, 200);
        EXPECT_EQ(result.code, c.aborted ? 1 : 0);
    }
}

// In a terminal, cls clears the screen but leaves the scroll-back with what came before.
TEST(Commands, ClsInATerminalKeepsTheScrollBack) {
    // The escape sequences are for a terminal, and script(1) supplies one. A machine without it
    // skips the test and does not fail it.
    if (!Exists("/usr/bin/script"))
        GTEST_SKIP() << "no script(1) to give the interpreter a terminal";
    TempDir dir;
    // script runs the command on a pseudo-terminal and passes on what it prints, and its own
    // record goes to /dev/null. The command is one string read by a shell, so the program's path
    // is quoted in case it holds blanks.
    const ProcessResult result = RunProcess(
        {"/usr/bin/script", "-qec", "\"" + InterpreterProgram() + "\" /C cls", "/dev/null"},
        dir.path());
    // ESC[2J erases the visible screen. It is searched for and not compared with the whole output,
    // as other sequences may stand around it.
    EXPECT_NE(result.out.find("\x1b[2J"), std::string::npos) << result.out;
    // ESC[3J is the sequence that erases the saved lines, so it must not occur anywhere in the
    // output.
    EXPECT_EQ(result.out.find("\x1b[3J"), std::string::npos) << "the scroll-back was erased";
}

// A batch file too big to hold (a driver script of millions of items) is read a block at a
// time as it runs: its lines are the ones a small file gives, across the blocks' edges too.
TEST(Commands, ABigBatchFileRunsAsASmallOneDoes) {
    // Long enough that it cannot lie within one block, so it has to be put together from several.
    const std::string longLine = "echo " + std::string(200000, 'x'); // three blocks and more
    // Each body is run twice, at the start of a small file and behind the padding. No output is
    // written down here, as the small file's run supplies it. A new body must print something, or
    // the check for empty output fails.
    const std::string bodies[] = {
        "echo one\r\necho two", // no line break at the end
        "echo a\x1a"
        "echo b\r\n", // Ctrl-Z ends a line too
        longLine + "\r\necho end\r\n",
        "(\r\necho in\r\necho block\r\n)\r\necho after\r\n",
        // A block's long first line is held while the lines after it are read, and so is a
        // short one that a long argument makes long.
        "(" + longLine + "\r\necho in\r\n" + longLine + "y\r\n)\r\necho after\r\n",
        "(echo %3 and the rest of the line, more than a few words\r\necho in\r\n)\r\n",
        "\r\n\r\necho x\r\n\n",
        "echo %1-%2\r\n",
    };
    // %3 is longer than a short text, within what one argument of a process may be.
    const std::string arguments = "\"t.bat\"  p q " + std::string(100000, 'r');
    // REM lines that print nothing, so the two runs should give the same output. Each number is
    // the line's own offset in the padding: the first line is "rem 0 of the padding", 22 bytes
    // with its line break, so the second says 22. A line read twice or from the wrong place can be
    // recognized by it.
    std::string padding;
    // Goes on until the text is longer than 1,048,576 bytes.
    while (padding.size() <= (1u << 20))
        padding += "rem " + std::to_string(padding.size()) + " of the padding\r\n";
    for (const std::string &body : bodies) {
        // Some bodies are over 200,000 characters long, so only the start is used to name the
        // case.
        SCOPED_TRACE(body.substr(0, 40));
        // Two folders, so that both scripts can be called t.bat. The same argument line serves
        // both runs, and a message with the script's name in it would be the same too.
        TempDir small, big;
        WriteFile(small / "t.bat", "@echo off\r\n" + body);
        WriteFile(big / "t.bat", "@echo off\r\n" + padding + body);
        const ProcessResult expected = RunInterpreter(arguments, small.path(), "");
        const ProcessResult streamed = RunInterpreter(arguments, big.path(), "");
        // Two runs that both did nothing would agree in everything below, so the reference run has
        // to have printed something.
        EXPECT_FALSE(expected.out.empty());
        EXPECT_EQ(streamed.out, expected.out);
        EXPECT_EQ(streamed.err, expected.err);
        EXPECT_EQ(streamed.code, expected.code);
    }
}

// A batch file that cannot be read is not taken as one that ended: the run says so and ends
// with an error, the lines after the CALL unrun. (/proc/self/mem under a batch file's name is
// a regular file whose first read fails, here the interpreter's own.)
TEST(Commands, ABatchFileThatCannotBeReadEndsTheRunWithAnError) {
    TempDir dir;
    // The link has to end in .bat to be taken as a batch file. "self" is whichever process opens
    // it, and reading starts at address 0, where a process normally has nothing mapped, so the
    // first read fails and no line is ever delivered.
    std::filesystem::create_symlink("/proc/self/mem", dir / "bad.bat");
    // The line after the CALL is the test: an empty batch file would return to it, a failed read
    // must not.
    WriteFile(dir / "cr.bat", "@echo off\r\necho before\r\ncall bad.bat\r\necho after\r\n");
    const ProcessResult result = RunInterpreter("cr.bat", dir.path());
    EXPECT_EQ(result.out, Crlf("before\n"));
    // A read error has its own message, different from the one for a CALL of a name that is not
    // found.
    EXPECT_EQ(result.err, Crlf("The system cannot read from the specified device.\n"));
    EXPECT_EQ(result.code, 1);
}

// Folders the run made are found again through another case, one by one and past the count
// after which the run lists its folder whole: the same errors, the same folders.
TEST(Commands, FoldersTheRunMadeAreFoundThroughAnotherCase) {
    // The two lists are the FOR sets, a1 to a24 and A1 to A24, and err holds the complaints of the
    // second loop, one for each folder in the same order.
    std::string lower, upper, err;
    for (int i = 1; i <= 24; ++i) {
        // The inner parentheses make a std::string first. Without them the line would add two C
        // strings, which does not compile.
        lower += (i > 1 ? "," : "") + ("a" + std::to_string(i));
        upper += (i > 1 ? "," : "") + ("A" + std::to_string(i));
        // The second loop runs "md t%%i", so the message has the name as typed there, tA1, and not
        // Ta1 as the folder is called.
        err += "A subdirectory or file tA" + std::to_string(i) + " already exists.\r\n";
    }
    TempDir dir;
    WriteFile(dir / "x", "x");
    // The first loop makes Ta1 to Ta24. TA3 then has to lead to Ta3, and the second loop finds all
    // 24 names taken. TA24 is looked up after that, and tA25 is new, so it must be made and not be
    // mistaken for one of the others.
    WriteFile(dir / "t.bat", "@echo off\r\n"
                             "for %%i in (" +
                                 lower +
                                 ") do md T%%i\r\n"
                                 "copy x TA3\\y\r\n" // while known by its fingerprint
                                 "for %%i in (" +
                                 upper +
                                 ") do md t%%i\r\n"
                                 "copy x TA24\\y\r\n" // once the folder was listed whole
                                 "md tA25\r\n");
    const ProcessResult result = RunInterpreter("\"t.bat\"  ", dir.path(), "");
    // All 24 complaints and nothing else: an error from either COPY or from the last MD would show
    // here.
    EXPECT_EQ(result.err, err);
    // The last folder was first made by "md tA25" and keeps that spelling, while the other 24 keep
    // the one from the first loop.
    for (int i = 1; i <= 25; ++i)
        EXPECT_TRUE(IsDirectory(dir / ((i < 25 ? "Ta" : "tA") + std::to_string(i)))) << i;
    // On a file system that tells cases apart, a failed lookup would have made a second folder,
    // tA1, beside Ta1.
    EXPECT_FALSE(fs::exists(dir / "tA1"));
    // The copy went to TA3\y and has to be in the folder as first spelled. The next line checks
    // the same for the later lookup.
    EXPECT_TRUE(fs::exists(dir / "Ta3/y"));
    EXPECT_TRUE(fs::exists(dir / "Ta24/y"));
}
