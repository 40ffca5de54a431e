// The rules of cmd's syntax that Velmora's scripts and its interpreter share, one table: for
// each Test Sequence a user may type, the tests core reads off the list (the ones it counts and
// checks) are the tests the written driver runs under velmora-cmd, in order.
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "core/scripts.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

using namespace testing_support;

namespace {

// The first argument of every call of creach, in the order the driver's loop makes them.
std::vector<std::string> RunItems(const core::CreateSettings &settings) {
    TempDir dir;
    {
        std::ofstream driver(dir / "cr.bat", std::ios::binary);
        for (const std::string &line : core::BuildDriverScript(settings))
            driver << line << "\r\n";
        std::ofstream(dir / "creach.bat", std::ios::binary) << "@echo [%1]\r\n";
    }
    const ProcessResult run = RunInterpreter("\"cr.bat\"", dir.path());
    std::vector<std::string> items;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '\f') // the driver's CLS
            line.erase(0, 1);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
            items.push_back(line.substr(1, line.size() - 2));
    }
    return items;
}

TEST(SharedSyntax, CoreReadsTheListAsTheInterpreterRunsIt) {
    // read: core's items; run: creach's first argument under velmora-cmd. They are one list
    // but where an item holds a percent: core reads it as written and counts it as not
    // checked, since the loop's expansion and CALL's second one decide what it becomes.
    struct Case {
        const char *sequence;
        std::vector<std::string> read, run;
    } cases[] = {
        {"1,2,3", {"1", "2", "3"}, {"1", "2", "3"}},
        {" 1  2\t3;4=5 ,, 6 ", {"1", "2", "3", "4", "5", "6"}, {"1", "2", "3", "4", "5", "6"}},
        // Every delimiter of the interpreter parts the list for core too.
        {"1\x0b"
         "2\x0c"
         "3\xff"
         "4",
         {"1", "2", "3", "4"},
         {"1", "2", "3", "4"}},
        {"01^,02", {"01", "02"}, {"01", "02"}}, // the escaped comma still parts CALL's arguments
        {"a^b,c", {"ab", "c"}, {"ab", "c"}},
        {"x%VELMORA_UNSET%y,2", {"x%VELMORA_UNSET%y", "2"}, {"xy", "2"}},
        {"100%%,3", {"100%%", "3"}, {"100", "3"}}, // CALL drops the '%' the loop left
        // The lone percent reaches to the loop's own and takes the rest of the line with it.
        {"50%,7", {"50%", "7"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sequence);
        core::CreateSettings settings;
        settings.TestSeq = c.sequence;
        const std::optional<std::vector<std::string>> read = core::LoopItems(settings);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, c.read);
        EXPECT_EQ(RunItems(settings), c.run);
    }
}

} // namespace
