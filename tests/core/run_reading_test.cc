// How the run reads the fields and a folder's names: cmd's phases on the driver's loop line,
// the names creach.bat's COPY is given, and the indices the names' gate lets through.
#include <gtest/gtest.h>

#include "core/name_gate.h"
#include "core/run_reading.h"

namespace {

// Runs tables of spellings through the functions that work out how a run will read its settings,
// and compares each answer with the name, mark, note or fault expected. The tests follow the order
// of the reading: percents are replaced first, the line is then split into arguments, and a path
// is last resolved to the name it makes. No state passes from one test to another. The lookup made
// here keeps its own copy of the map and answers an unknown name with an empty text, so unset and
// empty look alike.
core::EnvironmentLookup Environment(std::map<std::string, std::string> values) {
    return [values](const std::string &name) {
        const auto it = values.find(name);
        return it == values.end() ? std::string() : it->second;
    };
}

// Input and output share one base name, so only the extensions keep the two copies apart: "a" with
// "in" and "out" gives a.in and a.out. The fields not set here keep their defaults, and expected
// names such as test.in1 rest on those.
core::CreateSettings WithOutput(const char *input, const char *extInp, const char *extOut) {
    core::CreateSettings settings;
    settings.Input = settings.Output = input;
    settings.ExtInp = extInp;
    settings.ExtOut = extOut;
    return settings;
}

TEST(PercentPhase, ReadsReferencesAsABatchFileDoes) {
    const struct {
        // A percent with no partner is dropped, while a pair takes everything between it as a
        // name, blanks included: in "a% b%c" the name is " b", which is unset, so "ac" is left.
        const char *line, *read;
    } cases[] = {
        {"a%%b", "a%b"},        {"x%1y", "xfirsty"}, {"x%3y", "xy"},
        {"%*", "first second"}, {"%~1", "first"},    {"a%HOME%b", "a/home/userb"},
        {"a%UNSET%b", "ab"},    {"a.in%", "a.in"},   {"a% b%c", "ac"},
        {"%~nq%", ""},          {"100%", "100"},     {"%%i in (%1)", "%i in (first)"},
    };
    const auto environment = Environment({{"HOME", "/home/user"}});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // Item 0 of the list is the script's own name, so %1 is "first" and %* begins after
        // "t.bat". %3 lies past the end and reads as nothing.
        EXPECT_EQ(core::PercentPhase(c.line, {"t.bat", "first", "second"}, environment), c.read);
    }
}

TEST(PathAsMade, ResolvesPartsAsTheSystemMakesAName) {
    const struct {
        // A ".." removes the part before it. With none left, a relative name keeps the "..", but a
        // rooted one stops at its root: "\a\..\..\b" becomes "\b". A closing separator stays,
        // turned into a backslash.
        const char *name, *made;
    } cases[] = {
        {"Test1\\a.in", "Test1\\a.in"},    {"Test1\\a.out\\..\\a.in", "Test1\\a.in"},
        {"Test1\\a.in\\.", "Test1\\a.in"}, {"Test1\\a.in.", "Test1\\a.in"},
        {"Test1\\a.in ", "Test1\\a.in"},   {"Test1/a.in", "Test1\\a.in"},
        {"Test1\\a.in/", "Test1\\a.in\\"}, {"Test1\\..\\..\\x", "..\\x"},
        {"Test1\\\\a", "Test1\\a"},        {"\\a\\..\\..\\b", "\\b"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::PathAsMade(c.name), c.made);
    }
}

