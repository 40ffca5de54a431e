// The toolkit's own line edit as a field of the window.
#include "ui/qt/stock_line_edit.h"

#include "ui/controls.h"
#include "ui/qt/menu_key.h"

#include <limits>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

#include "ui/field/field_kind.h"
#include "ui/field/history.h"
#include "ui/field/long_edit.h"

namespace ui::qt {

namespace {

bool NeedsOneLine(const QString &text) {
    return ui::NeedsOneLine(std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()),
                                                static_cast<std::size_t>(text.size())));
}

} // namespace

StockLineEdit::StockLineEdit(QWidget *parent) : QLineEdit(parent) {
    setMaxLength(std::numeric_limits<int>::max()); // the fields have no length limit
}

void StockLineEdit::InsertLine(const QString &text) {
    const QString line =
        NeedsOneLine(text) ? QString::fromStdString(OneLine(text.toStdString())) : text;
    if (passToLong && passToLong(line))
        return;
    insert(line);
}

namespace {

// While the edit walks through its history to read it or is given one, screen readers are
// told nothing: the user sees no change, and the field's own change is told once, after.
class QuietForScreenReaders {
public:
    QuietForScreenReaders() : m_previous(QAccessible::installUpdateHandler(&Drop)) {}
    ~QuietForScreenReaders() { QAccessible::installUpdateHandler(m_previous); }
    QuietForScreenReaders(const QuietForScreenReaders &) = delete;
    QuietForScreenReaders &operator=(const QuietForScreenReaders &) = delete;

private:
    static void Drop(QAccessibleEvent *) {}
    QAccessible::UpdateHandler m_previous;
};

} // namespace

std::vector<EditState> StockLineEdit::History() {
    const QuietForScreenReaders quiet;
    const auto state = [this] {
        const auto caret = static_cast<std::size_t>(cursorPosition());
        std::size_t anchor = caret;
        if (hasSelectedText())
            anchor = static_cast<std::size_t>(selectionStart()) == caret
                         ? static_cast<std::size_t>(selectionEnd())
                         : static_cast<std::size_t>(selectionStart());
        return EditState{text().toStdString(), caret, anchor};
    };
    return ReadHistory(
        [this] {
            if (!isUndoAvailable())
                return false;
            undo();
            return true;
        },
        state, [this] { redo(); });
}

void StockLineEdit::SetTextWithHistory(const std::vector<EditState> &history,
                                       const std::string &now) {
    const QuietForScreenReaders quiet;
    const HistoryReplay replay = Replay(history, now);
    setText(QString::fromStdString(replay.first));
    for (const Utf16Change &change : replay.changes) {
        // A move of the caret ends the edit's undo step, so the next change is one of its own
        // (an empty text leaves nowhere to move, and there the two steps are one).
        setCursorPosition(cursorPosition() != 0 ? 0 : 1);
        setSelection(static_cast<int>(change.at), static_cast<int>(change.removed));
        insert(QString::fromStdString(change.inserted));
    }
}

void StockLineEdit::paste() {
    if (!isReadOnly())
        InsertLine(QApplication::clipboard()->text());
}

void StockLineEdit::SelectAllForEntry() {
    selectAll();
    m_entrySelection = true;
}

bool StockLineEdit::EntrySelectionStands() const {
    return m_entrySelection && selectionStart() == 0 && selectionLength() == text().size();
}

void StockLineEdit::keyPressEvent(QKeyEvent *event) {
    m_entrySelection = false;
    if (OpenMenuByKey(this, event))
        return;
    if (event == QKeySequence::Paste) {
        paste();
        event->accept();
        return;
    }
    const QString typed = event->text();
    const bool control = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (!typed.isEmpty() && !control && !NeedsOneLine(typed) && passToLong && passToLong(typed)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void StockLineEdit::mouseReleaseEvent(QMouseEvent *event) {
    QClipboard *clipboard = QApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection() && !isReadOnly()) {
        // The middle button pastes the primary selection where it is pressed.
        deselect();
        setCursorPosition(cursorPositionAt(event->position().toPoint()));
        InsertLine(clipboard->text(QClipboard::Selection));
        event->accept();
        return;
    }
    const bool entered = event->button() == Qt::LeftButton && EntrySelectionStands();
    m_entrySelection = false;
    if (entered) {
        // The click entered the field and the program selected its text: nothing the user
        // selected to offer.
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void StockLineEdit::contextMenuEvent(QContextMenuEvent *event) {
    QMenu *menu = createStandardContextMenu();
    // The menu's own Paste, found by its caption in the toolkit's language.
    const QString paste = QCoreApplication::translate("QLineEdit", "&Paste");
    for (QAction *action : menu->actions())
        if (action->text() == paste || action->text().startsWith(paste + '\t')) {
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, &StockLineEdit::paste);
        }
    if (fillFromFolder) {
        menu->addSeparator();
        // The menu goes before the fill, however the entry was chosen.
        menu->addAction(tr(kFillFromFolderLabel), this, [this, menu] {
            menu->close();
            fillFromFolder();
        });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void StockLineEdit::dropEvent(QDropEvent *event) {
    const QMimeData *data = event->mimeData();
    // A drag from this edit itself moves a part of one line; the edit does that.
    if (data && data->hasText() && event->source() != this && !isReadOnly()) {
        deselect();
        setCursorPosition(cursorPositionAt(event->position().toPoint()));
        InsertLine(data->text());
        event->acceptProposedAction();
        setFocus(Qt::MouseFocusReason);
        return;
    }
    QLineEdit::dropEvent(event);
}

void StockLineEdit::inputMethodEvent(QInputMethodEvent *event) {
    const QString commit = event->commitString();
    if (!commit.isEmpty() && NeedsOneLine(commit)) {
        InsertLine(commit);
        event->accept();
        return;
    }
    if (!commit.isEmpty() && passToLong && passToLong(commit)) {
        event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

} // namespace ui::qt
