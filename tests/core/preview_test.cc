// What the question says a Create will do, read from the folder before anything is written,
// and the Create that is refused because it would lose data.
#include <gtest/gtest.h>

#include "core/create_run.h"
#include "core/folder_look.h"
#include "core/name_form.h"
#include "core/preview.h"
#include "tests/support/recording_platform.h"

namespace {

using testing_support::RecordingPlatform;
using Kind = platform::FileState::Kind;

// A disk of these files (a trailing backslash makes a folder), sizes and times alike.
void Lay(RecordingPlatform &system, std::initializer_list<std::string> names) {
    // Each name is a copy, because the strings of an initializer_list are const and a folder's
    // trailing backslash has to come off.
    for (std::string name : names) {
        // back() needs at least one character, so no name in the list may be empty.
        const bool folder = name.back() == '\\';
        if (folder)
            name.pop_back();
        // The key carries no trailing backslash: "Test01\" is stored as "Test01", and only the
        // kind tells the folder from a file.
        system.disk[name] = {folder ? Kind::Folder : Kind::File, 1, 1};
    }
}

// Settings that differ from the defaults in the sequence alone, so the texts expected of them rest
// on the default forms test.in# and test.ou#.
core::CreateSettings WithList(std::string list) {
    core::CreateSettings settings;
    settings.TestSeq = std::move(list);
    return settings;
}

TEST(CreatePreview, SaysWhatTheCreateWillMakeOfThisFolder) {
    // In the second row nine items give eight tests, because 03 stands twice. Eight tests need 16
    // files; test.in01, test.ou01, test.in02 and test.ou08 are there, so 12 are missing: five are
    // named and "and 7 more" stands for the rest. Only test 01 has both of its files.
    const struct {
        const char *name;
        core::CreateSettings settings;
        std::initializer_list<std::string> disk;
        // Compared as a whole, line breaks included. Items that differ only in case make one
        // folder: "a,A" counts as one test, Testa, and the repeat is named as typed, TestA. A
        // caret drops out of a name, so 0^1 is checked as 01 and its files are found; 0* is the
        // one test that cannot be checked.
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
         "Folder: /home/user/tests\n2 tests: Test0* ... Test01.\nEach test that can be checked "
         "has both files.\n1 test "
         "cannot be checked: its names hold a pattern or characters the interpreter rewrites."},
        {"an empty list",
         WithList(""),
         {},
         "Folder: /home/user/tests\nNo tests: the Test "
         "Sequence names none."},
        {"an operator",
         WithList("01&02"),
         {},
         "Folder: /home/user/tests\nThe Test Sequence is more than a list of names: its tests "
         "cannot be counted before the run."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new platform for each row, so that neither the files laid nor the folder reads
        // recorded carry over into the next one.
        RecordingPlatform system;
        Lay(system, c.disk);
        EXPECT_EQ(core::CreatePreview(system, c.settings), c.explanation);
        // The working folder, once; a list that is more than a list needs no look.
        const bool plain = std::string(c.name) != "an operator";
        // Comparing the whole vector checks the number of reads as well as the folder, so a second
        // look at the same folder fails. The expectation hangs on the row's name: renaming the
        // operator row means changing the comparison above too.
        EXPECT_EQ(system.foldersRead, (plain ? std::vector<std::string>{""}
                                             : std::vector<std::string>{}));
    }
}

// Both copies named alike as the system names files (case, and the dots and blanks Windows
// drops at a name's end) would let the output copy overwrite the input copy in every folder.
TEST(LossOfData, BothCopiesNamedAlikeAreRefused) {
    // The clash is judged on the joined names, not field by field: "a" with "b.c" and "a.b" with
    // "c" both give a.b.c and are refused. A common beginning is no clash, as test.in and test.in2
    // show.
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
        // No files are laid here, so the refusals expected below come from the names in the
        // settings alone.
        RecordingPlatform system;
        core::CreateSettings settings;
        settings.Input = c.input;
        settings.ExtInp = c.extInp;
        settings.Output = c.output;
        settings.ExtOut = c.extOut;
        const auto refusal = core::LossOfData(system, settings);
        EXPECT_EQ(refusal.has_value(), c.refused);
        if (refusal) {
            // rfind with position 0 can match only at the start, so this is a prefix check that
            // leaves the rest of the message free. The name shown is the input copy's as typed:
            // the second row expects test.IN, not test.in.
            EXPECT_EQ(refusal->rfind("Both copies of each test would be named " +
                                         std::string(c.input) + "." + c.extInp + ":",
                                     0),
                      0u)
                << *refusal;
        }
    }
}

