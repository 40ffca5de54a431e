// The long edit's model: editing, caret and selection rules, undo, and the layout of the
// visible part at ten million characters.
#include <gtest/gtest.h>
#include <random>

#include "ui/field/actions.h"
#include "ui/field/field_kind.h"
#include "ui/field/history.h"
#include "ui/field/long_edit.h"
#include "ui/field/piece_text.h"

using ui::LongEdit;
using ui::PieceText;
using Motion = LongEdit::Motion;

namespace {

// A command of the edit, as a key or a mouse action would run it.
struct Command {
    enum Kind { Type, Move, Back, Delete, All, Caret, Word, Cut, Undo, Redo } kind;
    std::string text;
    Motion motion = Motion::Left;
    bool shift = false; // Shift for motions and Caret; Ctrl for Back and Delete
    std::size_t at = 0;
};

void Apply(LongEdit &edit, const Command &c) {
    switch (c.kind) {
    case Command::Type:
        edit.Insert(c.text);
        break;
    case Command::Move:
        edit.Move(c.motion, c.shift);
        break;
    case Command::Back:
        edit.Backspace(c.shift);
        break;
    case Command::Delete:
        edit.DeleteForward(c.shift);
        break;
    case Command::All:
        edit.SelectAll();
        break;
    case Command::Caret:
        edit.SetCaret(c.at, c.shift);
        break;
    case Command::Word:
        edit.SelectWordAt(c.at);
        break;
    case Command::Cut:
        edit.Cut();
        break;
    case Command::Undo:
        edit.Undo();
        break;
    case Command::Redo:
        edit.Redo();
        break;
    }
}

Command T(const char *text) {
    return {Command::Type, text};
}
Command M(Motion motion, bool shift = false) {
    return {Command::Move, "", motion, shift};
}
Command C(std::size_t at, bool shift = false) {
    return {Command::Caret, "", Motion::Left, shift, at};
}
Command K(Command::Kind kind, bool modifier = false, std::size_t at = 0) {
    return {kind, "", Motion::Left, modifier, at};
}

TEST(LongEdit, KeyAndMouseCases) {
    struct Case {
        const char *name;
        const char *start;
        std::vector<Command> commands;
        const char *text;
        std::size_t caret, anchor;
    } cases[] = {
        {"typing at the end", "01,02", {T("x"), T("y")}, "01,02xy", 7, 7},
        {"typing replaces a selection", "01,02", {K(Command::All), T("7")}, "7", 1, 1},
        {"Home then type", "01,02", {M(Motion::Home), T("9")}, "901,02", 1, 1},
        {"Shift+Home selects back to the start", "01,02", {M(Motion::Home, true)}, "01,02", 0, 5},
        {"Left collapses a selection to its start",
         "01,02",
         {C(1), C(4, true), M(Motion::Left)},
         "01,02",
         1,
         1},
        {"Right collapses a selection to its end",
         "01,02",
         {C(4), C(1, true), M(Motion::Right)},
         "01,02",
         4,
         4},
        {"Ctrl+Right stops after each run",
         "01,02 ab",
         {C(0), M(Motion::WordRight)},
         "01,02 ab",
         2,
         2},
        {"Ctrl+Right skips the blanks after a word",
         "ab  cd",
         {C(0), M(Motion::WordRight)},
         "ab  cd",
         4,
         4},
        {"Ctrl+Left from the end", "ab  cd", {M(Motion::WordLeft)}, "ab  cd", 4, 4},
        {"Ctrl+Shift+Left selects the word", "ab  cd", {M(Motion::WordLeft, true)}, "ab  cd", 4, 6},
        {"Backspace", "123", {T("\b"), K(Command::Back)}, "12", 2, 2},
        {"Ctrl+Backspace removes the word before", "01,02", {K(Command::Back, true)}, "01,", 3, 3},
        {"Delete at the caret", "123", {C(1), K(Command::Delete)}, "13", 1, 1},
        {"Ctrl+Delete removes the word after",
         "ab cd",
         {C(0), K(Command::Delete, true)},
         "cd",
         0,
         0},
        {"Delete at the end does nothing", "12", {K(Command::Delete)}, "12", 2, 2},
        {"double-click selects a word", "01,02,03", {K(Command::Word, false, 4)}, "01,02,03", 5, 3},
        {"double-click past the end selects the last word",
         "ab cd",
         {K(Command::Word, false, 9)},
         "ab cd",
         5,
         3},
        {"Shift+click extends", "abcdef", {C(1), C(4, true)}, "abcdef", 4, 1},
        {"cut removes the selection", "abcdef", {C(1), C(4, true), K(Command::Cut)}, "aef", 1, 1},
        {"a pasted line break or tab is a blank", "ab", {T("1\r\n2\t3\n")}, "ab1 2 3 ", 8, 8},
        {"other control characters are dropped",
         "",
         {T("1\x01\x7f"
            "2")},
         "12",
         2,
         2},
        {"typing over a selection is one step with what is typed after",
         "old",
         {K(Command::All), T("o"), T("n"), T("e"), T(" "), T("t"), T("w"), T("o"),
          K(Command::Undo)},
         "old",
         3,
         0}, // the old text comes back selected
        {"undo joins typed characters",
         "ab",
         {T("x"), T("y"), T("z"), K(Command::Undo)},
         "ab",
         2,
         2},
        {"undo and redo a deletion",
         "abc",
         {K(Command::Back), K(Command::Back), K(Command::Undo), K(Command::Redo)},
         "a",
         1,
         1},
        {"undo restores the selection it replaced",
         "abc",
         {K(Command::All), T("z"), K(Command::Undo)},
         "abc",
         3,
         0},
        {"a new edit drops the redo",
         "abc",
         {K(Command::Back), K(Command::Undo), T("d"), K(Command::Redo)},
         "abcd",
         4,
         4},
        {"moving right over a two-byte character",
         "\xC3\xA9x",
         {C(0), M(Motion::Right)},
         "\xC3\xA9x",
         2,
         2},
        {"Backspace removes a whole four-byte character",
         "a\xF0\x9F\x98\x80",
         {K(Command::Back)},
         "a",
         1,
         1},
        {"a caret inside a character goes to its start",
         "\xE2\x82\xAC",
         {C(2)},
         "\xE2\x82\xAC",
         0,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LongEdit edit;
        edit.SetText(c.start);
        for (const Command &command : c.commands)
            Apply(edit, command);
        EXPECT_EQ(edit.Text(), c.text);
        EXPECT_EQ(edit.Caret(), c.caret);
        EXPECT_EQ(edit.Anchor(), c.anchor);
    }
}

TEST(LongEdit, TheChangeEventRunsForEveryChangeAndNeverForAnEqualText) {
    LongEdit edit;
    int changes = 0;
    edit.onChanged = [&] { ++changes; };
    edit.SetText("12");
    EXPECT_EQ(changes, 1);
    edit.SetCaret(1);
    edit.SetText("12"); // an equal text: no event, the caret stays
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(edit.Caret(), 1u);
    edit.Insert("3");
    edit.Backspace();
    edit.Undo();
    edit.Redo();
    EXPECT_EQ(changes, 5);
    edit.Move(Motion::End, false);
    edit.DeleteForward(); // nothing to delete: no change
    EXPECT_EQ(changes, 5);
}

TEST(PieceText, RandomEditsMatchAPlainString) {
    std::mt19937 random(7);
    PieceText text;
    std::string plain = "0123456789";
    text.Assign(plain);
    for (int step = 0; step < 20000; ++step) {
        const std::size_t at = random() % (plain.size() + 1);
        if (random() % 3 == 0 && at < plain.size()) {
            const std::size_t count = std::min<std::size_t>(random() % 50, plain.size() - at);
            plain.erase(at, count);
            text.Erase(at, count);
        } else {
            const std::string piece(random() % 40, static_cast<char>('a' + step % 26));
            plain.insert(at, piece);
            text.Insert(at, piece);
        }
        ASSERT_EQ(text.Size(), plain.size());
        ASSERT_LE(text.Pieces(), PieceText::kMostPieces);
        if (!plain.empty()) { // reading one character, anywhere, and a range around it
            const std::size_t i = random() % plain.size();
            ASSERT_EQ(text.At(i), plain[i]);
            const std::size_t to = std::min(plain.size(), i + random() % 300);
            ASSERT_EQ(text.Slice(i, to), plain.substr(i, to - i));
        }
        if (step % 500 == 0) {
            ASSERT_EQ(text.All(), plain);
        }
    }
    EXPECT_EQ(text.All(), plain);
    const std::size_t mid = plain.size() / 2;
    EXPECT_EQ(text.Slice(mid - 10, mid + 10), plain.substr(mid - 10, 20));
    EXPECT_TRUE(text.Equals(plain));
}

// A font whose digits are 8 pixels wide and whose characters beyond ASCII are 16.
int Cell(char32_t c) {
    return c < 128 ? 8 : 16;
}

TEST(LongEdit, TheTailOfTenMillionCharactersIsLaidOutFromTheCaretAlone) {
    std::string text;
    for (int i = 0; i < 1000000; ++i)
        text += "0123456789";
    LongEdit edit;
    edit.SetText(text);
    int measured = 0;
    const ui::Measure measure = [&](char32_t c) {
        ++measured;
        return Cell(c);
    };
    edit.KeepCaretVisible(300, measure);
    // 300 pixels show 37 cells with room for the caret: the last 37 characters.
    EXPECT_EQ(edit.Scroll(), text.size() - 37);
    EXPECT_EQ(edit.VisibleEnd(300, measure), text.size());
    EXPECT_EQ(edit.XOf(edit.Caret(), measure), 296);
    EXPECT_LT(measured, 200);
    edit.Insert("x");
    edit.KeepCaretVisible(300, measure);
    EXPECT_EQ(edit.Slice(edit.Scroll(), edit.Size()).back(), 'x');
    edit.Move(Motion::Home, false);
    edit.KeepCaretVisible(300, measure);
    EXPECT_EQ(edit.Scroll(), 0u);
    EXPECT_EQ(edit.HitTest(8 * 5 + 3, measure), 5u); // left half of the sixth cell
    EXPECT_EQ(edit.HitTest(8 * 5 + 5, measure), 6u); // right half: after it
    EXPECT_LT(measured, 400);
}

// A drag past the left edge reaches the characters scrolled out, as far as the pointer went
// (before, the caret stayed at the edge and the view never scrolled back).
TEST(LongEdit, APointerLeftOfTheEdgeReachesTheCharactersScrolledOut) {
    LongEdit edit;
    edit.SetText("0123456789");
    edit.KeepCaretVisible(40, Cell); // the last four characters shown
    ASSERT_EQ(edit.Scroll(), 6u);
    const struct {
        int x;
        std::size_t position;
    } cases[] = {{-3, 6}, {-5, 5}, {-12, 5}, {-13, 4}, {-20, 4}, {-8 * 6, 0}, {-1000, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(edit.HitTest(c.x, Cell), c.position);
    }
    edit.SetCaret(edit.HitTest(-20, Cell), true); // the drag selects back to it and scrolls
    edit.KeepCaretVisible(40, Cell);
    EXPECT_EQ(edit.Scroll(), 4u);
    EXPECT_EQ(edit.SelectionStart(), 4u);
    EXPECT_EQ(edit.SelectionEnd(), 10u);
}

TEST(LongEdit, AViewThatGrowsShowsTheWholeTextAgain) {
    LongEdit edit;
    edit.SetText("0123456789");
    edit.KeepCaretVisible(40, Cell); // 4 cells and the caret: the last four characters
    EXPECT_EQ(edit.Scroll(), 6u);
    edit.KeepCaretVisible(300, Cell); // the whole text fits now
    EXPECT_EQ(edit.Scroll(), 0u);
    edit.KeepCaretVisible(40, Cell);
    edit.Backspace();
    edit.Backspace();
    edit.Backspace();
    edit.KeepCaretVisible(40, Cell); // "0123456": still only four cells
    EXPECT_EQ(edit.Scroll(), 3u);
    // A paste undone: the caret goes back before where the view began, and the short text is
    // shown whole, not the empty stretch after its end.
    edit.SetText("test.in#x");
    edit.Insert(std::string(600, '9'));
    edit.KeepCaretVisible(40, Cell);
    ASSERT_GT(edit.Scroll(), 9u);
    edit.Undo();
    edit.KeepCaretVisible(300, Cell);
    EXPECT_EQ(edit.Scroll(), 0u);
    edit.Redo();
    edit.KeepCaretVisible(40, Cell);
    edit.Undo();
    edit.KeepCaretVisible(40, Cell); // four cells: the last four of "test.in#x"
    EXPECT_EQ(edit.Scroll(), 5u);
}

TEST(LongEdit, WideCharactersAndUtf16Offsets) {
    LongEdit edit;
    edit.SetText("a\xE4\xB8\xAD"
                 "b\xF0\x9F\x98\x80"
                 "c"); // a, a CJK character, b, an emoji, c
    EXPECT_FALSE(edit.IsAscii());
    EXPECT_EQ(edit.Utf16Length(), 6u);
    EXPECT_EQ(edit.PositionOfUtf16(3), 5u); // after "a", the CJK character and "b"
    EXPECT_EQ(edit.Utf16OfPosition(9), 5u);
    edit.KeepCaretVisible(40, Cell); // a 8, CJK 16, b 8, emoji 16, c 8: 56 pixels in all
    EXPECT_EQ(edit.Scroll(), 4u);    // from "b" on: 8 + 16 + 8 = 32 pixels
    edit.SetText("abc");
    EXPECT_TRUE(edit.IsAscii());
}

} // namespace

namespace {

TEST(Field, OneLineTurnsLineBreaksAndTabsIntoBlanks) {
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"1\n2\n3", "1 2 3"},                              // a pasted column of indices is a list
        {"1\r\n2\r\n", "1 2 "},                            // CR LF is one break
        {"1\r\r\n2", "1  2"},                              // a lone CR before it is one more
        {"a\tb\vc\fd", "a b c d"},                         //
        {"x\xC2\x85y\xE2\x80\xA8z\xE2\x80\xA9", "x y z "}, // U+0085, U+2028, U+2029
        {"\x01"
         "a\x1b\x7f"
         "b",
         "ab"}, // other control characters are dropped
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"}, // the rest is kept
        {"\xE2\x80\xA7", "\xE2\x80\xA7"},                         // U+2027 is no break
    };
    for (const Case &c : cases)
        EXPECT_EQ(ui::OneLine(c.in), c.out) << c.in;
    // The quick look in UTF-16 agrees with OneLine on every character of the first planes.
    for (char32_t c = 0; c < 0x3000; ++c) {
        if (c >= 0xD800 && c < 0xE000)
            continue;
        std::string utf8;
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
        const std::u16string utf16(1, static_cast<char16_t>(c));
        EXPECT_EQ(ui::NeedsOneLine(utf16), ui::OneLine(utf8) != utf8) << static_cast<unsigned>(c);
    }
}

TEST(Field, TheStockEditUntilLongAndBackOnceLeftShort) {
    using ui::FieldKind;
    struct Case {
        FieldKind now;
        std::size_t length;
        bool editing;
        FieldKind kind;
    } cases[] = {
        {FieldKind::Stock, 0, true, FieldKind::Stock},
        {FieldKind::Stock, ui::kLongFieldFrom, true, FieldKind::Stock},
        {FieldKind::Stock, ui::kLongFieldFrom + 1, false, FieldKind::Long},
        {FieldKind::Long, ui::kLongFieldFrom + 1, false, FieldKind::Long},
        {FieldKind::Long, ui::kStockFieldBelow, false, FieldKind::Long},    // not yet short
        {FieldKind::Long, ui::kStockFieldBelow - 1, true, FieldKind::Long}, // still typing
        {FieldKind::Long, ui::kStockFieldBelow - 1, false, FieldKind::Stock},
        {FieldKind::Stock, ui::kStockFieldBelow, false, FieldKind::Stock},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ui::KindFor(c.now, c.length, c.editing), c.kind)
            << c.length << (c.editing ? " editing" : "");
    // A text the program sets, counted in UTF-16 units as the toolkits count it.
    std::string cyrillic, emoji;
    for (int i = 0; i < 300; ++i) {
        cyrillic += "\xD0\x96";      // one unit in two bytes
        emoji += "\xF0\x9F\x98\x80"; // two units in four bytes
    }
    EXPECT_EQ(ui::KindForText(FieldKind::Stock, std::string(ui::kLongFieldFrom, '1')),
              FieldKind::Stock);
    EXPECT_EQ(ui::KindForText(FieldKind::Stock, std::string(ui::kLongFieldFrom + 1, '1')),
              FieldKind::Long);
    EXPECT_EQ(ui::KindForText(FieldKind::Stock, cyrillic), FieldKind::Stock); // 600 bytes
    EXPECT_EQ(ui::KindForText(FieldKind::Stock, emoji), FieldKind::Long);     // 600 units
    EXPECT_EQ(ui::KindForText(FieldKind::Long, "1,2"), FieldKind::Stock);
    EXPECT_FALSE(ui::PassesStockLength(ui::kLongFieldFrom, 0, 0));
    EXPECT_TRUE(ui::PassesStockLength(ui::kLongFieldFrom, 0, 1));
    EXPECT_FALSE(ui::PassesStockLength(ui::kLongFieldFrom, 5, 5)); // a selection replaced
}

} // namespace

