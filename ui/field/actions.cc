// What the user asks of a long edit, carried out on the model.
#include "ui/field/actions.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace ui {

// Turns a key press or a menu choice into an EditAction and carries it out on a LongEdit.
// ActionForKey and MenuFor only choose or describe actions, while Perform changes the edit and
// writes the clipboard. A selecting action differs from its plain twin just in the extend flag
// passed to LongEdit::Move. Nothing is kept here between calls, so whether an action applies is
// read from the edit at that moment.
EditAction ActionForKey(EditKey key, char letter, bool shift, bool control) {
    using A = EditAction;
    switch (key) {
    case EditKey::Left:
        return control ? (shift ? A::SelectWordLeft : A::WordLeft)
                       : (shift ? A::SelectLeft : A::Left);
    case EditKey::Right:
        return control ? (shift ? A::SelectWordRight : A::WordRight)
                       : (shift ? A::SelectRight : A::Right);
    case EditKey::Home:
        return shift ? A::SelectHome : A::Home;
    case EditKey::End:
        return shift ? A::SelectEnd : A::End;
    case EditKey::Backspace:
        return control ? A::BackspaceWord : A::Backspace;
    case EditKey::Delete:
        // Shift wins over Ctrl here, so Ctrl+Shift+Delete cuts; for Insert below Ctrl wins, so
        // Ctrl+Shift+Insert copies.
        return shift ? A::Cut : control ? A::DeleteWord : A::Delete;
    case EditKey::Insert:
        return control ? A::Copy : shift ? A::Paste : A::None;
    case EditKey::Letter:
        if (!control)
            return A::None;
        // Only capitals match, so the caller passes 'A' for the A key whether or not Shift is
        // held.
        switch (letter) {
        case 'A':
            return A::SelectAll;
        case 'C':
            return A::Copy;
        case 'V':
            return A::Paste;
        case 'X':
            return A::Cut;
        case 'Y':
            return A::Redo;
        case 'Z':
            return shift ? A::Redo : A::Undo;
        default:
            return A::None;
        }
    }
    return A::None;
}

// True means the action was handed to the edit, not that the text changed: an Undo with no step
// left still gives true.
bool Perform(LongEdit &edit, EditAction action, EditClipboard &clipboard) {
    using A = EditAction;
    using M = LongEdit::Motion;
    switch (action) {
    case A::None:
        return false;
    case A::Left:
    case A::SelectLeft:
        edit.Move(M::Left, action == A::SelectLeft);
        return true;
    case A::Right:
    case A::SelectRight:
        edit.Move(M::Right, action == A::SelectRight);
        return true;
    case A::WordLeft:
    case A::SelectWordLeft:
        edit.Move(M::WordLeft, action == A::SelectWordLeft);
        return true;
    case A::WordRight:
    case A::SelectWordRight:
        edit.Move(M::WordRight, action == A::SelectWordRight);
        return true;
    case A::Home:
    case A::SelectHome:
        edit.Move(M::Home, action == A::SelectHome);
        return true;
    case A::End:
    case A::SelectEnd:
        edit.Move(M::End, action == A::SelectEnd);
        return true;
    case A::Backspace:
    case A::BackspaceWord:
        edit.Backspace(action == A::BackspaceWord);
        return true;
    case A::Delete:
    case A::DeleteWord:
        edit.DeleteForward(action == A::DeleteWord);
        return true;
    case A::CutToEnd: // as the stock edit's Ctrl+K: the rest of the line to the clipboard
        // Extending to the end makes the rest of the text the selection that Cut then takes: with
        // the caret at 3 of 10 and nothing selected, bytes 3 to 10 go. With the caret already at
        // the end and no selection, Cut returns false and the clipboard stays as it was.
        edit.Move(M::End, true);
        return Perform(edit, A::Cut, clipboard);
    case A::Undo:
        edit.Undo();
        return true;
    case A::Redo:
        edit.Redo();
        return true;
    case A::Cut:
        if (!edit.HasSelection())
            return false;
        // The text is read before the edit drops it, and the check above keeps an empty cut from
        // overwriting the clipboard.
        clipboard.SetText(edit.SelectedText());
        edit.Cut();
        return true;
    case A::Copy:
        if (!edit.HasSelection())
            return false;
        clipboard.SetText(edit.SelectedText());
        return true;
    case A::Paste:
        edit.Insert(clipboard.Text());
        return true;
    case A::DeleteSelection:
        if (!edit.HasSelection())
            return false;
        // Without the check above, DeleteForward would remove the character after the caret
        // instead.
        edit.DeleteForward();
        return true;
    case A::SelectAll:
        edit.SelectAll();
        return true;
    }
    return false;
}

std::vector<MenuEntry> MenuFor(const LongEdit &edit, bool clipboardHasText, bool withRedo) {
    std::vector<MenuEntry> menu;
    // The separator closes the undo group, so it moves to Redo when that entry is there.
    menu.push_back({EditAction::Undo, "&Undo", edit.CanUndo(), !withRedo});
    if (withRedo)
        menu.push_back({EditAction::Redo, "&Redo", edit.CanRedo(), true});
    menu.push_back({EditAction::Cut, "Cu&t", edit.HasSelection(), false});
    menu.push_back({EditAction::Copy, "&Copy", edit.HasSelection(), false});
    menu.push_back({EditAction::Paste, "&Paste", clipboardHasText, false});
    menu.push_back({EditAction::DeleteSelection, "&Delete", edit.HasSelection(), true});
    menu.push_back({EditAction::SelectAll, "Select &All", !edit.Empty(), false});
    return menu;
}

} // namespace ui
