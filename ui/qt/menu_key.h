// The keys that open a field's context menu.
#pragma once

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

namespace ui::qt {

/// Shift+F10 opens the widget's context menu at its caret, as the Menu key does (the toolkit
/// knows the Menu key alone on X11): true when the key was that.
inline bool OpenMenuByKey(QWidget *widget, QKeyEvent *event) {
    if (event->key() != Qt::Key_F10 ||
        (event->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier)
        return false;
    const QRect caret = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QPoint at = caret.isValid() ? caret.bottomLeft() : widget->rect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &menu);
    event->accept();
    return true;
}

} // namespace ui::qt
