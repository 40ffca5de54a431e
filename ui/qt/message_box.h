// The program's two message boxes, the "Do Create?" question and the error box, with a seam
// through which tests answer them.
#pragma once

#include <functional>

#include <QMessageBox>
#include <QString>

#include "platform/platform.h"

namespace MessageBoxes {

/// The title of every box: the executable's file name without folder and extension.
QString ApplicationTitle();

/// The question with the information icon and Yes (default) and No; Escape and closing are No.
/// The explanation, when there is one, stands under the question.
platform::Answer AskYesNo(QWidget *parent, const QString &text, const QString &explanation = {},
                          QMessageBox::StandardButton preferred = QMessageBox::Yes);

/// The error box with the error icon and OK and Cancel; true when the answer is Cancel.
bool ShowErrorAndAskCancel(QWidget *parent, const QString &text);

/// A warning with the warning icon and OK.
void ShowWarning(QWidget *parent, const QString &text);

/// For tests: the next box shown is answered with button once the event loop runs, after
/// whileOpen has run with the box still open.
void SetNextAnswer(QMessageBox::StandardButton button, std::function<void()> whileOpen = {});

/// For tests: the text and title of the last box shown.
QString LastText();
QString LastExplanation();
QString LastTitle();

} // namespace MessageBoxes
