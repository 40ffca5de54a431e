// The interpreter's text reads as the string it stands for: every look, part and find the
// interpreter makes of it agrees with the same on one std::string_view, whether the text is
// short (one string of its own) or long and cut into pieces of other texts.
#include <gtest/gtest.h>
#include <map>
#include <random>

#include "batch/rope.h"
#include "batch/tokens.h"

namespace {

// The text cut at the given places, appended piece by piece as the percent phase builds a
// line. A long text keeps the pieces past its first kShort characters.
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

// Where a word ends, read a character at a time: the rule the word reader's finds keep.
size_t PlainWordEnd(std::string_view text, size_t from, batch::Quotes quotes,
                    std::string_view alsoEnds) {
    bool quoted = false;
    for (size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (quotes == batch::Quotes::AsShown) {
            if (batch::IsDelimiter(c) || c == '\n')
                return i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted &&
                   (batch::IsDelimiter(c) || alsoEnds.find(c) != std::string_view::npos)) {
            return i;
        }
    }
    return text.size();
}

void ExpectReadsAs(const batch::Rope &rope, std::string_view view, size_t from,
                   std::mt19937 &random) {
    ASSERT_EQ(rope.size(), view.size());
    ASSERT_EQ(rope.Flat(), view);
    for (size_t i = from; i < view.size(); ++i)
        ASSERT_EQ(rope[i], view[i]) << i;
    for (const char *chars : {"\\/", ". ", "\"", "ab", "%^,"}) {
        for (size_t at = from; at <= view.size() + 1; ++at) {
            EXPECT_EQ(rope.find_first_of(chars, at), view.find_first_of(chars, at));
            EXPECT_EQ(rope.find_first_not_of(chars, at), view.find_first_not_of(chars, at));
            EXPECT_EQ(rope.find_last_of(chars, at), view.find_last_of(chars, at));
            EXPECT_EQ(rope.find_last_not_of(chars, at), view.find_last_not_of(chars, at));
        }
        EXPECT_EQ(rope.find_first_of(chars), view.find_first_of(chars));
        EXPECT_EQ(rope.find_last_of(chars), view.find_last_of(chars));
    }
    const size_t pos = from + random() % (view.size() - from + 1);
    const size_t count = random() % (view.size() + 2);
    const batch::Rope part = rope.substr(pos, count);
    EXPECT_EQ(part.Flat(), view.substr(pos, count));
    std::string unquoted(view.substr(pos, count));
    unquoted.erase(std::remove(unquoted.begin(), unquoted.end(), '"'), unquoted.end());
    EXPECT_EQ(batch::RemoveQuotes(part).Flat(), unquoted);
    batch::Rope joined = rope.substr(0, pos);
    joined.Append(rope, pos, count);
    EXPECT_EQ(joined.Flat(), view.substr(0, pos + count));
    // The words, as every stage reads them.
    static const std::map<std::string, batch::CharSet> ends = {
        {"", batch::WordEnds()}, {"+", batch::WordEnds("+")}, {"\\", batch::WordEnds("\\")}};
    for (size_t at = from; at <= view.size(); ++at) {
        for (const auto &[quotes, also] : {std::pair{batch::Quotes::Grouped, ""},
                                           {batch::Quotes::AsShown, ""},
                                           {batch::Quotes::Grouped, "+"},
                                           {batch::Quotes::Grouped, "\\"}})
            EXPECT_EQ(batch::WordEndFrom(rope, at, quotes, &ends.at(also)),
                      PlainWordEnd(view, at, quotes, also))
                << at;
        size_t next = at;
        while (next < view.size() && batch::IsDelimiter(view[next]))
            ++next;
        EXPECT_EQ(batch::SkipDelimiters(rope, at), next);
    }
}

} // namespace

