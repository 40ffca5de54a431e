// What the user asks of a long edit, by key or by its context menu, the same on every
// toolkit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/field/long_edit.h"

namespace ui {

/// What the user can ask of a long edit by a key or its menu, on every toolkit.
// clang-format off
enum class EditAction {
    None,
    Left, Right, WordLeft, WordRight, Home, End,                      // moving the caret
    SelectLeft, SelectRight, SelectWordLeft, SelectWordRight, SelectHome, SelectEnd,
    Backspace, BackspaceWord, Delete, DeleteWord, CutToEnd,           // removing
    Undo, Redo, Cut, Copy, Paste, DeleteSelection, SelectAll,         // commands
};
// clang-format on

/// The keys a long edit knows: the named ones, and letters with Ctrl.
enum class EditKey { Left, Right, Home, End, Backspace, Delete, Insert, Letter };

/// The system edit's key map on Windows: what a key with Shift or Ctrl held asks. A toolkit
/// with key bindings of its own (the platform's, on Qt) maps those first.
EditAction ActionForKey(EditKey key, char letter, bool shift, bool control);

/// The clipboard, as the toolkit offers it.
class EditClipboard {
public:
    virtual ~EditClipboard() = default;
    virtual std::string Text() = 0;
    virtual void SetText(const std::string &text) = 0;
};

/// Carries an action out on the model; false when there was nothing to do (an action that
/// does not apply, such as a Copy with nothing selected).
bool Perform(LongEdit &edit, EditAction action, EditClipboard &clipboard);

/// One entry of the field's context menu.
struct MenuEntry {
    EditAction action;
    const char *label; ///< with & before the access key
    bool enabled;
    bool separatorAfter;
};

/// The context menu, with its entries enabled as they apply now; withRedo as the platform's
/// own edit has it (Qt's does, the Windows one does not).
std::vector<MenuEntry> MenuFor(const LongEdit &edit, bool clipboardHasText, bool withRedo);

} // namespace ui
