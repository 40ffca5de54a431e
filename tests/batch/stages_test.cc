// The interpreter's stages one by one, beside the process-level golden cases: the percent
// phase, the words of a line, the parse of a logical line and the wildcard match.
#include <gtest/gtest.h>
#include <random>
#include <set>

#include "batch/builtins.h"
#include "batch/expand.h"
#include "batch/listing.h"
#include "batch/parser.h"
#include "batch/text.h"
#include "batch/tokens.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

using namespace batch;

namespace {

std::optional<std::string> Variables(std::string_view name) {
    if (name == "FOLDER" || name == "folder")
        return std::string("C:\\data");
    if (name == "EMPTY")
        return std::string();
    return std::nullopt;
}

TEST(Expansion, TheBatchLineAndTheCommandLine) {
    const BatchArguments args("creach", "01 \"test 01.in\"");
    struct Case {
        const char *line, *inBatch, *onCommandLine;
    } cases[] = {
        {"copy %2 Test%1\\x", "copy \"test 01.in\" Test01\\x", "copy %2 Test%1\\x"},
        {"%0 %*", "creach 01 \"test 01.in\"", "%0 %*"},
        {"%~2", "test 01.in", "%~2"},
        {"100%%", "100%", "100%%"},
        {"50% off", "50 off", "50% off"}, // a lone percent vanishes in a batch
        {"%FOLDER%\\x", "C:\\data\\x", "C:\\data\\x"},
        {"[%EMPTY%]", "[]", "[]"},
        {"[%UNDEFINED%]", "[]", "[%UNDEFINED%]"}, // stays as typed on the command line
        {"%9", "", "%9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ExpandBatchLine(c.line, args, Variables), c.inBatch);
        EXPECT_EQ(ExpandCommandLine(c.line, Variables), c.onCommandLine);
    }
}

// Where a word ends: quotes group, except for the word a syntax error names; COPY's '+' ends
// one outside quotes.
TEST(Words, DelimitersQuotesAndWhatElseEndsOne) {
    struct Case {
        const char *text;
        Quotes quotes;
        const char *alsoEnds;
        size_t end;
    } cases[] = {
        {"md Test01", Quotes::Grouped, "", 2},
        {"\"a b\",c", Quotes::Grouped, "", 5},
        {"x\"a b\"y z", Quotes::Grouped, "", 7},
        {"\"open to the end", Quotes::Grouped, "", 16},
        {"a;b=c", Quotes::Grouped, "", 1},
        {"\"a b\" c", Quotes::AsShown, "", 2},
        {"do\necho", Quotes::AsShown, "", 2},
        {"a+b", Quotes::Grouped, "+", 1},
        {"\"a+b\"+c", Quotes::Grouped, "+", 5},
        {"a+b", Quotes::Grouped, "", 3},
        {"", Quotes::Grouped, "", 0},
    };
    for (const Case &c : cases) {
        const CharSet ends = WordEnds(c.alsoEnds);
        EXPECT_EQ(WordEnd(c.text, c.quotes, &ends), c.end) << c.text;
    }
    const auto words = [](const Rope &text) {
        std::vector<std::string> out;
        for (const auto &[at, length] : WordSpans(text))
            out.push_back(text.substr(at, length).Flat());
        return out;
    };
    EXPECT_EQ(words(" 01, \"t 2\";\t3= "), (std::vector<std::string>{"01", "\"t 2\"", "3"}));
    EXPECT_TRUE(words(" ,;= ").empty());
    EXPECT_EQ(SkipDelimiters("  ,x"), 3u);
}

TEST(Wildcards, StarQuestionMarkAndCase) {
    struct Case {
        const char *pattern, *name;
        bool matches;
    } cases[] = {
        {"*.*", "anything", true},        {"*.*", "a.b.c", true},
        {"test.in*", "TEST.IN01", true},  {"test.in*", "test.ou01", false},
        {"test.in??", "test.in01", true}, {"test.in??", "test.in1", false},
        {"*", ".hidden", true},           {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},       {"", "", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
    EXPECT_TRUE(HasWildcard("a?b"));
    EXPECT_FALSE(HasWildcard("test.in01"));
}

ParsedLine Parse(const std::string &line, std::vector<std::string> more = {}) {
    std::size_t next = 0;
    return ParseLine(line, [&](Rope &out) {
        if (next >= more.size())
            return false;
        out = more[next++];
        return true;
    });
}

TEST(Parsing, OperatorsLoopsBlocksAndCarets) {
    struct Case {
        const char *line;
        NodeKind kind;
        std::size_t operands;
        const char *text; // of the node, or of its first operand
    } cases[] = {
        {"md Test01", NodeKind::Command, 0, "md Test01"},
        {"md a & md b & md c", NodeKind::Sequence, 3, "md a "},
        {"md a && md b", NodeKind::And, 2, "md a "},
        {"md a || md b", NodeKind::Or, 2, "md a "},
        {"echo a | more", NodeKind::Pipe, 2, "echo a "},
        {"echo ^& done", NodeKind::Command, 0, "echo & done"},
        {"echo \"a & b\"", NodeKind::Command, 0, "echo \"a & b\""},
        {"for %i in (1,2,3) do call creach %i", NodeKind::For, 0, "1,2,3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        ParsedLine parsed;
        try {
            parsed = Parse(c.line);
        } catch (const SyntaxError &error) {
            ADD_FAILURE() << error.message;
            continue;
        }
        ASSERT_TRUE(parsed.node);
        EXPECT_EQ(parsed.node->kind, c.kind);
        EXPECT_EQ(parsed.node->operands.size(), c.operands);
        const Node &first = c.operands ? *parsed.node->operands[0] : *parsed.node;
        EXPECT_EQ(first.text, c.text);
    }
    const ParsedLine loop = Parse("for %i in (1,2,3) do call creach %i"); // after the percent phase
    EXPECT_EQ(loop.node->variable, 'i');
    ASSERT_TRUE(loop.node->left);
    EXPECT_EQ(loop.node->left->text, "call creach %i");

    EXPECT_TRUE(Parse("@echo off").node->quiet);
    EXPECT_TRUE(Parse("echo a > out.txt").node->redirected);
    EXPECT_EQ(Parse(":label").node->text, ":label"); // kept whole; running it does nothing
    EXPECT_FALSE(Parse("   ").node);

    // A block pulls its further lines; a file that ends inside one says so.
    const ParsedLine block = Parse("(", {"md a", "md b", ")"});
    ASSERT_TRUE(block.node);
    EXPECT_EQ(block.node->kind, NodeKind::Block);
    EXPECT_TRUE(Parse("(", {"md a"}).unclosed);
    // A trailing caret joins the next line.
    EXPECT_EQ(Parse("echo one ^", {"two"}).node->text, "echo one two");
}

TEST(Parsing, SyntaxErrorsCarryCmdsText) {
    for (const char *line : {"for %i in (1,2) echo %i", "&& md a"}) {
        SCOPED_TRACE(line);
        try {
            Parse(line);
            ADD_FAILURE() << "no syntax error";
        } catch (const SyntaxError &error) {
            EXPECT_FALSE(error.message.empty());
            EXPECT_EQ(error.message.find('\n'), std::string::npos);
        }
    }
}

} // namespace

// A folder's listing: names from the disk and names the run made known by a fingerprint of
// their folded form, names confirmed on the disk kept whole (the smaller of two of one form),
// and removal of the name kept.
TEST(Listing, FindsEveryNameByItsFoldedForm) {
    Listing listing;
    struct Step {
        char op; // D: read from the disk, M: made by the run, C: confirmed, R: removed
        const char *name;
    } steps[] = {
        {'D', "test.in01"}, {'D', "TEST.IN01"}, // one fingerprint for both
        {'M', "Test01"},    {'M', "TEST01"},    //
        {'C', "Größe"},     {'M', "größe"},     // a whole name stays whole
        {'C', "x"},         {'C', "X"},         // the smaller stays: "X"
        {'R', "x"},                             // not the kept name: it stays
        {'M', "gone"},      {'R', "gone"},      {'C', "left"},
        {'R', "left"},      {'D', "disk"},      {'R', "DISK"},
    };
    for (const Step &s : steps) {
        if (s.op == 'D')
            listing.AddFromDisk(s.name);
        else if (s.op == 'M')
            listing.AddMade(s.name);
        else if (s.op == 'C')
            listing.AddConfirmed(s.name);
        else
            listing.Remove(s.name);
    }
    struct Case {
        const char *query;
        bool any;
        const char *name; // empty: known by its fingerprint, or not at all
    } cases[] = {
        {"test.in01", true, ""}, {"TeSt01", true, ""},    {"größe", true, "Größe"},
        {"x", true, "X"},        {"gone", false, ""},     {"left", false, ""},
        {"disk", false, ""},     {"test.in0", false, ""}, {"", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        const Listing::Found found = listing.Find(FoldCase(c.query));
        EXPECT_EQ(found.any, c.any);
        EXPECT_EQ(found.name, c.name);
        EXPECT_EQ(listing.Contains(FoldCase(c.query)), c.any);
    }
    EXPECT_EQ(listing.Size(), 4u);
    // Listed whole after many confirmations: from then on every name is whole.
    int confirmations = 0;
    while (!listing.Confirmed())
        ++confirmations;
    EXPECT_GT(confirmations, 1);
    listing.Clear();
    listing.AddMade("Test02");
    listing.AddFromDisk("b");
    listing.AddFromDisk("B");
    EXPECT_EQ(listing.Find("TEST02").name, "Test02");
    EXPECT_EQ(listing.Find("B").name, "B");
    EXPECT_FALSE(listing.Contains("TEST01"));
}

// The fingerprints agree with a plain set through adds, removals and adds again across
// many merges, and take about eight bytes each.
TEST(Listing, FingerprintsAgreeWithAPlainSet) {
    std::mt19937_64 random(11);
    FingerprintSet prints;
    std::set<std::uint64_t> plain;
    std::vector<std::uint64_t> added;
    const std::size_t rounds = 5 * FingerprintSet::kRecent;
    for (std::size_t i = 0; i < rounds; ++i) {
        const std::uint64_t roll = random();
        if (roll % 10 < 7 || added.empty()) {
            // 0 and 1 too, which the set keeps as 2 and 3 (the chance of those is nil)
            const std::uint64_t print = roll % 40 == 0 ? roll % 2 : random();
            prints.Add(print);
            plain.insert(print);
            added.push_back(print);
        } else {
            const std::uint64_t print = added[roll % added.size()];
            if (roll % 10 < 9) {
                prints.Remove(print);
                plain.erase(print);
            } else {
                prints.Add(print);
                plain.insert(print);
            }
        }
        if (i % 997 == 0) {
            SCOPED_TRACE(i);
            const std::uint64_t probe = added[random() % added.size()];
            ASSERT_EQ(prints.Contains(probe), plain.count(probe) == 1);
            ASSERT_EQ(prints.Contains(random()), false);
            ASSERT_EQ(prints.Size(), plain.size());
        }
    }
    for (const std::uint64_t print : added)
        ASSERT_EQ(prints.Contains(print), plain.count(print) == 1) << print;
    FingerprintSet many;
    for (std::size_t i = 0; i < 2000000; ++i)
        many.Add(random());
    EXPECT_EQ(many.Size(), 2000000u);
    EXPECT_LT(many.Capacity(), 2000000u * 8 + (4u << 20)); // the latest's table beside
}

// The commands the interpreter knows are listed where a user reads them (its usage, its manual
// page, the README) as its table of builtins holds them, and the dispatch reaches the longest
// of its names and no longer one.
TEST(Builtins, EveryListOfTheCommandsIsTheTables) {
    using namespace testing_support;
    const std::string known = batch::KnownCommands();
    TempDir dir;
    EXPECT_NE(RunProcess({InterpreterProgram(), "/?"}, dir.path())
                  .out.find("Builtin commands: " + known + ".\r\n"),
              std::string::npos);
    EXPECT_NE(ReadFile(VELMORA_SOURCE_DIR "/packaging/velmora-cmd.1")
                  .find("Builtin commands: " + known + "."),
              std::string::npos);
    std::string readme = ReadFile(VELMORA_SOURCE_DIR "/README.md");
    std::replace(readme.begin(), readme.end(), '\n', ' ');
    EXPECT_NE(readme.find("(" + known + ")"), std::string::npos);
    for (const std::string_view name : batch::kBuiltinNames)
        EXPECT_TRUE(batch::FindBuiltin(name)) << name;
    EXPECT_EQ(RunInterpreter("mkdir made", dir.path()).code, 0);
    EXPECT_TRUE(IsDirectory(dir / "made"));
    EXPECT_EQ(RunInterpreter("remark x", dir.path()).code, 9009 & 0xff);
}
