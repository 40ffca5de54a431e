// Building and reading Windows command lines.
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include "platform/platform.h"

using Args = std::vector<std::string>;

// Two spaces follow the program even when there are no arguments, and the arguments are appended
// exactly as given.
TEST(BuildCommandLine, QuotesTheProgramUnlessItHoldsAQuote) {
    EXPECT_EQ(platform::BuildCommandLine("cr.bat", ""), "\"cr.bat\"  ");
    EXPECT_EQ(platform::BuildCommandLine("C:\\Windows\\cmd.exe", "/C del cr.bat"),
              "\"C:\\Windows\\cmd.exe\"  /C del cr.bat");
    // This program brings its own quotes, so no second pair is put around it.
    EXPECT_EQ(platform::BuildCommandLine("\"a b\\c.exe\"", "x"), "\"a b\\c.exe\"  x");
}

// The program name and the arguments follow different rules. In an argument, each pair of
// backslashes before a quote yields one, and an odd one left over makes the quote literal: three
// and a quote give one backslash and a quote. A doubled quote inside quotes also gives a literal
// one.
TEST(SplitCommandLine, FollowsTheWindowsRules) {
    struct Case {
        const char *line;
        Args argv;
    } cases[] = {
        {"\"cr.bat\"  ", {"cr.bat"}},
        {"\"/bin/velmora-cmd\"  /C del cr.bat", {"/bin/velmora-cmd", "/C", "del", "cr.bat"}},
        {"prog a\tb", {"prog", "a", "b"}},
        {"\"my prog\" \"a b\" c", {"my prog", "a b", "c"}},
        {"p a\"b c\"d", {"p", "ab cd"}},
        // Backslashes are literal unless a quote follows them.
        {"p a\\b c\\\\d", {"p", "a\\b", "c\\\\d"}},
        {"p a\\\"b", {"p", "a\"b"}},
        {"p \"a\\\\\" b", {"p", "a\\", "b"}},
        {"p a\\\\\\\"b", {"p", "a\\\"b"}},
        {"p \"a\"\"b\"", {"p", "a\"b"}},
        {"p \"\"", {"p", ""}},
        // The program name keeps its backslashes and ends at the closing quote.
        {"\"C:\\dir\\\"x", {"C:\\dir\\", "x"}},
        {"\"unclosed prog", {"unclosed prog"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(platform::SplitCommandLine(c.line), c.argv);
    }
}

// The tail keeps its quotes, unlike split arguments; only the blanks between program and tail are
// dropped, tabs included.
TEST(CommandTail, IsTheRawTextAfterTheProgram) {
    EXPECT_EQ(platform::CommandTail("\"x y\"  /C del \"a b\""), "/C del \"a b\"");
    EXPECT_EQ(platform::CommandTail("\"cr.bat\"  "), "");
    EXPECT_EQ(platform::CommandTail("prog\targ"), "arg");
}

TEST(IsBatchFileName, KnowsBothExtensionsInAnyCase) {
    for (const char *yes : {"cr.bat", "CR.BAT", "x.Cmd", "a/b.bat"})
        EXPECT_TRUE(platform::IsBatchFileName(yes)) << yes;
    // The extension must be whole, include its dot and end the name.
    for (const char *no : {"bat", ".ba", "x.bats", "x.exe", "cr.bat.txt"})
        EXPECT_FALSE(platform::IsBatchFileName(no)) << no;
}