TEST(NameForm, AnIndexIsTheSameNonEmptyTextAtEveryMark) {
    // The text outside the marks matches without regard to case, while the index keeps its leading
    // zeros and may hold letters and dashes. With two marks both must stand for the same text:
    // 7-7.in gives 7, 7-8.in gives nothing. A form without a mark gives no index even for a name
    // equal to it.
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
        // Both sides are tested because the check above does not stop the test on failure: a wrong
        // result would otherwise lead to reading an empty optional or a null pointer.
        if (index && c.index) {
            EXPECT_EQ(*index, c.index);
        }
    }
    RecordingPlatform system;
    // The form's folder part must match as well. input00.txt beside the folder would give a second
    // 00 if only the last part of the name were compared, and notes.txt inside it does not follow
    // the form.
    Lay(system,
        {"input\\", "input\\input00.txt", "input\\input01.txt", "input\\notes.txt", "input00.txt"});
    core::FolderLook look(system);
    EXPECT_EQ(core::IndicesOfForm(look, "input\\input#.txt"),
              (std::vector<std::string>{"00", "01"}));
}

// Fill from Folder on small folders in the forms of real sets of test data.
TEST(FillFromFolder, FindsTheIndicesOfTheInputFilesInNaturalOrder) {
    // Only input files decide the list: in the row with gaps just 1 has an output file, yet 2, 10
    // and 100 are listed too. In the first row the form # fits every name, 01.a included, but the
    // answers must stay out of the list. Runs of digits are ordered by value even inside a name,
    // so C1-9 comes before C1-10.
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
        RecordingPlatform system;
        Lay(system, c.disk);
        core::CreateSettings settings;
        settings.TmpInp = c.tmpInp;
        settings.TmpOut = c.tmpOut;
        const core::FolderFill fill = core::FillFromFolder(system, settings);
        EXPECT_EQ(fill.list.has_value(), c.list != nullptr);
        if (fill.list && c.list) {
            EXPECT_EQ(*fill.list, c.list);
        }
    }
}

// When no file follows Temp Input's form, the box names the form and the forms the folder's
// files follow, with their counts, so that the user can type one.
TEST(FillFromFolder, NothingThereNamesTheFormsTheFilesFollow) {
    RecordingPlatform system;
    // Each number turns into the mark, so 1.in, 2.in and 3.in count as three files of the form
    // #.in. README holds no number and is not reported as a form.
    Lay(system, {"1.in", "2.in", "3.in", "1.out", "2.out", "3.out", "README"});
    const core::FolderFill fill = core::FillFromFolder(system, core::CreateSettings{});
    EXPECT_FALSE(fill.list);
    EXPECT_EQ(fill.message,
              "No file in the folder follows the Temp Input form test.in#.\nThe folder's files "
              "follow these forms: #.in (3 files), #.out (3 files).\nType the form of the input "
              "files into Temp Input, with # for the index.");
    EXPECT_TRUE(core::NaturalLess("1", "1a"));
    EXPECT_TRUE(core::NaturalLess("1b", "2"));
    // By value 2 comes before 10, where a comparison of characters would put 10 first.
    EXPECT_TRUE(core::NaturalLess("2", "10"));
    // Equal values still need an order, or two different names would count as equal in a sort; the
    // one with fewer leading zeros goes first.
    EXPECT_TRUE(core::NaturalLess("1", "01"));
    EXPECT_FALSE(core::NaturalLess("10", "9"));
}

} // namespace