TEST(Rope, ReadsAsTheTextItStandsForShortOrLong) {
    std::mt19937 random(7);
    const std::string alphabet = "ab\\/. \"^%,+;\n";
    // A long text: filler up to the length a text stays one string, then the random part.
    const std::string filler(batch::Rope::kShort, 'z');
    for (int round = 0; round < 300; ++round) {
        std::string text(random() % 40, ' ');
        for (char &c : text)
            c = alphabet[random() % alphabet.size()];
        std::vector<size_t> cuts;
        for (size_t n = random() % 6; n > 0; --n)
            cuts.push_back(text.empty() ? 0 : random() % (text.size() + 1));
        std::sort(cuts.begin(), cuts.end());
        SCOPED_TRACE("\"" + text + "\"");
        ExpectReadsAs(Cut(text, cuts), text, 0, random);
        const std::string longText = filler + text;
        std::vector<size_t> longCuts{filler.size()};
        for (size_t cut : cuts)
            longCuts.push_back(filler.size() + cut);
        ExpectReadsAs(Cut(longText, longCuts), longText, filler.size() - 3, random);
    }
}

// A long rope keeps the texts it was given to keep, and its parts keep them too; a short one
// is a string of its own, whatever it was built of.
TEST(Rope, KeepsWhatItOwns) {
    batch::Rope part, shortOne;
    {
        batch::Rope rope;
        rope.AppendOwned(std::string(batch::Rope::kShort, 'x'));
        rope.Append(std::string_view("-"));
        rope.AppendOwned("tail");
        part = rope.substr(batch::Rope::kShort - 10, 20);
        std::string scratch = "short";
        shortOne.Append(std::string_view(scratch));
        shortOne.Append(rope, batch::Rope::kShort - 2, 4);
        scratch.assign("gone!");
    }
    EXPECT_EQ(part.Flat(), std::string(10, 'x') + "-tail");
    EXPECT_EQ(part.Without('x').Flat(), "-tail");
    EXPECT_EQ(shortOne.Flat(), "shortxx-t");
}

// Characters pushed one by one onto a long rope (the carets the parser uses up), and small
// parts of another, are copied into blocks of its own, not a piece each; a copy that pushes on
// never writes over what the first did.
TEST(Rope, SmallPartsAreFewPiecesAndStayAsWritten) {
    batch::Rope rope(std::string(batch::Rope::kShort + 1, 'x'));
    std::string expected(batch::Rope::kShort + 1, 'x');
    for (int i = 0; i < 10000; ++i) {
        rope.Push(static_cast<char>('a' + i % 26));
        expected += static_cast<char>('a' + i % 26);
    }
    size_t pieces = 0;
    rope.EachPiece([&](std::string_view) { ++pieces; });
    EXPECT_LE(pieces, 1 + 10000 / 4096 + 1);
    // Small parts of another long text, one after another as the parser takes a line apart.
    batch::Rope parts(std::string(batch::Rope::kShort + 1, 'y'));
    for (size_t at = 0; at + 3 < rope.size(); at += 7) {
        parts.Append(rope, at, 3);
    }
    size_t partPieces = 0;
    parts.EachPiece([&](std::string_view) { ++partPieces; });
    EXPECT_LE(partPieces, 1 + 3 * (rope.size() / 7) / 4096 + 1);
    std::string partsExpected(batch::Rope::kShort + 1, 'y');
    for (size_t at = 0; at + 3 < rope.size(); at += 7)
        partsExpected += expected.substr(at, 3);
    EXPECT_TRUE(parts == partsExpected);
    batch::Rope copy = rope;
    rope.Push('1');
    copy.Push('2');
    EXPECT_TRUE(rope == expected + "1");
    EXPECT_TRUE(copy == expected + "2");
}

// A long text built of many small views of another, as the percent phase takes a line of "%%",
// or a long text of many quotes without them, is few pieces too.
TEST(Rope, SmallViewsAndWhatIsLeftBetweenAreFewPieces) {
    const auto pieces = [](const batch::Rope &rope) {
        size_t count = 0;
        rope.EachPiece([&](std::string_view) { ++count; });
        return count;
    };
    const std::string line = [] {
        std::string text;
        while (text.size() <= 4 * batch::Rope::kShort)
            text += "%%a";
        return text;
    }();
    batch::Rope views;
    std::string viewsExpected;
    for (size_t at = 0; at < line.size(); at += 3) {
        views.Append(std::string_view(line).substr(at, 1));
        views.Append(std::string_view(line).substr(at + 2, 1));
        viewsExpected += "%a";
    }
    EXPECT_TRUE(views == viewsExpected);
    EXPECT_LE(pieces(views), 1 + viewsExpected.size() / 4096 + 1);

    std::string quoted, unquoted;
    while (quoted.size() <= 4 * batch::Rope::kShort) {
        quoted += "a\"\"";
        unquoted += 'a';
    }
    const batch::Rope without = batch::Rope(quoted).Without('"');
    EXPECT_TRUE(without == unquoted);
    EXPECT_LE(pieces(without), 1 + unquoted.size() / 4096 + 1);
    // Long parts between stay pieces of the text.
    const std::string runs =
        std::string(batch::Rope::kShort, 'b') + '"' + std::string(batch::Rope::kShort, 'c');
    const batch::Rope parts = batch::Rope(runs).Without('"');
    EXPECT_TRUE(parts ==
                std::string(batch::Rope::kShort, 'b') + std::string(batch::Rope::kShort, 'c'));
    EXPECT_EQ(pieces(parts), 2u);
}

