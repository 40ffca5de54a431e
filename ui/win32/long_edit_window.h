// The long single-line edit on Win32: a window class of our own that paints, takes keyboard,
// mouse and clipboard input, and answers the edit control's text messages, over the
// toolkit-free model.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "ui/field/long_edit.h"

namespace ui::win32 {

/// The window class name; RegisterLongEdit makes it known once.
constexpr const wchar_t *kLongEditClass = L"VelmoraLongEdit";
void RegisterLongEdit(HINSTANCE instance);

/// The text on the clipboard, empty when it holds none.
std::wstring ClipboardText(HWND window);

/// The model behind a long edit window, for the window's seam.
LongEdit &ModelOf(HWND edit);
/// Replaces the text without a detour through UTF-16; the parent gets EN_CHANGE when it
/// differs, as after WM_SETTEXT.
void SetUtf8(HWND edit, std::string text);
/// Replaces a range of the UTF-8 text as a program does; the parent gets EN_CHANGE.
void ReplaceUtf8(HWND edit, std::size_t at, std::size_t removed, const std::string &text);
/// Types or pastes text over the selection, as one undoable edit.
void InsertUtf8(HWND edit, std::string_view text);
/// The name and description that screen readers give the field.
void SetAccessibleTexts(HWND edit, const std::string &name, const std::string &description);
/// Selects the whole text and shows the caret at its end.
void SelectAllOf(HWND edit);

/// The message a field's edit sends its parent, the edit in lParam, when the user chooses Fill
/// from Folder in its menu; OfferFillFromFolder gives a long edit that entry.
constexpr UINT kFillFromFolderMessage = WM_APP + 2;
void OfferFillFromFolder(HWND edit);

} // namespace ui::win32
