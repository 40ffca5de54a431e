// The control and hint tables against the window as it must look, stated here once: the
// window suites of both toolkits compare what they show with ui::Controls() and ui::Hints().
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/text.h"
#include "ui/controls.h"

using namespace ui;

namespace {

// A hand-written copy of the expected window is compared with the tables the ui library returns.
// The rows of kWindow are looked up by name and checked field by field, while fonts are checked
// per kind and hints by their position in the table. Addresses are compared as well as values, so
// lookups by id must return the very entries of Controls() and Hints(), not copies. The order of
// entries matters too: both tables have to follow the tab order.
struct Row {
    const char *name;
    Kind kind;
    // The caption of a label, button or check box, but the initial content of an edit.
    const char *text;
    // The labels before the fields at 160 all end at 149: "From:" is 96 + 53 and "Temp Input:" is
    // 39 + 110. Changing a label's width therefore means moving its left edge by the same amount.
    int left, top, width, height;
    // Labels have -1, for no place in the tab order; the other controls run from 0 to 13 without a
    // gap, the two disabled ones last.
    int tabOrder;
    bool enabled, checked;
    // Empty for labels. An edit needs a name of its own because its text is a value: edtFrom holds
    // "1" and is called "From".
    const char *accessibleName;
};

// clang-format off
const Row kWindow[] = {
    {"lblTestSeq", Kind::Label, "Test Sequence:", 16, 16, 133, 26, -1, true, false, ""},
    {"lblFrom", Kind::Label, "From:", 96, 48, 53, 26, -1, true, false, ""},
    {"lblTo", Kind::Label, "to", 216, 48, 20, 26, -1, true, false, ""},
    {"lblTmpInp", Kind::Label, "Temp Input:", 39, 80, 110, 26, -1, true, false, ""},
    {"lblInput", Kind::Label, "Input:", 94, 112, 55, 26, -1, true, false, ""},
    {"lblDotInp", Kind::Label, ".", 290, 112, 6, 26, -1, true, false, ""},
    {"lblTmpOut", Kind::Label, "Temp Output:", 24, 144, 125, 26, -1, true, false, ""},
    {"lblOutput", Kind::Label, "Output:", 79, 176, 70, 26, -1, true, false, ""},
    {"lblDotInp1", Kind::Label, ".", 290, 176, 6, 26, -1, true, false, ""},
    {"lblHint", Kind::Label, "Hint:", 104, 240, 45, 26, -1, true, false, ""},
    {"edtTestSeq", Kind::Edit, "01,02,03,04,05,06,07,08,09,10", 160, 16, 304, 26, 0, true, false, "Test Sequence"},
    {"edtFrom", Kind::Edit, "1", 160, 48, 48, 26, 1, true, false, "From"},
    {"edtTo", Kind::Edit, "10", 248, 48, 48, 26, 2, true, false, "To"},
    {"chkAddZero", Kind::CheckBox, "Add zero", 304, 49, 88, 25, 3, true, true, "Add zero"},
    {"btnMakeSeq", Kind::Button, "Make", 400, 49, 64, 25, 4, true, false, "Make"},
    {"edtTmpInp", Kind::Edit, "test.in#", 160, 80, 184, 26, 5, true, false, "Temp Input"},
    {"edtInput", Kind::Edit, "test", 160, 112, 128, 26, 6, true, false, "Input"},
    {"edtExtInp", Kind::Edit, "in", 296, 112, 48, 26, 7, true, false, "Input extension"},
    {"edtTmpOut", Kind::Edit, "test.ou#", 160, 144, 184, 26, 8, true, false, "Temp Output"},
    {"edtExtOut", Kind::Edit, "out", 296, 176, 48, 26, 9, true, false, "Output extension"},
    {"btnCreate", Kind::Button, "Create", 160, 328, 88, 25, 10, true, false, "Create"},
    {"btnExit", Kind::Button, "Exit", 256, 328, 88, 25, 11, true, false, "Exit"},
    {"edtOutput", Kind::Edit, "test", 160, 176, 128, 26, 12, false, false, "Output"},
    {"memHint", Kind::Memo, "", 160, 208, 304, 104, 13, false, false, "Hint"},
};
// clang-format on

const ControlSpec *Named(const char *name) {
    // The loop variable is a reference, so the address returned is that of the table's entry and
    // stays valid after the loop. The name is wrapped in std::string because == on two char
    // pointers would compare addresses.
    for (const ControlSpec &spec : Controls())
        if (std::string(spec.name) == name)
            return &spec;
    return nullptr;
}

TEST(ControlTable, EveryControlStandsWhereTheWindowNeedsIt) {
    for (const Row &row : kWindow) {
        SCOPED_TRACE(row.name);
        const ControlSpec *spec = Named(row.name);
        // An unknown name ends the whole test here, because the checks below dereference spec.
        ASSERT_NE(spec, nullptr);
        // Looking the control up by its id must lead back to the same entry, which ties the id to
        // the name.
        EXPECT_EQ(&Control(spec->id), spec);
        EXPECT_EQ(spec->kind, row.kind);
        EXPECT_STREQ(spec->text, row.text);
        EXPECT_EQ(spec->left, row.left);
        EXPECT_EQ(spec->top, row.top);
        EXPECT_EQ(spec->width, row.width);
        EXPECT_EQ(spec->height, row.height);
        EXPECT_EQ(spec->tabOrder, row.tabOrder);
        EXPECT_EQ(spec->enabled, row.enabled);
        EXPECT_EQ(spec->checked, row.checked);
        EXPECT_STREQ(spec->accessibleName, row.accessibleName);
        // Captions stand flush right against their field, the two dots excepted.
        EXPECT_EQ(spec->alignRight, row.kind == Kind::Label && row.text[0] != '.');
    }
    // The loop finds only controls missing from the table; equal sizes also rule out an extra one
    // that has no row here.
    EXPECT_EQ(std::size(kWindow), Controls().size());
}

// A caption wider than its label is drawn from further left, flush with the label's right
// edge; one that fits, and the captions that are not flush right, are the label's to draw.
TEST(ControlTable, OnlyAWideCaptionFlushRightReachesLeftOfItsLabel) {
    const ui::ControlSpec &testSeq = ui::Control(ui::lblTestSeq); // 16,16 133x26, flush right
    const ui::ControlSpec &dot = ui::Control(ui::lblDotInp);      // centred
    // A caption exactly as wide as its label still fits, so 133 is the limit.
    EXPECT_FALSE(ui::WideCaption(testSeq, 133));
    EXPECT_FALSE(ui::WideCaption(testSeq, 120));
    const auto wide = ui::WideCaption(testSeq, 139);
    // wide is an optional, and reading it while empty would be undefined, hence ASSERT rather than
    // EXPECT.
    ASSERT_TRUE(wide);
    // The right edge stays at 16 + 133 = 149, so a caption of 139 pixels starts at 149 - 139 = 10.
    EXPECT_EQ(wide->left, 10);
    EXPECT_EQ(wide->width, 139);
    EXPECT_EQ(wide->top, 16);
    EXPECT_EQ(wide->height, 26);
    EXPECT_FALSE(ui::WideCaption(dot, 10)); // "." is centred in its 6 pixels
    // An edit gets no wide caption, even for a width of 400 against its own 304.
    EXPECT_FALSE(ui::WideCaption(ui::Control(ui::edtTestSeq), 400));
}

TEST(ControlTable, FontsByKind) {
    // One row stands for all controls of its kind, so a new Kind needs a row here for its font to
    // be compared. The values in braces are monospaced, pixels, bold, italic and red, in that
    // order.
    struct Font {
        Kind kind;
        FontSpec font;
    } fonts[] = {
        {Kind::Label, {false, 19, true, false, false}},
        {Kind::Edit, {true, 0, false, false, false}}, // monospaced, the toolkit's size
        {Kind::CheckBox, {false, 16, true, false, false}},
        {Kind::Button, {false, 16, true, true, true}}, // bold italic red
        {Kind::Memo, {true, 13, true, false, true}},
    };
    for (const ControlSpec &spec : Controls()) {
        SCOPED_TRACE(spec.name);
        for (const Font &f : fonts)
            if (f.kind == spec.kind) {
                EXPECT_EQ(spec.font.monospaced, f.font.monospaced);
                EXPECT_EQ(spec.font.pixels, f.font.pixels);
                EXPECT_EQ(spec.font.bold, f.font.bold);
                EXPECT_EQ(spec.font.italic, f.font.italic);
                EXPECT_EQ(spec.font.red, f.font.red);
            }
    }
    // Creation order gives focus order: the focusable controls come in tab order.
    int next = 0;
    for (const ControlSpec &spec : Controls()) {
        // Labels are skipped by their -1. The others must show 0, 1, 2 and so on in table order,
        // so a gap, a duplicate or a swapped pair fails.
        if (spec.tabOrder >= 0) {
            EXPECT_EQ(spec.tabOrder, next++) << spec.name;
        }
    }
}

TEST(HintTable, EachFocusableControlHasItsHintInTabOrder) {
    struct Hint {
        ControlId id;
        // True for the edits, false for the check box and the buttons, which have no text to
        // select.
        bool selectAll;
        std::vector<std::string> lines;
    } hints[] = {
        {edtTestSeq,
         true,
         {"Sequence of values assigned to #.", "Ex: 01,02,03 ...", "or: 1,1a,1b,2,3 ...",
          "Use \"Make\" to generate a NUMERIC sequence."}},
        {edtFrom, true, {"First index of the sequence."}},
        {edtTo, true, {"Last index of the sequence."}},
        {chkAddZero, false, {"Fill zero(es) before the indices?"}},
        {btnMakeSeq, false, {"Click to generate the Test Seqence."}},
        {edtTmpInp,
         true,
         {"The input file name form.", "# symbol will be replaced by the indices.",
          "Ex: test.in#"}},
        {edtInput,
         true,
         {"The input file name (without extension).",
          "(The output file name will be assigned automatically)."}},
        {edtExtInp, true, {"The input file extension."}},
        {edtTmpOut,
         true,
         {"The output file name form.", "# symbol will be replaced by the indices.",
          "Ex: test.ou#"}},
        {edtExtOut, true, {"The output file extension."}},
        {btnCreate, false, {"Click to create the Test folders."}},
        {btnExit, false, {"Click to exit this tool!"}},
    };
    // The loop indexes both tables with the same k, so unequal sizes must stop the test before it.
    ASSERT_EQ(std::size(hints), Hints().size());
    for (std::size_t k = 0; k < Hints().size(); ++k) {
        SCOPED_TRACE(Control(hints[k].id).name);
        EXPECT_EQ(Hints()[k].id, hints[k].id);
        EXPECT_EQ(Hints()[k].selectAll, hints[k].selectAll);
        // The table keeps a hint as one marked string; it is split here so that a wrong line shows
        // up by itself.
        EXPECT_EQ(core::SplitMarkedLines(Hints()[k].hint), hints[k].lines);
        EXPECT_EQ(HintOf(hints[k].id), &Hints()[k]);
        // A hint's index is its control's tab order: btnCreate is at index 10 in this list and has
        // tab order 10.
        EXPECT_EQ(Control(hints[k].id).tabOrder, static_cast<int>(k));
    }
    // edtOutput has a tab order, 12, but is disabled and has no hint; lookups for it and for a
    // label give null, so callers of HintOf have to check.
    EXPECT_EQ(HintOf(edtOutput), nullptr);
    EXPECT_EQ(HintOf(lblHint), nullptr);
}

} // namespace