// A model of the text: random changes to a rope, beside the same changes to one std::string,
// read back the same after each; among them texts the rope alone keeps (Keep, then the
// caller's own hold dropped) whose views are appended later, long enough to make a short rope
// long, copies, and a rope's parts appended to itself. Under the sanitizer, a view into a text
// nobody kept is a read of freed memory.
TEST(Rope, AModelStringReadsAsTheRopeAfterRandomChanges) {
    std::mt19937 random(5);
    auto number = [&random](size_t below) {
        return std::uniform_int_distribution<size_t>(0, below - 1)(random);
    };
    auto text = [&](size_t size) {
        std::string made(size, ' ');
        for (char &c : made)
            c = "ab\"%^ ,x"[number(9)];
        return made;
    };
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        batch::Rope rope;
        std::string model;
        std::vector<std::string_view> kept; // views of texts only the rope keeps
        for (int step = 0; step < 40; ++step) {
            const size_t size = number(4) == 0 ? batch::Rope::kShort + number(5000) : number(200);
            const size_t change = number(9);
            SCOPED_TRACE("step " + std::to_string(step) + ", change " + std::to_string(change) +
                         ", the rope " + (rope.size() > batch::Rope::kShort ? "long" : "short"));
            switch (change) {
            case 0: { // a text given to Keep, whose views come later
                auto owned = std::make_shared<std::string>(text(size));
                kept.push_back(*owned);
                rope.Keep(std::move(owned));
                break;
            }
            case 1:
                if (!kept.empty()) {
                    const std::string_view from = kept[number(kept.size())];
                    const size_t at = number(from.size() + 1);
                    const std::string_view view = from.substr(at, number(from.size() - at + 1));
                    rope.Append(view);
                    model.append(view);
                }
                break;
            case 2: {
                const std::string owned = text(size);
                rope.AppendOwned(owned);
                model += owned;
                break;
            }
            case 3: {
                const char c = "xy%"[number(3)];
                rope.Push(c);
                model += c;
                break;
            }
            case 4: { // a part of itself
                const size_t at = number(model.size() + 1);
                const size_t count = number(model.size() - at + 1);
                rope.Append(rope, at, count);
                model.append(model.substr(at, count));
                break;
            }
            // A rope made anew of its own parts keeps what those parts point into, no more: the
            // texts given to Keep are no longer promised.
            case 5: {
                const size_t count = number(model.size() + 1);
                rope.RemovePrefix(count);
                model.erase(0, count);
                kept.clear();
                break;
            }
            case 6:
                rope.RemoveAll('"');
                std::erase(model, '"');
                kept.clear();
                break;
            case 7: { // a copy goes on in the rope's place; the rope goes
                batch::Rope copy = rope;
                rope = batch::Rope();
                rope = std::move(copy);
                break;
            }
            case 8: { // a part taken as the rope's whole
                const size_t at = number(model.size() + 1);
                const size_t count = number(model.size() - at + 1);
                rope = rope.substr(at, count);
                model = model.substr(at, count);
                kept.clear();
                break;
            }
            }
            rope.CheckInvariants();
            ASSERT_EQ(rope.size(), model.size());
            if (!(rope == model)) {
                const std::string flat = rope.Flat();
                size_t at = 0;
                while (at < flat.size() && flat[at] == model[at])
                    ++at;
                ADD_FAILURE() << "differs at " << at << " of " << flat.size() << ": '"
                              << flat.substr(at, 20) << "' against '" << model.substr(at, 20)
                              << "'";
                return;
            }
        }
    }
}
