// The lines of creach.bat and cr.bat.
#include "core/scripts.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include <gtest/gtest.h>

#include "core/text.h"

using core::BuildDriverScript;
using core::BuildEachScript;
using core::CreateSettings;
using Lines = std::vector<std::string>;

TEST(BuildEachScript, IsTheFiveFixedLines) {
    // The arguments are the index, then source and target name of the input, then the same for the
    // output. Called with 01 test.in01 test.in test.ou01 test.out, the script makes Test01 and
    // copies test.in01 to Test01\test.in and test.ou01 to Test01\test.out.
    const Lines expected = {"@echo off", "md Test%1", "copy %2 Test%1\\%3", "copy %4 Test%1\\%5",
                            "echo --- Done Test%1 ---"};
    EXPECT_EQ(BuildEachScript(), expected);
}

TEST(BuildDriverScript, DefaultSettingsGiveTheThreeDriverLines) {
    // The last two literals have no comma between them and join into one line, so the vector has
    // three elements. A batch file needs the loop variable's percent sign doubled, hence %%i
    // wherever a form has its mark.
    const Lines expected = {"@echo off", "cls",
                            "for %%i in (01,02,03,04,05,06,07,08,09,10) do call creach %%i "
                            "test.in%%i test.in test.ou%%i test.out"};
    EXPECT_EQ(BuildDriverScript(CreateSettings{}), expected);
}

