// The program's message boxes: the "Do Create?" question, the error box and the warning.
#include "ui/qt/message_box.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include "ui/widgets.h"

namespace MessageBoxes {

namespace {

QMessageBox::StandardButton Run(QMessageBox &box) {
    // Ctrl+C copies the box's text, as a Windows message box does: a count or a file name
    // can be pasted elsewhere.
    QShortcut copy(QKeySequence::Copy, &box);
    QObject::connect(&copy, &QShortcut::activated, &box, [&box] {
        const QString more = box.informativeText();
        QGuiApplication::clipboard()->setText(more.isEmpty() ? box.text()
                                                             : box.text() + "\n\n" + more);
    });
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    return clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
}

} // namespace

// Only the last suffix is dropped: "app-1.2" gives "app-1".
QString ApplicationTitle() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

platform::Answer AskYesNo(QWidget *parent, const QString &text, const QString &explanation,
                          QMessageBox::StandardButton preferred,
                          const std::function<QString()> &follow) {
    QMessageBox box(QMessageBox::Information, ApplicationTitle(), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setInformativeText(explanation);
    QTimer following;
    if (follow) {
        QObject::connect(&following, &QTimer::timeout, &box, [&box, &follow] {
            const QString now = follow();
            if (now != box.informativeText())
                box.setInformativeText(now);
        });
        following.start(ui::kFollowEveryMs);
    }
    box.button(QMessageBox::Yes)->setText(QObject::tr("&Yes"));
    box.button(QMessageBox::No)->setText(QObject::tr("&No"));
    box.setDefaultButton(preferred);
    box.setEscapeButton(QMessageBox::No);
    switch (Run(box)) {
    case QMessageBox::Yes:
        return platform::Answer::Yes;
    case QMessageBox::No:
        return platform::Answer::No;
    default:
        return platform::Answer::Cancel;
    }
}

bool ShowErrorAndAskCancel(QWidget *parent, const QString &text) {
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), text,
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Ok);
    // Qt takes the Cancel button as the escape button, so Escape and closing also give true.
    return Run(box) == QMessageBox::Cancel;
}

void ShowWarning(QWidget *parent, const QString &text) {
    QMessageBox box(QMessageBox::Warning, ApplicationTitle(), text, QMessageBox::Ok, parent);
    Run(box);
}

} // namespace MessageBoxes