namespace {

// The part of the long edit both toolkits share: keys, actions, the menu, the visible runs
// and the word rule.

class MemoryClipboard : public ui::EditClipboard {
public:
    std::string text;
    std::string Text() override { return text; }
    void SetText(const std::string &value) override { text = value; }
};

TEST(EditActions, TheWindowsKeyMap) {
    using ui::EditAction;
    using ui::EditKey;
    struct Case {
        EditKey key;
        char letter;
        bool shift, control;
        EditAction action;
    } cases[] = {
        {EditKey::Left, 0, false, false, EditAction::Left},
        {EditKey::Left, 0, true, true, EditAction::SelectWordLeft},
        {EditKey::Right, 0, false, true, EditAction::WordRight},
        {EditKey::Home, 0, true, false, EditAction::SelectHome},
        {EditKey::End, 0, false, false, EditAction::End},
        {EditKey::Backspace, 0, false, true, EditAction::BackspaceWord},
        {EditKey::Delete, 0, true, false, EditAction::Cut}, // Shift+Delete
        {EditKey::Delete, 0, false, true, EditAction::DeleteWord},
        {EditKey::Insert, 0, false, true, EditAction::Copy},  // Ctrl+Insert
        {EditKey::Insert, 0, true, false, EditAction::Paste}, // Shift+Insert
        {EditKey::Insert, 0, false, false, EditAction::None},
        {EditKey::Letter, 'Z', false, true, EditAction::Undo},
        {EditKey::Letter, 'Z', true, true, EditAction::Redo},
        {EditKey::Letter, 'Y', false, true, EditAction::Redo},
        {EditKey::Letter, 'A', false, true, EditAction::SelectAll},
        {EditKey::Letter, 'A', false, false, EditAction::None}, // typed, not a command
        {EditKey::Letter, 'Q', false, true, EditAction::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ui::ActionForKey(c.key, c.letter, c.shift, c.control), c.action)
            << static_cast<int>(c.key) << " " << c.letter << c.shift << c.control;
}

TEST(EditActions, ClipboardActionsAndTheirEnabledMenuEntries) {
    using ui::EditAction;
    LongEdit edit;
    MemoryClipboard clipboard;
    edit.SetText("ab cd");
    EXPECT_FALSE(ui::Perform(edit, EditAction::Copy, clipboard)); // nothing selected
    auto enabled = [&](EditAction action, bool withRedo) {
        for (const ui::MenuEntry &entry : ui::MenuFor(edit, !clipboard.text.empty(), withRedo))
            if (entry.action == action)
                return entry.enabled;
        ADD_FAILURE() << "no entry";
        return false;
    };
    EXPECT_FALSE(enabled(EditAction::Cut, true));
    EXPECT_FALSE(enabled(EditAction::Paste, false));
    EXPECT_TRUE(enabled(EditAction::SelectAll, false));
    edit.SetCaret(1);
    EXPECT_TRUE(ui::Perform(edit, EditAction::CutToEnd, clipboard)); // Ctrl+K
    EXPECT_EQ(edit.Text(), "a");
    EXPECT_EQ(clipboard.text, "b cd");
    EXPECT_TRUE(enabled(EditAction::Undo, false));
    EXPECT_TRUE(enabled(EditAction::Paste, false));
    ui::Perform(edit, EditAction::Paste, clipboard);
    EXPECT_EQ(edit.Text(), "ab cd");
    ui::Perform(edit, EditAction::Undo, clipboard);
    EXPECT_TRUE(enabled(EditAction::Redo, true));
    ui::Perform(edit, EditAction::SelectAll, clipboard);
    EXPECT_TRUE(enabled(EditAction::DeleteSelection, true));
    ui::Perform(edit, EditAction::DeleteSelection, clipboard);
    EXPECT_EQ(edit.Text(), "");
    EXPECT_FALSE(enabled(EditAction::SelectAll, true));
    // Redo is an entry where the platform's edit has one.
    bool redo = false;
    for (const ui::MenuEntry &entry : ui::MenuFor(edit, true, false))
        redo |= entry.action == EditAction::Redo;
    EXPECT_FALSE(redo);
}

TEST(EditActions, TheVisibleRunsShowTheSelectionOnlyWithTheFocus) {
    LongEdit edit;
    edit.SetText("0123456789");
    edit.SetCaret(2);
    edit.SetCaret(5, true);
    const auto runs = edit.VisibleRuns(1000, Cell, true);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].to, 2u);
    EXPECT_TRUE(runs[1].selected);
    EXPECT_EQ(runs[1].x, 16);
    EXPECT_EQ(runs[1].to, 5u);
    EXPECT_FALSE(runs[2].selected);
    const auto unfocused = edit.VisibleRuns(1000, Cell, false);
    ASSERT_EQ(unfocused.size(), 1u);
    EXPECT_FALSE(unfocused[0].selected);
    EXPECT_EQ(edit.VisibleRuns(40, Cell, true).back().to, 5u); // five cells of 8 pixels
}