TEST(BuildDriverScript, ThirdLineForFieldValues) {
    struct Case {
        const char *name;
        CreateSettings settings;
        // Usually one line; a line marker in a value makes it two.
        Lines tail; // the lines after "@echo off" and "cls"
    };
    // Starts from the defaults and hands the settings to the row's lambda by reference, so a row
    // states only the fields it changes.
    auto with = [](auto change) {
        CreateSettings s;
        change(s);
        return s;
    };
    const Case cases[] = {
        {"empty sequence",
         with([](CreateSettings &s) { s.TestSeq = ""; }),
         {"for %%i in () do call creach %%i test.in%%i test.in test.ou%%i test.out"}},
        {"names without and with several #",
         with([](CreateSettings &s) {
             // Without a mark the same source file is named for every test; with several, each
             // mark becomes %%i, so o#_#.# turns into o%%i_%%i.%%i.
             s.TmpInp = "data.txt";
             s.TmpOut = "o#_#.#";
         }),
         {"for %%i in (01,02,03,04,05,06,07,08,09,10) do call creach %%i data.txt test.in "
          "o%%i_%%i.%%i test.out"}},
        {"empty extensions keep the dot",
         with([](CreateSettings &s) {
             s.ExtInp = "";
             s.ExtOut = "";
             s.TestSeq = "1";
         }),
         {"for %%i in (1) do call creach %%i test.in%%i test. test.ou%%i test."}},
        {"any items, blanks, folder parts and drives as they are",
         with([](CreateSettings &s) {
             s.TestSeq = "1,1a,1b,2,3";
             s.TmpInp = "my data\\in #.txt";
             // Blanks get no quotes around them: the path goes into the line as typed, followed by
             // the dot and the extension.
             s.Input = "C:\\x y";
         }),
         {"for %%i in (1,1a,1b,2,3) do call creach %%i my data\\in %%i.txt C:\\x y.in "
          "test.ou%%i test.out"}},
        {"a line marker in a value breaks the line",
         with([](CreateSettings &s) { s.TestSeq = "1\\n2"; }),
         {"for %%i in (1", "2) do call creach %%i test.in%%i test.in test.ou%%i test.out"}},
        {"%2 in the sequence gets the input pattern",
         with([](CreateSettings &s) { s.TestSeq = "a%2b"; }),
         {"for %%i in (atest.in%%ib) do call creach %%i test.in%%i test.in test.ou%%i "
          "test.out"}},
        {"%1 in the sequence is inserted once",
         with([](CreateSettings &s) { s.TestSeq = "x%1y"; }),
         {"for %%i in (x%1y) do call creach %%i test.in%%i test.in test.ou%%i test.out"}},
        {"%5 in the input name reaches the output target",
         with([](CreateSettings &s) {
             // The values go in one after another by number, so a marker with a higher number
             // inside an inserted value is replaced in its turn: the input name %5.in becomes
             // test.out.in. The same rule turns a%2b in the sequence into atest.in%%ib, while %1
             // in the sequence stays, its own turn being over.
             s.Input = "%5";
             s.TestSeq = "1";
         }),
         {"for %%i in (1) do call creach %%i test.in%%i test.out.in test.ou%%i test.out"}},
        {"a non-ASCII name is kept byte for byte",
         with([](CreateSettings &s) {
             s.Input = "t\xc3\xa4st";
             s.TestSeq = "1";
         }),
         {"for %%i in (1) do call creach %%i test.in%%i t\xc3\xa4st.in test.ou%%i test.out"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Lines expected = {"@echo off", "cls"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(BuildDriverScript(c.settings), expected);
    }
}

namespace {

constexpr std::string_view kHead = "for %%i in (";
// This tail is right only for default forms and names. SetOf therefore works on lines built from
// WithSequence, which changes nothing but the sequence.
const std::string kTail = ") do call creach %%i test.in%%i test.in test.ou%%i test.out";

std::string Numbers(int from, int to, const char *separator = ",") {
    std::string text;
    // The separator goes before every number but the first, so none stands at either end; a range
    // with to below from gives an empty text.
    for (int i = from; i <= to; ++i)
        text += (i > from ? separator : "") + std::to_string(i);
    return text;
}

CreateSettings WithSequence(std::string sequence) {
    CreateSettings settings;
    settings.TestSeq = std::move(sequence);
    return settings;
}

// The set between "for %%i in (" and the default tail of one driver line.
std::string SetOf(const std::string &line) {
    // EXPECT, because ASSERT returns without a value and so cannot stand in a function that
    // returns a string.
    EXPECT_EQ(line.compare(0, kHead.size(), kHead), 0) << line.substr(0, 40);
    // Keeps the head and the tail from sharing characters, which the two other checks alone would
    // not notice.
    EXPECT_GE(line.size(), kHead.size() + kTail.size());
    EXPECT_EQ(line.substr(line.size() - kTail.size()), kTail);
    return line.substr(kHead.size(), line.size() - kHead.size() - kTail.size());
}

// The length of a plain set's first item: up to a delimiter outside quotes.
size_t FirstItemSize(const std::string &set) {
    // Delimiters between quotes belong to the item: for a set that begins with "a b,0" the result
    // is 7, both quotes counted. Carets and percent references get no special treatment, so this
    // suits only the plain sets below.
    bool quoted = false;
    for (size_t i = 0; i < set.size(); ++i) {
        if (set[i] == '"')
            quoted = !quoted;
        else if (!quoted && std::strchr(" \t,;=", set[i]))
            return i;
    }
    return set.size();
}

} // namespace

TEST(BuildDriverScript, ALoopPastTheLineLimitIsCarriedOverSeveralLoops) {
    struct Case {
        const char *name;
        std::string sequence;
        const char *separator; // what stands between two items of one line
    } cases[] = {
        {"Make 1..3000", Numbers(1, 3000), ","},
        {"Make 1..20000 with zeros",
         [] {
             std::string s;
             // Room for five digits and the terminating zero, enough up to 20000.
             char item[8];
             for (int i = 1; i <= 20000; ++i) {
                 std::snprintf(item, sizeof item, "%05d", i);
                 s += (i > 1 ? "," : "") + std::string(item);
             }
             return s;
         }(),
         ","},
        {"blanks and semicolons", Numbers(1, 4000, "; "), "; "},
        {"quoted items with blanks",
         [] {
             std::string s;
             // Each item holds a blank and a comma inside its quotes, so a cut at either would
             // break it. The blank after the last item is what the trimming further down removes.
             for (int i = 0; i < 2000; ++i)
                 s += "\"a b," + std::to_string(i) + "\" ";
             return s;
         }(),
         " "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Lines lines = BuildDriverScript(WithSequence(c.sequence));
        // More than three lines means that the loop was really split. It also guards the indexing
        // that follows.
        ASSERT_GT(lines.size(), 3u);
        EXPECT_EQ(lines[0], "@echo off");
        EXPECT_EQ(lines[1], "cls");
        // Every line within the limit, and the sets, joined again, give the items in order.
        std::string joined;
        for (size_t i = 2; i < lines.size(); ++i) {
            EXPECT_LE(lines[i].size(), core::kMaxScriptLine);
            // The delimiter at a cut appears on neither line, so it is put back between two sets
            // to regain the sequence.
            joined += (i > 2 ? c.separator : "") + SetOf(lines[i]);
        }
        std::string expected = c.sequence;
        while (!expected.empty() && expected.back() == ' ')
            expected.pop_back(); // a delimiter after the last item carries no item
        EXPECT_EQ(joined, expected);
        // The lines are full: the next item would not have fitted on the one before.
        for (size_t i = 2; i + 1 < lines.size(); ++i) {
            // Without this check a loop for each single item would pass as well, since its lines
            // are short and join correctly. The last line is left out because nothing follows it.
            EXPECT_GT(lines[i].size() + std::strlen(c.separator) +
                          FirstItemSize(SetOf(lines[i + 1])),
                      core::kMaxScriptLine);
        }
    }
}

TEST(BuildDriverScript, ALoopAtTheLimitStaysOneLine) {
    // A sequence whose for line is exactly the limit, and one byte more.
    const size_t frame = kHead.size() + kTail.size();
    std::string sequence = Numbers(1, 1300);
    // The x's form one last item that fills the line to the byte. Head and tail take 71 bytes and
    // the numbers 1 to 1300 with their commas 5392; the 1 is the comma before the x's. The numbers
    // must stay short enough for this unsigned subtraction not to wrap.
    sequence += "," + std::string(core::kMaxScriptLine - frame - sequence.size() - 1, 'x');
    Lines lines = BuildDriverScript(WithSequence(sequence));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], std::string(kHead) + sequence + kTail);
    EXPECT_EQ(lines[2].size(), core::kMaxScriptLine);
    // The added byte lengthens the last item, so the line no longer fits and that item moves to a
    // second loop.
    lines = BuildDriverScript(WithSequence(sequence + "y"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(SetOf(lines[2]) + "," + SetOf(lines[3]), sequence + "y");
}

TEST(BuildDriverScript, ASetThatIsMoreThanAListIsNeverCut) {
    // 13892 characters, long enough to be split if it were a plain list, so a row shows that its
    // addition alone prevents the cut.
    const std::string many = Numbers(1, 3000);
    struct Case {
        const char *name;
        std::string sequence;
    } cases[] = {
        {"a ')' ends the set early", many + ") do echo x & rem (1"},
        {"an operator", many + " & 1"},
        {"a quote left open", "\"" + many},
        {"a caret at the end escapes the ')'", many + "^"},
        {"a percent reference that runs into the loop's body", many + ",%x"},
        {"a path operator", "%~1," + many},
        {"a line marker", many + "\\n2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CreateSettings settings = WithSequence(c.sequence);
        const Lines lines = BuildDriverScript(settings);
        // What the builder writes below the limit: one loop, broken only at a line marker.
        Lines expected = {"@echo off", "cls"};
        // The sequence is put in literally, so a row must not hold a marker from %1 to %5 that the
        // builder would replace.
        const std::string loop = std::string(kHead) + c.sequence + kTail;
        for (const std::string &line : core::SplitMarkedLines(loop))
            expected.push_back(line);
        EXPECT_EQ(lines.size(), expected.size());
        // On failure this prints only the expression, not lines of more than 13,000 characters.
        EXPECT_TRUE(lines == expected);
    }
}

TEST(BuildDriverScript, ACutFallsOnlyWhereTheLoopSeparatesItems) {
    struct Case {
        const char *name;
        std::string sequence;
        // In the third row, a quote counted inside %q"% would leave the set with an open quote,
        // which is not split at all, and the check for more than three lines would fail.
        std::vector<std::string> whole; // each of these stays inside one line's set
    } cases[] = {
        {"quoted delimiters",
         Numbers(1, 1500) + ",\"x, y;z=w\"," + Numbers(1, 1500),
         {"\"x, y;z=w\""}},
        {"a variable whose name holds commas",
         Numbers(1, 1500) + ",%a,b,c%," + Numbers(1, 1500),
         {"%a,b,c%"}},
        {"a quote inside a percent reference is not a quote",
         Numbers(1, 1500) + ",%q\"%," + Numbers(1, 1500),
         {"%q\"%"}},
        {"an escaped comma", Numbers(1, 1500) + ",a^,b," + Numbers(1, 1500), {"a^,b"}},
        {"an item longer than any line",
         Numbers(1, 5) + "," + std::string(9000, 'z') + ",6",
         {std::string(9000, 'z')}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Lines lines = BuildDriverScript(WithSequence(c.sequence));
        ASSERT_GT(lines.size(), 3u);
        std::string joined;
        for (size_t i = 2; i < lines.size(); ++i)
            joined += (i > 2 ? "," : "") + SetOf(lines[i]);
        EXPECT_EQ(joined, c.sequence);
        for (const std::string &item : c.whole) {
            bool found = false;
            for (size_t i = 2; i < lines.size(); ++i)
                found = found || SetOf(lines[i]).find(item) != std::string::npos;
            EXPECT_TRUE(found) << item.substr(0, 20);
        }
    }
    // The long item has a line of its own, past the limit, as it would be written unsplit.
    const Lines lines = BuildDriverScript(WithSequence("1,2," + std::string(9000, 'z') + ",6"));
    // The five are the two fixed lines and loops for "1,2", the long item and "6". The 6 does not
    // join the long line, which is already past the limit.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], std::string(kHead) + std::string(9000, 'z') + kTail);
}