// The output copy's name spelt nine ways that the run makes into the input copy's name, and
// two it does not.
TEST(ReadRun, GivesTheCopiesTheNamesTheRunMakes) {
    const struct {
        // With "in,b" the last argument is written a.in,b; the comma parts it, the copy gets a.in,
        // and b becomes a further argument.
        const char *extOut, *outputCopy;
    } cases[] = {
        {"in,b", "Test1\\a.in"},   {"in b", "Test1\\a.in"},          {"in;b", "Test1\\a.in"},
        {"in=b", "Test1\\a.in"},   {"in%", "Test1\\a.in"},           {"in^", "Test1\\a.in"},
        {"\"in\"", "Test1\\a.in"}, {"out\\..\\a.in", "Test1\\a.in"}, {"in\\.", "Test1\\a.in"},
        {"in/", "Test1\\a.in\\"},  {"out", "Test1\\a.out"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.extOut);
        const core::RunReading reading =
            core::ReadRun(WithOutput("a", "in", c.extOut), "1", Environment({}));
        // An ASSERT, since the copies' names mean nothing when the line was not read; it ends the
        // whole test, not just this row.
        ASSERT_TRUE(reading.read);
        EXPECT_EQ(reading.inputCopy, "Test1\\a.in");
        EXPECT_EQ(reading.outputCopy, c.outputCopy);
    }
    // A percent in the middle of the line reaches to the next one: the names after it shift.
    const core::RunReading shifted =
        core::ReadRun(WithOutput("a", "in%", "out"), "1", Environment({}));
    ASSERT_TRUE(shifted.read);
    // The percent after a.in pairs with the first one of test.ou%%i, and the stretch between them
    // vanishes as an unset name. The second percent then has no partner and is dropped, which
    // leaves its i behind: a.ini. Four arguments remain instead of five.
    EXPECT_EQ(shifted.arguments, (std::vector<std::string>{"1", "test.in1", "a.ini", "a.out"}));
}