TEST(EditActions, OneWordRuleForWordMovesDoubleClicksAndScreenReaders) {
    LongEdit edit;
    edit.SetText("01,02 ab_c");
    struct Case {
        std::size_t at, from, to;
    } cases[] = {{0, 0, 2}, {2, 2, 3}, {4, 3, 5}, {5, 5, 6}, {7, 6, 10}, {10, 6, 10}};
    for (const Case &c : cases) {
        EXPECT_EQ(edit.WordAround(c.at), std::make_pair(c.from, c.to)) << c.at;
        edit.SelectWordAt(c.at);
        EXPECT_EQ(edit.SelectionStart(), c.from) << c.at;
    }
    edit.SetCaret(0);
    edit.Move(LongEdit::Motion::WordRight, false);
    EXPECT_EQ(edit.Caret(), edit.WordAround(0).second); // Ctrl+Right ends where the word does
}

} // namespace

// A field that changes kind keeps its undo history: the long edit takes over the states the
// toolkit's edit could undo to, and gives back the ones a toolkit's edit can hold, which that
// edit rebuilds by replaying one change per step.
TEST(LongEdit, TheUndoHistoryCrossesToTheOtherKindOfEdit) {
    // "é" is two bytes and one unit, "😀" four bytes and two units: offsets are UTF-16.
    const std::vector<ui::EditState> earlier = {
        {"", 0, 0}, {"ab", 2, 2}, {"a😀b", 3, 3}, {"a😀bé", 1, 4}};
    LongEdit edit;
    edit.SetText("a😀bé" + std::string(600, '7'));
    edit.SetCaret(5);
    edit.TakeHistory(earlier);
    EXPECT_FALSE(edit.CanRedo());
    for (std::size_t k = earlier.size(); k-- > 0;) {
        ASSERT_TRUE(edit.CanUndo());
        edit.Undo();
        EXPECT_EQ(edit.Text(), earlier[k].text);
        EXPECT_EQ(edit.Utf16OfPosition(edit.Caret()), earlier[k].caret) << k;
        EXPECT_EQ(edit.Utf16OfPosition(edit.Anchor()), earlier[k].anchor) << k;
    }
    EXPECT_FALSE(edit.CanUndo());
    while (edit.CanRedo())
        edit.Redo();
    EXPECT_EQ(edit.Text(), "a😀bé" + std::string(600, '7'));

    // Back to a short text: the states as far back as a stock edit holds them.
    edit.SetCaret(0);
    edit.Move(Motion::End, true);
    edit.Insert("xy");
    struct Case {
        std::size_t limit, most;
        std::vector<std::string> texts;
    } cases[] = {
        {512, SIZE_MAX, {}}, // the state before "xy" is too long, so nothing older either
        {1000, SIZE_MAX, {"", "ab", "a😀b", "a😀bé", "a😀bé" + std::string(600, '7')}},
        {1000, 2, {"a😀bé", "a😀bé" + std::string(600, '7')}},
    };
    for (const Case &c : cases) {
        std::vector<std::string> texts;
        for (const ui::EditState &state : edit.History(c.limit, c.most))
            texts.push_back(state.text);
        EXPECT_EQ(texts, c.texts) << c.limit << " " << c.most;
    }
    const std::vector<ui::EditState> back = edit.History(1000, 2);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].caret, 1u); // as the state was taken over
    EXPECT_EQ(back[0].anchor, 4u);
    EXPECT_EQ(back[1].caret, 605u); // the selection before "xy", from the start to the end
    EXPECT_EQ(back[1].anchor, 0u);

    // Replaying the changes from the first state's text walks through every state.
    std::vector<ui::EditState> all = edit.History(1000);
    const auto u16 = [](const std::string &s) {
        std::u16string out;
        for (std::size_t i = 0; i < s.size();) {
            const auto c = static_cast<unsigned char>(s[i]);
            const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            char32_t v = n == 1 ? c : c & (0x3F >> (n - 1));
            for (int k = 1; k < n; ++k)
                v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
            if (v > 0xFFFF) {
                out += static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10));
                out += static_cast<char16_t>(0xDC00 + ((v - 0x10000) & 0x3FF));
            } else {
                out += static_cast<char16_t>(v);
            }
            i += n;
        }
        return out;
    };
    const ui::HistoryReplay replay = ui::Replay(all, edit.Text());
    EXPECT_EQ(replay.first, all.front().text);
    std::u16string shown = u16(replay.first);
    const std::vector<ui::Utf16Change> &changes = replay.changes;
    ASSERT_EQ(changes.size(), all.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        shown.replace(changes[i].at, changes[i].removed, u16(changes[i].inserted));
        EXPECT_EQ(shown, u16(i + 1 < all.size() ? all[i + 1].text : edit.Text())) << i;
    }
}

