// The window's boxes on Win32: the "Do Create?" question, the error box and the warning.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "platform/platform.h"

namespace ui::win32 {

/// The title of every box: the executable's file name without folder and extension.
std::wstring ApplicationTitle();

/// The question with the information icon, &Yes (the default) and &No; Escape and the close
/// box answer No, as they do on every Windows version.
/// The explanation, when there is one, stands under the question, a line each; with follow, it
/// becomes what follow gives every ui::kFollowEveryMs while the question is up.
platform::Answer AskYesNo(HWND owner, const std::string &text, const std::string &explanation = {},
                          int preferred = IDYES, const std::function<std::string()> &follow = {});

/// The error box with the error icon and OK and Cancel; true when the answer is Cancel.
bool ShowErrorAndAskCancel(HWND owner, const std::string &text);

/// A warning with the warning icon and OK.
void ShowWarning(HWND owner, const std::string &text);

} // namespace ui::win32
