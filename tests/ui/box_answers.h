// Velmora's message boxes answered from outside, as a user answers them: the next box shown is
// answered with a button once the event loop runs, after whileOpen has run with the box still
// open, and the texts and title of the last box shown are kept. The program itself knows
// nothing of it: the boxes are seen as they show, through an event filter on the application.
#pragma once

#include <functional>
#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>

namespace BoxAnswers {

class Watcher : public QObject {
public:
    QMessageBox::StandardButton next = QMessageBox::NoButton;
    std::function<void()> whileOpen;
    QString text, explanation, title;

    bool eventFilter(QObject *object, QEvent *event) override {
        if (event->type() == QEvent::Show)
            if (auto *box = qobject_cast<QMessageBox *>(object))
                Shown(box);
        return false;
    }

private:
    void Shown(QMessageBox *box) {
        text = box->text();
        explanation = box->informativeText();
        title = box->windowTitle();
        if (next == QMessageBox::NoButton)
            return;
        const QMessageBox::StandardButton answer = std::exchange(next, QMessageBox::NoButton);
        auto open = std::exchange(whileOpen, nullptr);
        QTimer::singleShot(0, box, [held = QPointer<QMessageBox>(box), answer, open] {
            if (open)
                open();
            if (!held)
                return;
            if (QAbstractButton *button = held->button(answer))
                button->click();
            else
                held->reject(); // no such button: the box is closed
        });
    }
};

inline Watcher &Watch() {
    static Watcher *const watcher = [] {
        auto *made = new Watcher;
        qApp->installEventFilter(made);
        return made;
    }();
    return *watcher;
}

inline void SetNextAnswer(QMessageBox::StandardButton button,
                          std::function<void()> whileOpen = {}) {
    Watch().next = button;
    Watch().whileOpen = std::move(whileOpen);
}
inline QString LastText() {
    return Watch().text;
}
inline QString LastExplanation() {
    return Watch().explanation;
}
inline QString LastTitle() {
    return Watch().title;
}

} // namespace BoxAnswers
