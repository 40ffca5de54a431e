// SplitMarkedLines and ReplaceAll.
#include "core/text.h"

#include <gtest/gtest.h>

using core::ReplaceAll;
using core::SplitMarkedLines;
using Lines = std::vector<std::string>;

// The marker is two characters, a backslash and an n, not a line feed, so the literals double the
// backslash. A marker ends a line rather than separating two: one at the end adds nothing, a
// second one adds an empty line. Backslashes do not escape each other, so in the last row the
// second of two starts the marker and the first stays in the text.
TEST(SplitMarkedLines, SplitsAtEveryMarkerAndDropsOnlyAnEmptyTail) {
    struct Case {
        const char *text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"x", {"x"}},
        {"x\\n\\ny", {"x", "", "y"}},
        {"x\\n", {"x"}},
        {"\\n", {""}},
        {"\\nx", {"", "x"}},
        {"x\\n\\n", {"x", ""}},
        {"a\\nb\\nc", {"a", "b", "c"}},
        // A lone backslash or an 'n' on its own is no marker.
        {"a\\b n", {"a\\b n"}},
        {"a\\\\nb", {"a\\", "b"}},
    };
    for (const Case &c : cases) {
        // Names the row in a failure, since all rows share one expectation.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitMarkedLines(c.text), c.lines);
    }
}

TEST(ReplaceAll, ReplacesEachOccurrenceOnceFromTheLeft) {
    struct Case {
        const char *text, *placeholder, *value, *result;
    } cases[] = {
        {"test.in#", "#", "%%i", "test.in%%i"},
        {"a#b#c", "#", "%%i", "a%%ib%%ic"},
        {"none", "#", "%%i", "none"},
        {"", "#", "x", ""},
        {"##", "#", "", ""},
        {"x%1y", "%1", "%1%1", "x%1%1y"}, // inserted text is not searched again
        {"aaa", "aa", "b", "ba"},         // scanning resumes after a match
        {"%1%1", "%1", "v", "vv"},
    };
    // In the "aaa" row the match takes the first two letters, and the single one left is copied
    // unchanged.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReplaceAll(c.text, c.placeholder, c.value), c.result);
    }
}
