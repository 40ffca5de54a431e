// The program's message boxes: the "Do Create?" question, the error box and the warning.
#pragma once

#include <functional>

#include <QMessageBox>
#include <QString>

#include "platform/platform.h"

namespace MessageBoxes {

/// The title of every box: the executable's file name without folder and extension.
QString ApplicationTitle();

/// The question with the information icon and Yes (default) and No; Escape and closing are No.
/// The explanation, when there is one, stands under the question; with follow, it becomes what
/// follow gives every ui::kFollowEveryMs while the question is up.
platform::Answer AskYesNo(QWidget *parent, const QString &text, const QString &explanation = {},
                          QMessageBox::StandardButton preferred = QMessageBox::Yes,
                          const std::function<QString()> &follow = {});

/// The error box with the error icon and OK and Cancel; true when the answer is Cancel.
bool ShowErrorAndAskCancel(QWidget *parent, const QString &text);

/// A warning with the warning icon and OK.
void ShowWarning(QWidget *parent, const QString &text);

} // namespace MessageBoxes
