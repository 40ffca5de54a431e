// What the question says a Create will do, read from the folder before anything is written,
// and the Create that is refused because it would lose data.
#include <algorithm>
#include <gtest/gtest.h>

#include "core/create_run.h"
#include "core/folder_look.h"
#include "core/name_form.h"
#include "core/outcome.h"
#include "core/preview.h"
#include "tests/support/recording_platform.h"

namespace {

using testing_support::RecordingPlatform;
using Kind = platform::FileState::Kind;

// A disk of these files, sizes and times alike: a trailing backslash makes a folder, a
// trailing '@' a link that leads nowhere, a trailing '|' a FIFO.
void Lay(RecordingPlatform &system, std::initializer_list<std::string> names) {
    // The name is taken by value, because the list's strings are const and the mark is cut off
    // below. It must not be empty: back() on an empty string is undefined.
    for (std::string name : names) {
        Kind kind = Kind::File;
        switch (name.back()) {
        case '\\':
            kind = Kind::Folder;
            break;
        case '@':
            kind = Kind::Missing;
            break;
        case '|':
            kind = Kind::Other;
            break;
        }
        if (kind != Kind::File)
            name.pop_back();
        // The name goes into the set of links as well as onto the disk, where its kind is Missing.
        // That lets the preview tell a link that leads to no file from a name that is simply not
        // found.
        if (kind == Kind::Missing)
            system.links.insert(name);
        // Size 1 and time 1 for every entry, so no two files differ by these; a test that needs a
        // stale copy has to set its own state. A name laid twice keeps the kind it was given last.
        system.disk[name] = {kind, 1, 1};
    }
}

// Fill from Folder over a disk of these files (as Lay lays them), with the two forms.
core::FolderFill FillOf(std::initializer_list<std::string> disk, const char *tmpInp,
                        const char *tmpOut) {
    // The platform and the settings end with this call, while the tests read the returned fill
    // afterwards, so the fill must own its texts and not point into either of them.
    RecordingPlatform system;
    Lay(system, disk);
    core::CreateSettings settings;
    settings.TmpInp = tmpInp;
    settings.TmpOut = tmpOut;
    return core::FillFromFolder(system, settings);
}

// Only the list departs from the defaults, so the tables that use this rest on the default forms
// test.in# and test.ou#; changing those defaults changes the expected texts too.
core::CreateSettings WithList(std::string list) {
    core::CreateSettings settings;
    settings.TestSeq = std::move(list);
    return settings;
}

// The counts in the texts can be checked by hand. In the case with missing files, nine items name
// eight folders, as 03 comes twice. Eight tests need sixteen sources and four are laid, so twelve
// are not found: five are named and "7 more" stands for the rest. Only 01 has both of its files.
TEST(CreatePreview, SaysWhatTheCreateWillMakeOfThisFolder) {
    const struct {
        const char *name;
        // In the case with the caret, the loop uses the caret up, so 0^1 is test 01 and its two
        // files are found. 0* is a pattern and cannot be checked, so it is counted among the 2
        // tests but kept out of the sentence about files.
        core::CreateSettings settings;
        // The entries carry Lay's marks. In the case of sources that are no files, Test01's input
        // is a folder, Test02's a link to nothing and Test03's output a FIFO. That leaves Test04
        // as the 1 with both files, and the other three are named by what they are, not as "not
        // found".
        std::initializer_list<std::string> disk;
        const char *explanation;
    } cases[] = {
        {"every file there",
         WithList("01,02,03"),
         {"test.in01", "test.ou01", "test.in02", "test.ou02", "test.in03", "test.ou03"},
         "Folder: /home/user/tests\n3 tests: Test01 ... Test03.\nEach has both files."},
        {"missing files, folders there, a repeated item",
         WithList("01,02,03,03,04,05,06,07,08"),
         {"test.in01", "test.ou01", "Test01\\", "test.in02", "Test02\\", "test.ou08"},
         "Folder: /home/user/tests\n8 tests: Test01 ... Test08.\n1 has both files; not found: "
         "test.ou02, test.in03, test.ou03, test.in04, test.ou04, and 7 more.\n2 Test folders "
         "exist already: their copies will be replaced.\n1 item names a folder that an earlier "
         "item names (Test03): the folder is made once and holds the copies of the last item "
         "that names it."},
        {"items of other case",
         WithList("a,A"),
         {"test.ina", "test.oua"},
         "Folder: /home/user/tests\n1 test: Testa.\nIt has both files.\n1 item names a folder "
         "that an earlier item names (TestA): the folder is made once and holds the copies of "
         "the last item that names it."},
        {"Add zero unchecked on names with zeros: no file follows either form",
         WithList("1,2"),
         {"01.in", "01.out", "02.in", "02.out"},
         "Folder: /home/user/tests\n2 tests: Test1 ... Test2.\n0 have both files; not found: "
         "test.in1, test.ou1, test.in2, test.ou2.\nNo file in the folder follows the Temp "
         "Input form test.in#.\nNo file in the folder follows the Temp Output form test.ou#."},
        {"a pattern and a caret",
         WithList("0*,0^1"),
         {"test.in01", "test.ou01"},
         "Folder: /home/user/tests\n2 tests: Test0* ... Test01.\nThe loop reads an item of the "
         "Test Sequence otherwise than written: 0^1 as 01.\nEach test that can be checked "
         "has both files.\n1 test "
         "cannot be checked: its names hold a pattern or characters the interpreter rewrites."},
        {"an empty list",
         WithList(""),
         {},
         "Folder: /home/user/tests\nNo tests: the Test "
         "Sequence names none."},
        {"an unclosed quote",
         WithList("01,\"02"),
         {},
         "Folder: /home/user/tests\nThe Test Sequence is more than a list of names: its tests "
         "cannot be counted before the run."},
        {"sources that are no files",
         WithList("01,02,03,04"),
         {"test.in01\\", "test.ou01", "test.in02@", "test.ou02", "test.in03", "test.ou03|",
          "test.in04", "test.ou04"},
         "Folder: /home/user/tests\n4 tests: Test01 ... Test04.\n1 has both files.\nNo copy "
         "can be made of test.in01 (a folder), test.in02 (a link that leads to no file), "
         "test.ou03 (not a regular file): only regular files are copied."},
        {"names of one form in one folder",
         WithList("01,02"),
         {"test.in01", "TEST.IN01", "test.ou01", "test.in02", "test.ou02"},
         "Folder: /home/user/tests\n2 tests: Test01 ... Test02.\nEach has both files.\nNames "
         "that differ only in case, which the system may take one for the other: test.in01 and "
         "TEST.IN01."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPlatform system;
        Lay(system, c.disk);
        EXPECT_EQ(core::CreatePreview(system, c.settings), c.explanation);
        // The working folder, once; a list that is more than a list needs no look.
        const bool plain = std::string(c.name) != "an unclosed quote";
        // The empty string stands for the working folder itself. Existing Test folders are
        // reported from that one read, so Test01 and Test02 do not appear here even where they are
        // laid. The list without a look is recognised by its case name: renaming that case means
        // changing the comparison above as well.
        EXPECT_EQ(system.foldersRead,
                  (plain ? std::vector<std::string>{""} : std::vector<std::string>{}));
    }
}

// Both copies named alike as the system names files (case, and the dots and blanks Windows
// drops at a name's end) would let the output copy overwrite the input copy in every folder.
TEST(LossOfData, BothCopiesNamedAlikeAreRefused) {
    // The whole names are compared, not field with field: a with b.c and a.b with c both give
    // a.b.c and are refused, though no two fields match. "in." equals "in" because the dot at the
    // end is dropped, while in2 shows that a common beginning is not enough.
    const struct {
        const char *input, *extInp, *output, *extOut;
        bool refused;
    } cases[] = {
        {"input", "txt", "input", "txt", true}, {"test", "IN", "test", "in", true},
        {"test", "", "test", "", true},         {"test", "in", "test", "in.", true},
        {"a", "b.c", "a.b", "c", true},         {"test", "in", "test", "out", false},
        {"test", "in", "test", "in2", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.input) + "." + c.extInp + " / " + c.output + "." + c.extOut);
        RecordingPlatform system;
        core::CreateSettings settings;
        settings.Input = c.input;
        settings.ExtInp = c.extInp;
        settings.Output = c.output;
        settings.ExtOut = c.extOut;
        const auto refusal = core::LossOfData(system, settings);
        EXPECT_EQ(refusal.has_value(), c.refused);
        if (refusal) {
            // rfind with position 0 can match only at the start, so this asks whether the text
            // begins so. The name appears as typed, with its dot even when the extension is empty,
            // as in "test.:". The rest of the wording is compared in the next test.
            EXPECT_EQ(refusal->rfind("Both copies of each test would be named " +
                                         std::string(c.input) + "." + c.extInp + ":",
                                     0),
                      0u)
                << *refusal;
        }
    }
}

// The output copy's name spelt so that the run makes it the input copy's: each is refused, and
// the box says how the run reads it.
TEST(LossOfData, ComparesTheNamesAsTheRunMakesThem) {
    // Each spelling ends up as a.in by its own way. A comma, blank, semicolon or equals sign ends
    // the name, so b falls away; the single percent sign, the caret and the quotes are used up;
    // a.out\..\a.in steps into a folder and out again; and the last one adds only a dot after a
    // backslash.
    for (const char *extOut :
         {"in,b", "in b", "in;b", "in=b", "in%", "in^", "\"in\"", "out\\..\\a.in", "in\\."}) {
        SCOPED_TRACE(extOut);
        RecordingPlatform system;
        core::CreateSettings settings;
        // Both copies share the stem a and the input's extension is plain, so the spelling of the
        // output's extension alone decides the result.
        settings.Input = settings.Output = "a";
        settings.ExtInp = "in";
        settings.ExtOut = extOut;
        const auto refusal = core::LossOfData(system, settings);
        // This has to be an ASSERT, because the next line reads the refusal. It leaves the whole
        // test, so after one spelling is not refused, the later ones are not tried.
        ASSERT_TRUE(refusal);
        // The text shows the typed name next to the name the run makes of it, since a.in,b and
        // a.in do not look alike to the user. It is compared whole, so a change of wording has to
        // be made here too.
        EXPECT_EQ(*refusal, "Both copies of each test would be named a.in: in every Test folder "
                            "the output copy would overwrite the input copy.\nThe run reads the "
                            "output copy's name a." +
                                std::string(extOut) +
                                " as a.in.\nGive the output copy another extension, or the input "
                                "copy another name or extension.");
    }
    // A name the run cannot make is no name of the input copy's: the outcome says it failed.
    RecordingPlatform system;
    core::CreateSettings settings;
    // With the other fields at their defaults, the copies would be test.in and test.in/. Taking
    // the slash for an ending that is dropped, like the dot in "in.", would refuse this Create
    // wrongly.
    settings.ExtOut = "in/";
    EXPECT_FALSE(core::LossOfData(system, settings));
}

// Before anything is asked or written: a field the run would read as a command, and a link the
// system cannot take away at a copy's place.
TEST(RefusedCreate, NamesWhatWouldRunAndTheLinksThatStay) {
    // One platform and one set of settings serve all four checks. Each fault is put right before
    // the next is set, so that a refusal can have only one cause.
    RecordingPlatform system;
    core::CreateSettings settings;
    // The first closing bracket ends the loop's list, and what follows it would run as a command.
    // The message quotes just 0) and not the whole field, because the blank after the bracket ends
    // that item.
    settings.TestSeq = "01,0) do copy nul test.ou01 & rem (,02";
    EXPECT_EQ(core::RefusedCreate(system, settings),
              "The Test Sequence field holds \")\" in 0), which the run reads as the end of the "
              "loop's list, so that the rest would run as commands.\nNothing has been written. "
              "Take it out of the field, or put the name in double quotes.");
    settings.TestSeq = "01,02";
    // The field holds a backslash and the letter n, not a line break: the C++ literal doubles the
    // backslash. A folder in with a file new#.txt is thus enough to break the loop's line. Quotes
    // would not help here, and the advice leaves them out.
    settings.TmpInp = "in\\new#.txt";
    EXPECT_EQ(core::RefusedCreate(system, settings),
              "The Temp Input field holds \"\\n\" in in\\new#.txt, which the script reads as "
              "the end of the loop's line, so that the rest of it would run as a command of its "
              "own.\nNothing has been written. Take it out of the field.");
    settings.TmpInp = "test.in#";
    // The counter-check: with the list and the form put right and nothing on the disk, no refusal
    // is left. The one that follows therefore comes from the link.
    EXPECT_FALSE(core::RefusedCreate(system, settings));
    Lay(system, {"Test01\\", "Test01\\test.in", "Test02\\"});
    // False stands for a COPY that writes through a link instead of replacing it, which is what
    // makes the link a danger to the file it leads to. Test02 is there without a link and must not
    // be named.
    system.copyReplacesLinks = false;
    system.stayingLinks = {"Test01\\test.in"};
    EXPECT_EQ(core::RefusedCreate(system, settings),
              "A copy's name leads to another file: Test01\\test.in.\nThe run would write "
              "through it into the file outside the Test folder, and this system cannot take a "
              "link of this kind away without deleting what it leads to. Nothing has been "
              "written or deleted.\nMove or delete it yourself, then Create again.");
    // The platform records writes, questions and links it takes away in calls. An empty record
    // after all four checks bears out the message's "Nothing has been written or deleted".
    EXPECT_TRUE(system.calls.empty() || system.calls == std::vector<std::string>{});
}

// The table holds the edges of the rule. test.in leaves nothing for the mark in test.in#, so it
// has no index. 7-8.in gives two marks different texts and fails where 7-7.in gives 7. A form
// without a mark is followed by no name, not even its own. Case does not count outside the mark.
TEST(NameForm, AnIndexIsTheSameNonEmptyTextAtEveryMark) {
    const struct {
        const char *form, *name, *index; // nullptr: the name does not follow the form
    } cases[] = {
        {"test.in#", "test.in01", "01"},
        {"test.in#", "TEST.IN01", "01"},
        {"#", "01", "01"},
        {"#.a", "01.a", "01"},
        {"test.in#", "test.in", nullptr},
        {"#-#.in", "7-7.in", "7"},
        {"#-#.in", "7-8.in", nullptr},
        {"input#.txt", "input00.txt", "00"},
        {"test.in", "test.in", nullptr},
        {"#.in", "001-n1-lr.in", "001-n1-lr"},
        {"#.in", "1.ans", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + c.name);
        const auto index = core::IndexOf(c.form, c.name);
        EXPECT_EQ(index.has_value(), c.index != nullptr);
        // Both sides are tested, so a case that disagrees is reported by the line above and
        // neither an empty optional nor a null pointer is read here.
        if (index && c.index) {
            EXPECT_EQ(*index, c.index);
        }
    }
    RecordingPlatform system;
    // A form with a folder in it is matched against that folder's files only. The input00.txt in
    // the working folder must not give a second 00, notes.txt does not follow the form, and the
    // indices come back without the folder.
    Lay(system,
        {"input\\", "input\\input00.txt", "input\\input01.txt", "input\\notes.txt", "input00.txt"});
    core::FolderLook look(system);
    EXPECT_EQ(core::IndicesOfForm(look, "input\\input#.txt"),
              (std::vector<std::string>{"00", "01"}));
}

// Fill from Folder on small folders in the forms of real sets of test data.
TEST(FillFromFolder, FindsTheIndicesOfTheInputFilesInNaturalOrder) {
    // In the first case 01.a follows the form # as well, but it is the output of 01 under #.a and
    // so no test of its own. An input needs no output to be listed: 10 is taken from input10.txt
    // alone. Numbers are compared inside a name too, which puts C1-9 before C1-10.
    const struct {
        const char *name, *tmpInp, *tmpOut;
        std::initializer_list<std::string> disk;
        const char *list; // nullptr: nothing follows the form
    } cases[] = {
        {"an input and its answer of one stem: 01 and 01.a",
         "#",
         "#.a",
         {"01", "01.a", "02", "02.a", "10", "10.a", "03", "03.a"},
         "01,02,03,10"},
        {"folders of their own",
         "input\\input#.txt",
         "output\\output#.txt",
         {"input\\", "input\\input01.txt", "input\\input00.txt", "input\\input10.txt",
          "input\\notes.md", "output\\", "output\\output00.txt"},
         "00,01,10"},
        {"named stems",
         "#.in",
         "#.ans",
         {"001-n1-lr.in", "001-n1-lr.ans", "002-big.in"},
         "001-n1-lr,002-big"},
        {"gaps", "#.in", "#.out", {"1.in", "100.in", "2.in", "10.in", "1.out"}, "1,2,10,100"},
        {"letters in the indices",
         "test.in#",
         "test.ou#",
         {"test.in14a", "test.in01a", "test.in2", "test.in01", "test.ou01", "Test01\\"},
         "01,01a,2,14a"},
        {"groups", "#.in", "#.out", {"C1-10.in", "C2-1.in", "C1-9.in"}, "C1-9,C1-10,C2-1"},
        {"the default form, none there", "test.in#", "test.ou#", {"1.in", "2.in"}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The disks are laid out of order on purpose for the comparison: 10 comes before 03 in the
        // first one, and test.in14a leads the one with letters. A list in the order of the folder
        // would fail.
        const core::FolderFill fill = FillOf(c.disk, c.tmpInp, c.tmpOut);
        EXPECT_EQ(fill.list.has_value(), c.list != nullptr);
        if (fill.list && c.list) {
            EXPECT_EQ(*fill.list, c.list);
        }
    }
}

// A folder's names are outside input: Fill takes only indices the run reads as exactly
// themselves, one for each folder, and of the forms whose '#' takes a whole name only files in
// the shape of the tests; the box after the fill says what was left out and why.
TEST(FillFromFolder, TakesOnlyWhatTheRunCarriesAsThatOneItem) {
    // In the package's case the form # takes any name, so the shape of the names has to decide. 03
    // has no output but is a number like 01 and 02, and stays. Seven others are left out: five are
    // named, and problem.xml and wipe.bat are the "2 more".
    const struct {
        const char *name, *tmpInp, *tmpOut;
        std::initializer_list<std::string> disk;
        // The note groups the files by the reason they were left out, each group with its own
        // count. Not everything passed over is in it: the folder test.in04 goes unmentioned, and
        // so does the name that climbs out of the folder, which is missing from the count of 3.
        const char *list, *note;
    } cases[] = {
        {"a name that runs a command, names that part, a name that climbs out",
         "test.in#",
         "test.ou#",
         {"test.in01", "test.ou01", "test.in02", "test.ou02",
          "test.in0) do copy nul test.ou01 & rem (", "test.in03,04", "test.in05 06",
          "test.in1\\..\\..\\up"},
         "01,02",
         "3 files were left out: their names hold characters the run reads as commands or "
         "separators: test.in0) do copy nul test.ou01 & rem (, test.in03,04, test.in05 06."},
        {"names of one folder",
         "test.in#",
         "test.ou#",
         {"test.in01", "TEST.IN01", "test.ou01", "test.ina", "test.inA", "test.in02"},
         "01,02,A",
         "2 files were left out: they name the same test folders as other files, as the system "
         "compares names: TEST.IN01, test.ina."},
        {"bytes that are no text, a line break, a device, a trailing dot",
         "#.in",
         "#.out",
         {"01.in", "01.out", "a\xff.in", "b\nc.in", "CON.in", "x..in"},
         "01",
         "1 file was left out: its name holds characters the run reads as commands or "
         "separators: b\\x0ac.in.\n2 files were left out: their names would make folders other "
         "than their own Test folders: CON.in, x..in.\n1 file was left out: its name is not "
         "text the Test Sequence can hold: a\\xff.in."},
        {"a package's own files beside its tests",
         "#",
         "#.a",
         {"01", "01.a", "02", "02.a", "03", "check.cpp", "check.exe", "doall.bat", "problem.xml",
          "wipe.bat", "01.o", "03.o", "files\\"},
         "01,02,03",
         "7 files were left out: they have no output file and are not named as the tests are: "
         "01.o, 03.o, check.cpp, check.exe, doall.bat, and 2 more."},
        {"an output without its input",
         "input\\input#.txt",
         "output\\output#.txt",
         {"input\\", "input\\input00.txt", "output\\", "output\\output00.txt",
          "output\\output01.txt"},
         "00",
         "1 output file has no input file: output\\output01.txt."},
        {"sources that are no files",
         "test.in#",
         "test.ou#",
         {"test.in01", "test.in02@", "test.in03|", "test.in04\\"},
         "01",
         "2 files were left out: they are not regular files: test.in02, test.in03."},
        {"nothing left", "test.in#", "test.ou#", {"test.in1&2"}, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const core::FolderFill fill = FillOf(c.disk, c.tmpInp, c.tmpOut);
        EXPECT_EQ(fill.list.has_value(), c.list != nullptr);
        if (fill.list && c.list) {
            EXPECT_EQ(*fill.list, c.list);
            // The note is compared only where a list is expected. The last case has a null pointer
            // here, and comparing a string with that is undefined.
            EXPECT_EQ(fill.note, c.note);
        }
        // The text belongs to the single case without a list. Another such case with a different
        // form or different files would need a message of its own in the table.
        if (!c.list) {
            EXPECT_EQ(fill.message,
                      "No file in the folder that follows the Temp Input form test.in# can be a "
                      "test.\n1 file was left out: its name holds characters the run reads as "
                      "commands or separators: test.in1&2.");
        }
    }
}

// From the default fields, Fill finds the forms of a folder in each of the real sets' layouts
// and offers them with the tests they give; a folder of two layouts offers the one with more
// tests and names the other.
TEST(FillFromFolder, FindsTheFormsOfTheRealSetsLayouts) {
    // With as many samples as tests, both pairs of forms give 2 tests, and #.in is still offered
    // before sample#.in. Although sample1.in would follow #.in as well, the list holds only 1, 2
    // and 3. In the .sol case t3.in has no output and counts all the same, which makes 3 tests.
    const struct {
        const char *name;
        std::initializer_list<std::string> disk;
        const char *tmpInp, *tmpOut, *list, *detail; // tmpInp nullptr: nothing offered
    } cases[] = {
        {"an input and its answer of one stem",
         {"01", "01.a", "02", "02.a", "10", "10.a", "check.cpp", "problem.xml", "doall.bat"},
         "#",
         "#.a",
         "01,02,10",
         "3 tests: 01 ... 10."},
        {"folders of their own",
         {"input\\", "input\\input00.txt", "input\\input01.txt", "output\\", "output\\output00.txt",
          "output\\output01.txt"},
         "input\\input#.txt",
         "output\\output#.txt",
         "00,01",
         "2 tests: 00 ... 01."},
        {".in and .ans",
         {"1.in", "1.ans", "2.in", "2.ans"},
         "#.in",
         "#.ans",
         "1,2",
         "2 tests: 1 ... 2."},
        {".res, and the outputs first in the folder",
         {"1.res", "2.res", "1.in", "2.in"},
         "#.in",
         "#.res",
         "1,2",
         "2 tests: 1 ... 2."},
        {".dat with .true",
         {"a1.dat", "a1.true", "a2.dat", "a2.true"},
         "a#.dat",
         "a#.true",
         "1,2",
         "2 tests: 1 ... 2."},
        {".sol",
         {"t1.in", "t1.sol", "t2.in", "t2.sol", "t3.in"},
         "t#.in",
         "t#.sol",
         "1,2,3",
         "3 tests: 1 ... 3."},
        {"named stems",
         {"001-n1-lr.in", "001-n1-lr.ans", "002-big.in", "002-big.ans"},
         "#.in",
         "#.ans",
         "001-n1-lr,002-big",
         "2 tests: 001-n1-lr ... 002-big."},
        {"groups",
         {"C1-1.in", "C1-1.ans", "C1-2.in", "C1-2.ans", "C2-1.in", "C2-1.ans", "C5-15.in",
          "C5-15.ans", "C5-14.in", "C5-14.ans"},
         "#.in",
         "#.ans",
         "C1-1,C1-2,C2-1,C5-14,C5-15",
         "5 tests: C1-1 ... C5-15."},
        {"a named set",
         {"tictactoe.g1.01.in", "tictactoe.g1.01.out", "tictactoe.g1.02.in", "tictactoe.g1.02.out"},
         "tictactoe.g1.#.in",
         "tictactoe.g1.#.out",
         "01,02",
         "2 tests: 01 ... 02."},
        {"letters",
         {"G07A.in", "G07A.out", "G07B.in", "G07B.out", "G08A.in", "G08A.out"},
         "#.in",
         "#.out",
         "G07A,G07B,G08A",
         "3 tests: G07A ... G08A."},
        {"samples beside the tests",
         {"sample1.in", "sample1.out", "sample2.in", "sample2.out", "1.in", "1.ans", "2.in",
          "2.ans", "3.in", "3.ans"},
         "#.in",
         "#.ans",
         "1,2,3",
         "3 tests: 1 ... 3.\nThe folder also holds 2 tests under the forms sample#.in and "
         "sample#.out."},
        {"as many samples as tests",
         {"sample1.in", "sample1.out", "sample2.in", "sample2.out", "1.in", "1.ans", "2.in",
          "2.ans"},
         "#.in",
         "#.ans",
         "1,2",
         "2 tests: 1 ... 2.\nThe folder also holds 2 tests under the forms sample#.in and "
         "sample#.out."},
        {"no tests at all", {"README", "notes.txt", "photo.png"}, nullptr},
        {"forms the run would read otherwise",
         {"a&1.in", "a&1.out", "a&2.in", "a&2.out"},
         "#.in",
         "#.out",
         nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPlatform system;
        Lay(system, c.disk);
        const core::FolderFill fill = core::FillFromFolder(system, core::CreateSettings{});
        // The forms are offered, not applied: the fill's own list stays empty, and the list that
        // goes with the new forms is in found, next to the question.
        EXPECT_FALSE(fill.list);
        // An offer is expected only when both pointers are set. The README case leaves out its
        // later fields, which makes them null; the case with & names the forms that its files
        // follow but has no list, because the run could not carry those forms.
        EXPECT_EQ(fill.found.has_value(), c.tmpInp != nullptr && c.list != nullptr);
        EXPECT_EQ(fill.message.rfind("No file in the folder follows the Temp Input form "
                                     "test.in#.",
                                     0),
                  0u);
        // Without an offer there is nothing to read below. A case that wrongly has or lacks one
        // has already failed above.
        if (!fill.found || !c.list)
            continue;
        EXPECT_EQ(fill.found->tmpInp, c.tmpInp);
        EXPECT_EQ(fill.found->tmpOut, c.tmpOut);
        EXPECT_EQ(fill.found->list, c.list);
        // The question names the two forms but not the count, which stands in the detail. The
        // first part is made a std::string because two plain literals or pointers cannot be joined
        // with +.
        EXPECT_EQ(fill.found->question,
                  "Use the forms " + std::string(c.tmpInp) + " and " + c.tmpOut + "?");
        EXPECT_EQ(fill.found->detail, c.detail);
    }
}

// Where the interpreter parts folders at '/' too, a form written with '/' is the form with '\':
// Fill, the question and the outcome read it so.
TEST(FillFromFolder, AFormWithSlashesIsTheFormWithBackslashesWhereTheRunPartsAtBoth) {
    RecordingPlatform system;
    system.slashPartsFolders = true;
    // The disk's names are written with backslashes while the fields below use slashes, so a file
    // is found only if the form is turned round before it is compared.
    Lay(system, {"input\\", "input\\input00.txt", "input\\input01.txt", "output\\",
                 "output\\output00.txt", "output\\output01.txt"});
    core::CreateSettings settings;
    settings.TmpInp = "input/input#.txt";
    settings.TmpOut = "output/output#.txt";
    const core::FolderFill fill = core::FillFromFolder(system, settings);
    ASSERT_TRUE(fill.list);
    EXPECT_EQ(*fill.list, "00,01");
    // Fill's own result is handed on to the question and the outcome, so all three have to read
    // the slash alike. If one did not, the preview would report the files as not found.
    settings.TestSeq = *fill.list;
    EXPECT_EQ(core::CreatePreview(system, settings),
              "Folder: /home/user/tests\n2 tests: Test00 ... Test01.\nEach has both files.");
    const core::Outcome outcome = core::CheckOutcome(system, settings);
    ASSERT_EQ(outcome.listed.size(), 2u);
    // Nothing has run, so there are no Test folders. That the reason is "no folder" and not a
    // source that is not found shows that the outcome found the files through the slashes.
    EXPECT_EQ(outcome.listed[0].reason, "no folder");
    // The same disk and fields, with only the platform's rule changed: the slash no longer parts
    // folders, so the form matches nothing in the folder input and no list comes back.
    system.slashPartsFolders = false;
    EXPECT_FALSE(core::FillFromFolder(system, settings).list);
}

// When no file follows Temp Input's form, the box names the form and the forms the folder's
// files follow, with their counts, so that the user can type one.
TEST(FillFromFolder, NothingThereNamesTheFormsTheFilesFollow) {
    RecordingPlatform system;
    Lay(system, {"1.in", "2.in", "3.in", "1.out", "2.out", "3.out", "README"});
    const core::FolderFill fill = core::FillFromFolder(system, core::CreateSettings{});
    EXPECT_FALSE(fill.list);
    // README follows no form that a second file shares, and it is not among the forms named. The
    // six others make two forms of 3 files each.
    EXPECT_EQ(fill.message,
              "No file in the folder follows the Temp Input form test.in#.\nThe folder's files "
              "follow these forms: #.in (3 files), #.out (3 files).\nType the form of the input "
              "files into Temp Input, with # for the index.");
    // Numbers are compared by value before the letters after them: 1b comes before 2, and 2 before
    // 10, where plain text order would put 10 first. For equal values, as in 1 and 01, the one
    // with fewer zeros comes first.
    EXPECT_TRUE(core::NaturalLess("1", "1a"));
    EXPECT_TRUE(core::NaturalLess("1b", "2"));
    EXPECT_TRUE(core::NaturalLess("2", "10"));
    EXPECT_TRUE(core::NaturalLess("1", "01"));
    EXPECT_FALSE(core::NaturalLess("10", "9"));
    // Of equal numbers, the index that ends there first.
    std::vector<std::string> indices = {"14", "2a", "01a", "02", "01"};
    // std::sort needs a strict order, so two equal names must not each come before the other. Here
    // 02 goes before 2a although it has more zeros: that it ends after the number counts first,
    // and the zeros decide only when nothing else does.
    std::sort(indices.begin(), indices.end(), core::NaturalLess);
    EXPECT_EQ(indices, (std::vector<std::string>{"01", "01a", "02", "2a", "14"}));
}

} // namespace
