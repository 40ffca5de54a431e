// The lines of creach.bat and cr.bat.
#include "core/scripts.h"

#include <gtest/gtest.h>

using core::BuildDriverScript;
using core::BuildEachScript;
using core::CreateSettings;
using Lines = std::vector<std::string>;

TEST(BuildEachScript, IsTheFiveFixedLines) {
    const Lines expected = {"@echo off", "md Test%1", "copy %2 Test%1\\%3", "copy %4 Test%1\\%5",
                            "echo --- Done Test%1 ---"};
    EXPECT_EQ(BuildEachScript(), expected);
}

TEST(BuildDriverScript, DefaultSettingsGiveTheThreeDriverLines) {
    const Lines expected = {"@echo off", "cls",
                            "for %%i in (01,02,03,04,05,06,07,08,09,10) do call creach %%i "
                            "test.in%%i test.in test.ou%%i test.out"};
    EXPECT_EQ(BuildDriverScript(CreateSettings{}), expected);
}

TEST(BuildDriverScript, ThirdLineForFieldValues) {
    struct Case {
        const char *name;
        CreateSettings settings;
        Lines tail; // the lines after "@echo off" and "cls"
    };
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
