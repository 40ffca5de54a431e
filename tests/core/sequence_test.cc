// MakeSequence and DigitsOnly.
#include "core/sequence.h"

#include <gtest/gtest.h>

using core::DigitsOnly;
using core::MakeSequence;

TEST(MakeSequence, BuildsTheNumbersFromFromToTo) {
    // 255 characters in all, still read as the number 7. One more zero makes 256 characters, which
    // read as 0, so the range to 8 then starts at 0.
    const std::string zeros255 = std::string(254, '0') + "7";
    const std::string zeros256 = std::string(255, '0') + "7";
    struct Case {
        std::string from, to;
        // Pads to the width of the end number: 98 to 102 gives 098, while 5 to 5 stays 5. Zeros
        // typed in the fields do not count, so 007 to 9 gives 7,8,9. A number past 2147483647
        // reads as 0.
        bool addZero;
        std::optional<std::string> result;
    } cases[] = {
        {"1", "10", true, "01,02,03,04,05,06,07,08,09,10"},
        {"1", "10", false, "1,2,3,4,5,6,7,8,9,10"},
        {"98", "102", true, "098,099,100,101,102"},
        {"98", "102", false, "98,99,100,101,102"},
        {"5", "5", true, "5"},
        {"", "", true, "0"},
        {"", "3", true, "0,1,2,3"},
        {"10", "2", true, std::nullopt},
        {"1", "99999999999", true, std::nullopt}, // eleven nines read as 0
        {"0", "99999999999", false, "0"},
        {"007", "9", false, "7,8,9"},
        {"2147483640", "2147483647", false,
         "2147483640,2147483641,2147483642,2147483643,2147483644,2147483645,2147483646,"
         "2147483647"},
        {"2147483647", "2147483647", true, "2147483647"},
        {"2147483648", "3", false, "0,1,2,3"},
        {zeros255, "8", false, "7,8"},
        {zeros256, "8", false, "0,1,2,3,4,5,6,7,8"},
        {"8", "10", true, "08,09,10"},
        {"99", "100", true, "099,100"},
        {"99", "100", false, "99,100"},
        {"999", "1000", true, "0999,1000"},
        {"9", "11", false, "9,10,11"},
    };
    for (const Case &c : cases) {
        // The start text is cut to 20 characters because two rows have one of 255 or more.
        SCOPED_TRACE(c.from.substr(0, 20) + ".." + c.to + (c.addZero ? " zeros" : ""));
        const auto result = MakeSequence(c.from, c.to, c.addZero);
        EXPECT_EQ(result, c.result);
        if (result) {
            // The length is computed from the numbers, without the text, and must agree to the
            // byte: 01 to 10 is ten times two digits and nine commas, 29.
            EXPECT_EQ(result->size(), core::SequenceLength(core::ReadIndex(c.from),
                                                           core::ReadIndex(c.to), c.addZero));
        }
    }
}

TEST(MakeSequence, LengthIsExactForLargeRanges) {
    // The first term is the digits, 9 + 180 + 2700 + 36000 + 450000 + 5400000 + 7, the second the
    // commas, one fewer than the numbers.
    EXPECT_EQ(core::SequenceLength(1, 1000000, false), 5888896u + 999999u);
    EXPECT_EQ(core::SequenceLength(1, 1000000, true), 7000000u + 999999u);
    // This length does not fit into 32 bits, so the sum must be kept in a wider type.
    EXPECT_EQ(core::SequenceLength(0, 2147483647, false), 20363725370ull + 2147483647ull);
    const auto text = MakeSequence("1", "100000", true);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->substr(0, 12), "000001,00000");
    EXPECT_EQ(text->substr(text->size() - 13), "099999,100000");
}

TEST(DigitsOnly, KeepsOnlyTheTenAsciiDigits) {
    struct Case {
        // The literals with bytes in hex are split before a digit, because a hex escape takes in
        // every hex digit that follows: \xa3 and 5 would be read as one escape.
        const char *text, *digits;
    } cases[] = {
        {"1a2", "12"},
        {"abc", ""},
        {"", ""},
        {"0123456789", "0123456789"},
        {" 4 2 ", "42"},
        {"\xd9\xa3"
         "5",
         "5"}, // an Arabic-Indic three
        {"\xef\xbc\x91"
         "2",
         "2"}, // a full-width one
        {"t\xc3\xa4"
         "3\xe2\x82\xac",
         "3"}, // multi-byte letters and signs
        {"-12+3.4e5", "12345"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DigitsOnly(c.text), c.digits);
    }
}

TEST(MakeSequenceWithin, RefusesATextLongerThanTheLimit) {
    using Kind = core::SequenceResult::Kind;
    const struct {
        const char *from, *to;
        // The limit is inclusive: a text of 29 characters passes at 29 and is refused at 28.
        std::uint64_t limit;
        Kind kind;
    } cases[] = {
        {"1", "10", 29, Kind::Made}, // "01,...,10" is 29 characters
        {"1", "10", 28, Kind::TooLarge},
        {"10", "2", 0, Kind::Unchanged}, // to below from: nothing at all
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from) + ".." + c.to);
        const auto result = core::MakeSequenceWithin(c.from, c.to, true, c.limit);
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_EQ(result.text, c.kind == Kind::Made ? "01,02,03,04,05,06,07,08,09,10" : "");
    }
    const auto huge = core::MakeSequenceWithin("0", "2147483647", true, 1000);
    // 2147483648 numbers of ten digits and 2147483647 commas. The length is reported although the
    // text is refused, so the caller can still name it.
    EXPECT_EQ(huge.length, 23622320127u);
    EXPECT_EQ(huge.to, 2147483647);
}

// The advice on the buffer comes from the caller (the window passes the system's): it is told
// of the one buffer the text is built in, before a byte is written, and of nothing else.
namespace {
struct Advised {
    const void *data = nullptr;
    std::size_t size = 0;
    int calls = 0;
} advised;
void Record(void *data, std::size_t size) {
    // The old count is read before the assignment replaces the whole object, so calls keeps adding
    // up.
    advised = {data, size, advised.calls + 1};
}
} // namespace

TEST(MakeSequence, TellsTheCallersAdviceOfItsOneBuffer) {
    const auto result = core::MakeSequenceWithin("1", "10", true, 100, Record);
    ASSERT_EQ(result.kind, core::SequenceResult::Kind::Made);
    EXPECT_EQ(advised.calls, 1);
    EXPECT_EQ(advised.size, result.text.size() + 1); // the last comma is built, then taken off
    // The text must be handed on by moving, not copying, to keep its address. At 29 characters it
    // is too long for the space common libraries keep inside the string object itself; a much
    // shorter range could change address even when moved.
    EXPECT_EQ(advised.data, result.text.data());
    // Cleared so that the count below covers only the two calls that build nothing.
    advised = {};
    (void)core::MakeSequenceWithin("1", "10", true, 5, Record); // refused: nothing built
    (void)core::MakeSequenceWithin("9", "1", true, 100, Record);
    EXPECT_EQ(advised.calls, 0);
}
