// The window's control table and hint table.
#include "ui/controls.h"

namespace ui {

namespace {

// Holds the window's controls and hints as constant tables and works out positions with plain
// integer arithmetic. Callers take a whole table or look up one row by its id; the results refer
// to static data, so they stay valid and need no release. The two lookups differ on a miss:
// Control falls back to a row, while HintOf gives null. The placement functions keep no state and
// touch no widget: the caller measures the caption or the screen, passes the numbers in and
// applies the result.
constexpr FontSpec kLabelFont{false, 19, true, false, false};
// The size is 0 because the edits ask for no size of their own; the other fonts give theirs in
// pixels.
constexpr FontSpec kEditFont{true, 0, false, false, false};
constexpr FontSpec kCheckFont{false, 16, true, false, false};
constexpr FontSpec kButtonFont{false, 16, true, true, true};
// The values agree with the main window's look: a monospaced bold 13 pixel font for the memo, and
// red text, which it shares with the buttons.
constexpr FontSpec kMemoFont{true, 13, true, false, true};

// One row a control, as the table reads.
// clang-format off
constexpr std::array<ControlSpec, kControlCount> kControls = {{
    {lblTestSeq, "lblTestSeq", Kind::Label, "Test Sequence:", 16, 16, 133, 26, kLabelFont, -1, true, false, "", true},
    {edtTestSeq, "edtTestSeq", Kind::Edit, "01,02,03,04,05,06,07,08,09,10", 160, 16, 304, 26, kEditFont, 0, true, false, "Test Sequence", false},
    {lblFrom, "lblFrom", Kind::Label, "From:", 96, 48, 53, 26, kLabelFont, -1, true, false, "", true},
    {edtFrom, "edtFrom", Kind::Edit, "1", 160, 48, 48, 26, kEditFont, 1, true, false, "From", false},
    {lblTo, "lblTo", Kind::Label, "to", 216, 48, 20, 26, kLabelFont, -1, true, false, "", true},
    {edtTo, "edtTo", Kind::Edit, "10", 248, 48, 48, 26, kEditFont, 2, true, false, "To", false},
    {chkAddZero, "chkAddZero", Kind::CheckBox, "Add zero", 304, 49, 88, 25, kCheckFont, 3, true, true, "Add zero", false},
    {btnMakeSeq, "btnMakeSeq", Kind::Button, "Make", 400, 49, 64, 25, kButtonFont, 4, true, false, "Make", false},
    {lblTmpInp, "lblTmpInp", Kind::Label, "Temp Input:", 39, 80, 110, 26, kLabelFont, -1, true, false, "", true},
    {edtTmpInp, "edtTmpInp", Kind::Edit, "test.in#", 160, 80, 184, 26, kEditFont, 5, true, false, "Temp Input", false},
    {lblInput, "lblInput", Kind::Label, "Input:", 94, 112, 55, 26, kLabelFont, -1, true, false, "", true},
    {edtInput, "edtInput", Kind::Edit, "test", 160, 112, 128, 26, kEditFont, 6, true, false, "Input", false},
    {lblDotInp, "lblDotInp", Kind::Label, ".", 290, 112, 6, 26, kLabelFont, -1, true, false, "", false},
    {edtExtInp, "edtExtInp", Kind::Edit, "in", 296, 112, 48, 26, kEditFont, 7, true, false, "Input extension", false},
    {lblTmpOut, "lblTmpOut", Kind::Label, "Temp Output:", 24, 144, 125, 26, kLabelFont, -1, true, false, "", true},
    {edtTmpOut, "edtTmpOut", Kind::Edit, "test.ou#", 160, 144, 184, 26, kEditFont, 8, true, false, "Temp Output", false},
    {lblDotInp1, "lblDotInp1", Kind::Label, ".", 290, 176, 6, 26, kLabelFont, -1, true, false, "", false},
    {edtExtOut, "edtExtOut", Kind::Edit, "out", 296, 176, 48, 26, kEditFont, 9, true, false, "Output extension", false},
    {btnCreate, "btnCreate", Kind::Button, "Create", 160, 328, 88, 25, kButtonFont, 10, true, false, "Create", false},
    {btnExit, "btnExit", Kind::Button, "Exit", 256, 328, 88, 25, kButtonFont, 11, true, false, "Exit", false},
    {lblOutput, "lblOutput", Kind::Label, "Output:", 79, 176, 70, 26, kLabelFont, -1, true, false, "", true},
    {edtOutput, "edtOutput", Kind::Edit, "test", 160, 176, 128, 26, kEditFont, 12, false, false, "Output", false},
    {lblHint, "lblHint", Kind::Label, "Hint:", 104, 240, 45, 26, kLabelFont, -1, true, false, "", true},
    {memHint, "memHint", Kind::Memo, "", 160, 208, 304, 104, kMemoFont, 13, false, false, "Hint", false},
}};
// clang-format on

constexpr std::array<HintSpec, 12> kHints = {{
    {edtTestSeq, true,
     "Sequence of values assigned to #.\\nEx: 01,02,03 ...\\nor: 1,1a,1b,2,3 ...\\n"
     "Use \"Make\" to generate a NUMERIC sequence."},
    {edtFrom, true, "First index of the sequence."},
    {edtTo, true, "Last index of the sequence."},
    {chkAddZero, false, "Fill zero(es) before the indices?"},
    {btnMakeSeq, false, "Click to generate the Test Seqence."},
    {edtTmpInp, true,
     "The input file name form.\\n# symbol will be replaced by the indices.\\nEx: test.in#"},
    {edtInput, true,
     "The input file name (without extension).\\n"
     "(The output file name will be assigned automatically)."},
    {edtExtInp, true, "The input file extension."},
    {edtTmpOut, true,
     "The output file name form.\\n# symbol will be replaced by the indices.\\nEx: test.ou#"},
    {edtExtOut, true, "The output file extension."},
    {btnCreate, false, "Click to create the Test folders."},
    {btnExit, false, "Click to exit this tool!"},
}};

} // namespace

const std::array<ControlSpec, kControlCount> &Controls() {
    return kControls;
}

// Searches by id instead of using it as an index, so the rows need not follow the order of the
// ids. The table is small enough for a linear search.
const ControlSpec &Control(ControlId id) {
    for (const ControlSpec &spec : kControls)
        if (spec.id == id)
            return spec;
    // A reference must refer to something, so the first row stands in. An id added without a row
    // of its own would quietly get the Test Sequence caption's data.
    return kControls[0]; // unreachable: every id has a row
}

const std::array<HintSpec, 12> &Hints() {
    return kHints;
}

// Gives null for the labels, Output and the hint memo, which have no hint, so the caller must test
// the result before using it. The pointer refers to the static table and is not to be freed.
const HintSpec *HintOf(ControlId id) {
    for (const HintSpec &hint : kHints)
        if (hint.id == id)
            return &hint;
    return nullptr;
}

} // namespace ui