// The one change between two texts takes whole characters only, even where two different
// characters share their first bytes.
TEST(LongEdit, TheChangeBetweenTwoTextsIsWholeCharacters) {
    struct Case {
        const char *from, *to;
        std::size_t at, removed;
        const char *inserted;
    } cases[] = {
        {"abc", "abc", 3, 0, ""},     {"abc", "axc", 1, 1, "x"}, {"", "abc", 0, 0, "abc"},
        {"abc", "", 0, 3, ""},        {"aaa", "aa", 2, 1, ""}, // the shared start is taken first
        {"xé", "xè", 1, 1, "è"},                               // C3 A9 and C3 A8 share a byte
        {"😀a", "😁a", 0, 2, "😁"},                               // one character, two units
        {"a😀b", "a😀c😀b", 3, 0, "c😀"},
    };
    for (const Case &c : cases) {
        const ui::Utf16Change change = ui::ChangeBetween(c.from, c.to);
        EXPECT_EQ(change.at, c.at) << c.from << " -> " << c.to;
        EXPECT_EQ(change.removed, c.removed) << c.from << " -> " << c.to;
        EXPECT_EQ(change.inserted, c.inserted) << c.from << " -> " << c.to;
    }
}

// Reading a toolkit's history undoes it step by step and redoes every step again.
TEST(LongEdit, ReadingAnEditsHistoryLeavesItAsItWas) {
    std::vector<std::string> undo = {"", "a", "ab"}, redo;
    std::string text = "abc";
    const std::vector<ui::EditState> states = ui::ReadHistory(
        [&] {
            if (undo.empty())
                return false;
            redo.push_back(text);
            text = undo.back();
            undo.pop_back();
            return true;
        },
        [&] {
            return ui::EditState{text, text.size(), 0};
        },
        [&] {
            undo.push_back(text);
            text = redo.back();
            redo.pop_back();
        });
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0].text, "");
    EXPECT_EQ(states[1].text, "a");
    EXPECT_EQ(states[2].text, "ab");
    EXPECT_EQ(states[2].caret, 2u);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(undo.size(), 3u);
}
