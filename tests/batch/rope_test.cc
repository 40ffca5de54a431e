// A rope reads as the string it stands for: every look, part and find the interpreter makes of
// it agrees with the same on one std::string_view, however the text is cut into pieces.
#include <gtest/gtest.h>
#include <random>

#include "batch/rope.h"
#include "batch/tokens.h"

namespace {

// The text cut at the given places into pieces of a rope (empty pieces are dropped by the
// rope, as they are at each end of a cut).
batch::Rope Cut(const std::string &text, std::vector<size_t> cuts) {
    batch::Rope rope;
    size_t from = 0;
    cuts.push_back(text.size());
    for (size_t cut : cuts) {
        rope.Append(std::string_view(text).substr(from, cut - from));
        from = cut;
    }
    return rope;
}

} // namespace

TEST(Rope, ReadsAsTheTextItStandsFor) {
    std::mt19937 random(7);
    const std::string alphabet = "ab\\/. \"^%,";
    for (int round = 0; round < 300; ++round) {
        std::string text(random() % 40, ' ');
        for (char &c : text)
            c = alphabet[random() % alphabet.size()];
        std::vector<size_t> cuts;
        for (size_t n = random() % 6; n > 0; --n)
            cuts.push_back(text.empty() ? 0 : random() % (text.size() + 1));
        std::sort(cuts.begin(), cuts.end());
        const batch::Rope rope = Cut(text, cuts);
        const std::string_view view = text;
        SCOPED_TRACE("\"" + text + "\"");
        ASSERT_EQ(rope.size(), view.size());
        ASSERT_EQ(rope.Flat(), text);
        for (size_t i = 0; i < view.size(); ++i)
            ASSERT_EQ(rope[i], view[i]) << i;
        for (const char *chars : {"\\/", ". ", "\"", "ab", "%^,"}) {
            for (size_t from = 0; from <= view.size() + 1; ++from) {
                EXPECT_EQ(rope.find_first_of(chars, from), view.find_first_of(chars, from));
                EXPECT_EQ(rope.find_first_not_of(chars, from), view.find_first_not_of(chars, from));
                EXPECT_EQ(rope.find_last_of(chars, from), view.find_last_of(chars, from));
                EXPECT_EQ(rope.find_last_not_of(chars, from), view.find_last_not_of(chars, from));
            }
            EXPECT_EQ(rope.find_last_of(chars), view.find_last_of(chars));
        }
        const size_t pos = random() % (text.size() + 1), count = random() % (text.size() + 2);
        const batch::Rope part = rope.substr(pos, count);
        EXPECT_EQ(part.Flat(), view.substr(pos, count));
        EXPECT_EQ(batch::RemoveQuotes(part).Flat(), batch::RemoveQuotes(view.substr(pos, count)));
        // The words, as every stage reads them.
        for (size_t from = 0; from <= view.size(); ++from) {
            EXPECT_EQ(batch::WordEndFrom(rope, from), batch::WordEndFrom(view, from)) << from;
            EXPECT_EQ(batch::WordEndFrom(rope, from, batch::Quotes::AsShown),
                      batch::WordEndFrom(view, from, batch::Quotes::AsShown));
            EXPECT_EQ(batch::WordEndFrom(rope, from, batch::Quotes::Grouped, "\\"),
                      batch::WordEndFrom(view, from, batch::Quotes::Grouped, "\\"));
            EXPECT_EQ(batch::SkipDelimiters(rope, from), batch::SkipDelimiters(view, from));
        }
        EXPECT_EQ(batch::WordSpans(rope), batch::WordSpans(view));
    }
}

// A rope keeps the texts it was given to keep, and its parts keep them too.
TEST(Rope, KeepsWhatItOwns) {
    batch::Rope part;
    {
        batch::Rope rope;
        rope.AppendOwned(std::string(1000, 'x'));
        rope.Append("-");
        rope.AppendOwned("tail");
        part = rope.substr(990, 20);
    }
    EXPECT_EQ(part.Flat(), std::string(10, 'x') + "-tail");
    EXPECT_EQ(part.Without('x').Flat(), "-tail");
}
