// The field's switch between its two edits, on fake edits that record what the field asks of
// them: when it switches, and what goes across.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "ui/field/field.h"

namespace {

using ui::EditState;
using ui::Field;
using ui::FieldKind;

// An edit as a toolkit would have it: text, selection, history, name, focus, shown; for the
// long edit a model beside them, whose size decides when the field leaves it.
class FakeEdit final : public ui::LongFieldEdit {
public:
    FakeEdit(std::vector<std::string> &log, const char *name, std::size_t depth)
        : m_log(log), m_name(name), m_depth(depth) {}

    const Field *field = nullptr;
    std::string text;
    std::size_t anchor = 0, caret = 0;
    std::vector<EditState> history;
    bool named = false, focused = false, shown = false;

    std::string Text() const override { return text; }
    std::size_t Length() const override { return text.size(); } // ASCII texts here
    std::pair<std::size_t, std::size_t> Selection() const override { return {anchor, caret}; }
    void Select(std::size_t a, std::size_t c) override {
        anchor = a;
        caret = c;
    }
    std::vector<EditState> History(std::size_t most) const override {
        Note(std::string("history ") + (named ? "under the field's name" : "under the spare name"));
        const std::size_t from = history.size() > most ? history.size() - most : 0;
        return {history.begin() + static_cast<std::ptrdiff_t>(from), history.end()};
    }
    std::size_t HistoryDepth() const override { return m_depth; }
    void Take(const std::string &t, const std::vector<EditState> &h) override {
        text = t;
        history = h;
        m_model.SetText(t);
    }
    void Name(bool field) override { named = field; }
    bool Focused() const override { return focused; }
    void Focus() override {
        Note(std::string("focus") + (field && field->Switching() ? " while switching" : ""));
        focused = true;
    }
    void Show(bool s) override {
        shown = s;
        if (!s)
            focused = false;
    }
    const ui::LongEdit &Model() const override { return m_model; }

private:
    void Note(const std::string &what) const { m_log.push_back(m_name + ": " + what); }
    std::vector<std::string> &m_log;
    std::string m_name;
    std::size_t m_depth;
    ui::LongEdit m_model;
};

class FieldTest : public ::testing::Test {
protected:
    std::vector<std::string> log;
    std::unique_ptr<FakeEdit> stockOwned = std::make_unique<FakeEdit>(log, "stock", 1);
    std::unique_ptr<FakeEdit> longOwned = std::make_unique<FakeEdit>(log, "long", SIZE_MAX);
    FakeEdit &stock = *stockOwned, &longEdit = *longOwned;
    Field field{std::move(stockOwned), std::move(longOwned)};
    std::vector<FieldKind> became;

