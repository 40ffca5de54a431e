// The window's controls and hints as data: what every toolkit binding builds and what the tests
// check, in one place.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

namespace ui {

/// The 24 controls of the window.
enum ControlId {
    lblTestSeq,
    lblFrom,
    lblTo,
    lblTmpInp,
    lblInput,
    lblDotInp,
    lblTmpOut,
    lblOutput,
    lblDotInp1,
    lblHint,
    edtTestSeq,
    edtFrom,
    edtTo,
    chkAddZero,
    btnMakeSeq,
    edtTmpInp,
    edtInput,
    edtExtInp,
    edtTmpOut,
    edtExtOut,
    btnCreate,
    btnExit,
    edtOutput,
    memHint,
    kControlCount
};

enum class Kind { Label, Edit, CheckBox, Button, Memo };

/// A control's font: a height in pixels of the character (0 for the toolkit's default size).
struct FontSpec {
    bool monospaced;
    int pixels;
    bool bold;
    bool italic;
    bool red;
};

/// One row of the control table.
struct ControlSpec {
    ControlId id;
    const char *name;
    Kind kind;
    const char *text; ///< caption or default text
    int left, top, width, height;
    FontSpec font;
    int tabOrder; ///< -1 for labels, which take no focus
    bool enabled;
    bool checked;
    const char *accessibleName;
    bool alignRight; ///< labels: captions stand flush right against their field
};

/// The controls in creation order: each label just before the field it names, then the
/// fields in tab order, so a toolkit that orders focus by creation gets the table's order.
const std::array<ControlSpec, kControlCount> &Controls();

/// The Test Sequence field's menu entry that fills it with the indices the folder's files
/// give, with & before its access key.
inline constexpr const char *kFillFromFolderLabel = "Fill from &Folder";
/// True for a field whose menus, of both its edits, end with Fill from Folder.
inline bool FillsFromFolder(ControlId id) {
    return id == edtTestSeq;
}

/// The row of one control.
const ControlSpec &Control(ControlId id);

/// The hint of one of the twelve focusable controls.
struct HintSpec {
    ControlId id;
    bool selectAll;   ///< entering the control selects its whole text
    const char *hint; ///< lines separated by the line marker
};

/// The twelve controls with hints, in tab order.
const std::array<HintSpec, 12> &Hints();

/// The hint row of a control, or null when it has none.
const HintSpec *HintOf(ControlId id);

/// The client area of the window and its place on the screen.
constexpr int kClientWidth = 489, kClientHeight = 364, kWindowLeft = 333, kWindowTop = 222;
constexpr const char *kWindowCaption = "Velmora";

/// The monospaced families for the edits, the first installed one wins.
constexpr std::array<const char *, 5> kMonospacedFamilies = {
    "Courier New", "Liberation Mono", "Cousine", "DejaVu Sans Mono", "Noto Mono"};
/// The families for captions: the Windows default, else one of the same width.
constexpr std::array<const char *, 4> kCaptionFamilies = {"Segoe UI", "Liberation Sans", "Arial",
                                                          "Tahoma"};

} // namespace ui

namespace ui {

/// A rectangle of the window or the screen.
struct Placement {
    int left, top, width, height;
};
/// Where a caption flush right that is wider than its label is drawn once its width is known:
/// from further left, so it stays whole and flush with the field it names; nothing for a
/// caption that fits its box (the label draws it). The label's box itself is always the
/// table's; the window draws the part left of it.
std::optional<Placement> WideCaption(const ControlSpec &spec, int captionWidth);

/// Where the window's frame goes on a screen whose available area is given: the table's
/// place when the whole frame lies on the area, otherwise moved by as little as needed to lie
/// on it (a frame larger than the area keeps its top left corner on it).
Placement PlaceOnScreen(const Placement &frame, const Placement &available);

} // namespace ui