// What the run would read as a command of its own is found in the field that holds it,
// whatever the quotes of the fields before it do; quoted and escaped operators are names.
TEST(CommandInFields, FindsWhatTheRunWouldReadAsACommand) {
    const struct {
        const char *name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(core::CreateSettings &);
        // For the Test Sequence the text is the single item at fault, "0&2" out of "01,0&2,03";
        // for other fields it is the whole field. Rows that expect no mark leave text and mark
        // null.
        const char *field, *text, *mark; // field nullptr: none
    } cases[] = {
        {"the defaults", [](core::CreateSettings &) {}, nullptr},
        {"an item with an operator", [](core::CreateSettings &s) { s.TestSeq = "01,0&2,03"; },
         "Test Sequence", "0&2", "&"},
        {"a parenthesis ends the list",
         [](core::CreateSettings &s) { s.TestSeq = "0) do copy nul test.ou01 & rem (,01,02"; },
         "Test Sequence", "0)", ")"},
        {"an opening parenthesis", [](core::CreateSettings &s) { s.TestSeq = "1(a)"; },
         "Test Sequence", "1(a)", "("},
        {"a quoted parenthesis", [](core::CreateSettings &s) { s.TestSeq = "\"1(a)\",2"; },
         nullptr},
        {"an escaped operator", [](core::CreateSettings &s) { s.TestSeq = "1^&2"; }, nullptr},
        {"a pipe in Temp Input", [](core::CreateSettings &s) { s.TmpInp = "a|b#"; }, "Temp Input",
         "a|b#", "|"},
        {"a parenthesis in a name is a name", [](core::CreateSettings &s) { s.TmpInp = "in(#)"; },
         nullptr},
        {"a quote in Temp Input leaves the output's & outside quotes",
         [](core::CreateSettings &s) {
             // This quote is still open when the line reaches the output's name, whose own quote
             // closes it, so the & after that stands outside. Read alone, the output field would
             // seem to have its & inside quotes.
             s.TmpInp = "a\"b#";
             s.TmpOut = "c\"&d#";
         },
         "Temp Output", "c\"&d#", "&"},
        {"the extension", [](core::CreateSettings &s) { s.ExtOut = "out>x"; }, "Output's extension",
         "out>x", ">"},
        {"a reference hides what it names", [](core::CreateSettings &s) { s.TestSeq = "%a&b%"; },
         nullptr},
        {"the line marker", [](core::CreateSettings &s) { s.TmpInp = "input\\new#.txt"; },
         "Temp Input", "input\\new#.txt", "\\n"},
        {"a line break", [](core::CreateSettings &s) { s.TestSeq = "1\n2"; }, "Test Sequence",
         "1\n2", "a line break"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh defaults for each row, so that one row's change cannot reach the next.
        core::CreateSettings settings;
        c.change(settings);
        const std::optional<core::CommandMark> mark = core::CommandInFields(settings);
        EXPECT_EQ(mark.has_value(), c.field != nullptr);
        // The check above lets the test go on after a mismatch, so this guard keeps an empty mark
        // from being read and a null field from being compared.
        if (mark && c.field) {
            EXPECT_EQ(mark->field, c.field);
            EXPECT_EQ(mark->text, c.text);
            EXPECT_EQ(mark->mark, c.mark);
        }
    }
}

TEST(RewriteNotes, SayWhatTheRunSplitsOrRewrites) {
    core::CreateSettings settings;
    EXPECT_TRUE(core::RewriteNotes(settings, "01", Environment({})).empty());
    // The caret of 01^, keeps the comma only until the caret itself is taken away; the loop's list
    // then splits there, giving 01 and 02. The quoted item draws no note.
    settings.TestSeq = "0^1,01^,02,\"03\"";
    EXPECT_EQ(core::RewriteNotes(settings, "01", Environment({})),
              (std::vector<std::string>{"The loop reads 2 items of the Test Sequence otherwise "
                                        "than written: 0^1 as 01; 01^,02 as 01 and 02."}));
    // Back to a plain sequence, so that the next note comes from the names alone.
    settings.TestSeq = "01";
    // The blank cuts "test in01" into test and in01, so the run sees five names where the fields
    // give four.
    settings.TmpInp = "test in#";
    EXPECT_EQ(core::RewriteNotes(settings, "01", Environment({})),
              (std::vector<std::string>{
                  "For Test01 the run takes the names test, in01, test.in, test.ou01 and "
                  "test.out, where the fields give test in01, test.in, test.ou01 and test.out: "
                  "blanks, commas, semicolons and = part names, and quotes, carets and percents "
                  "are read, not kept."}));
}

TEST(IndexFault, TakesOnlyWhatTheRunReadsAsExactlyItself) {
    using core::IndexFault;
    const struct {
        std::string index;
        // One fault is reported even where several apply: the row starting with "0)" also holds
        // blanks, yet Command wins over Separator. Letters beyond ASCII pass as long as their
        // bytes are valid UTF-8.
        IndexFault fault;
    } cases[] = {
        {"01", IndexFault::None},
        {"C1-10", IndexFault::None},
        {"001-n1-lr", IndexFault::None},
        {"тест", IndexFault::None},
        {"a#b~@{}[]'`$", IndexFault::None},
        {"1+2", IndexFault::Separator},
        {"0) do copy nul test.ou01 & rem (", IndexFault::Command},
        {"1&2", IndexFault::Command},
        {"1(", IndexFault::Command},
        {"a|b", IndexFault::Command},
        {"03,04", IndexFault::Separator},
        {"05 06", IndexFault::Separator},
        {"a;b", IndexFault::Separator},
        {"a=b", IndexFault::Separator},
        {"a\tb", IndexFault::Control},
        {"a\nb", IndexFault::Control},
        {std::string("a\x7f"), IndexFault::Control},
        {"\"q\"", IndexFault::Rewritten},
        {"a^b", IndexFault::Rewritten},
        {"50%", IndexFault::Rewritten},
        {"wow!", IndexFault::Rewritten},
        {"a*", IndexFault::Pattern},
        {"a?", IndexFault::Pattern},
        {"1\\..\\..\\up", IndexFault::Path},
        {"a/b", IndexFault::Path},
        {"c:x", IndexFault::Path},
        {"1.", IndexFault::Path},
        {"..", IndexFault::Path},
        {std::string("a\xff"), IndexFault::NotText},
        {std::string("\xc0\xaf"), IndexFault::NotText},     // an overlong '/'
        {std::string("\xed\xa0\x80"), IndexFault::NotText}, // a surrogate
    };
    for (const auto &c : cases) {
        // Some rows hold control bytes or broken UTF-8, so the trace shows them escaped.
        SCOPED_TRACE(core::ShownName(c.index));
        EXPECT_EQ(core::IndexFaultOf(c.index), c.fault);
    }
    // An escape has exactly two hex digits: the line break becomes \x0a, and the b after it is the
    // text's own letter.
    EXPECT_EQ(core::ShownName(std::string("a\nb\xff")), "a\\x0ab\\xff");
}

} // namespace