    void SetUp() override {
        stock.field = longEdit.field = &field;
        stock.named = stock.shown = true;
        field.onBecame = [this](FieldKind kind) { became.push_back(kind); };
    }
};

const std::string kLong(600, 'x'), kMiddle(300, 'x'), kShort(100, 'x');

TEST_F(FieldTest, TypingPastTheStockLengthCarriesEverythingToTheLongEdit) {
    stock.text = std::string(512, 'x');
    stock.anchor = 10; // selected backwards: the caret at the start
    stock.caret = 4;
    stock.focused = true;
    stock.history = {{"first", 5, 5}, {"second", 6, 6}};
    // Replacing the selection of six by seven passes 512 by one; by six it does not.
    EXPECT_FALSE(field.TakesLong(6));
    EXPECT_EQ(field.Kind(), FieldKind::Stock);
    EXPECT_TRUE(field.TakesLong(7));
    EXPECT_EQ(field.Kind(), FieldKind::Long);
    EXPECT_EQ(&field.Shown(), &longEdit);
    EXPECT_EQ(longEdit.text, stock.text);
    EXPECT_EQ(longEdit.anchor, 10u);
    EXPECT_EQ(longEdit.caret, 4u);
    ASSERT_EQ(longEdit.history.size(), 2u);
    EXPECT_EQ(longEdit.history[0].text, "first");
    EXPECT_TRUE(longEdit.named && longEdit.shown && longEdit.focused);
    EXPECT_FALSE(stock.named || stock.shown || stock.focused);
    // The history is read under the spare name, so its undo and redo are not the field's,
    // and the focus moves while the field says it is switching.
    EXPECT_EQ(log, (std::vector<std::string>{"stock: history under the spare name",
                                             "long: focus while switching"}));
    EXPECT_FALSE(field.Switching());
    EXPECT_EQ(became, std::vector<FieldKind>{FieldKind::Long});
    EXPECT_FALSE(field.TakesLong(1)); // already long
}

TEST_F(FieldTest, TheProgramsTextDecidesTheKindAndAFieldNotFocusedStaysUnfocused) {
    struct Case {
        const char *name;
        FieldKind from;
        const std::string &text;
        FieldKind expected;
    } cases[] = {
        {"a long text", FieldKind::Stock, kLong, FieldKind::Long},
        {"512 characters stay", FieldKind::Stock, std::string(512, 'x'), FieldKind::Stock},
        {"a long field keeps a middle text", FieldKind::Long, kMiddle, FieldKind::Long},
        {"a long field takes a short text as the stock edit", FieldKind::Long, kShort,
         FieldKind::Stock},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        field.Become(c.from);
        field.PrepareFor(c.text);
        EXPECT_EQ(field.Kind(), c.expected);
        EXPECT_FALSE(stock.focused || longEdit.focused);
    }
}

TEST_F(FieldTest, ALongFieldBecomesTheStockEditOnlyOnceLeftAndShort) {
    stock.text = kLong;
    field.Grow();
    ASSERT_EQ(field.Kind(), FieldKind::Long);
    longEdit.focused = true;
    longEdit.Take(kShort, {{"a", 1, 1}, {"ab", 2, 2}, {"abc", 3, 3}});
    field.Left(); // the focus is still there: nothing changes while the user is in it
    EXPECT_EQ(field.Kind(), FieldKind::Long);
    longEdit.focused = false;
    longEdit.Take(kMiddle, {});
    field.Left(); // between 256 and 512 the field stays long
    EXPECT_EQ(field.Kind(), FieldKind::Long);
    longEdit.Take(kShort, {{"a", 1, 1}, {"ab", 2, 2}, {"abc", 3, 3}});
    EXPECT_FALSE(field.Leaving(false)); // to another program: the field waits for the user
    EXPECT_TRUE(field.Leaving(true));
    field.Left();
    EXPECT_EQ(field.Kind(), FieldKind::Stock);
    EXPECT_FALSE(field.Leaving(true));
    EXPECT_EQ(stock.text, kShort);
    EXPECT_FALSE(stock.focused);
    // The system's edit holds one step of history: the field hands it the last one.
    ASSERT_EQ(stock.history.size(), 1u);
    EXPECT_EQ(stock.history[0].text, "abc");
    EXPECT_EQ(became, (std::vector<FieldKind>{FieldKind::Long, FieldKind::Stock}));
}

TEST_F(FieldTest, ATextThatOutgrewTheStockEditAnotherWayMovesOverWhenAskedAndOnlyThen) {
    stock.text = std::string(512, 'x');
    EXPECT_FALSE(field.Outgrown());
    stock.text += "y";
    EXPECT_TRUE(field.Outgrown());
    EXPECT_EQ(field.Kind(), FieldKind::Stock); // the binding grows it once the edit is done
    EXPECT_FALSE(field.LastChange());
    field.Grow();
    EXPECT_EQ(field.Kind(), FieldKind::Long);
    EXPECT_FALSE(field.Outgrown());
    EXPECT_TRUE(field.LastChange()); // the long edit's model knows its last change
}

TEST(FieldText, ReplacedPutsTextInPlaceAndAppendsPastTheEnd) {
    EXPECT_EQ(ui::Replaced("1,2,3", 2, 1, "20"), "1,20,3");
    EXPECT_EQ(ui::Replaced("1,2", 9, 0, ",3"), "1,2,3");
}

} // namespace