namespace ui {

// Gives a new place only for a right-aligned label whose caption is wider than its row allows. An
// empty result means the row's own place stands, as it does for an exact fit or for the two dot
// labels, which are not right-aligned.
std::optional<Placement> WideCaption(const ControlSpec &spec, int captionWidth) {
    if (spec.kind != Kind::Label || !spec.alignRight || captionWidth <= spec.width)
        return std::nullopt;
    // Keeps the right edge and moves the left one. "Temp Input:" starts at 39 and is 110 wide, so
    // it ends at 149; a measured width of 120 gives a left of 29 and the same end. Top and height
    // do not change.
    return Placement{spec.left + spec.width - captionWidth, spec.top, captionWidth, spec.height};
}

// Moves a frame into the available area without resizing it, treating each axis on its own. Both
// placements must use the same coordinates; the area need not start at 0.
Placement PlaceOnScreen(const Placement &frame, const Placement &available) {
    auto along = [](int at, int size, int from, int room) {
        // Pulls the frame back when its far edge sticks out. A width of 489 at 1000 in a room of
        // 1366 from 0 would end at 1489, so it moves to 877.
        if (at + size > from + room)
            at = from + room - size;
        // This test must come last so that the near edge wins when the frame is larger than the
        // room. A height of 364 in a room of 300 is first pulled to -64 and then set to 0, which
        // keeps the top of the window in view.
        return at < from ? from : at;
    };
    return {along(frame.left, frame.width, available.left, available.width),
            along(frame.top, frame.height, available.top, available.height), frame.width,
            frame.height};
}

} // namespace ui
