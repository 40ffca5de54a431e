// The long single-line edit on Qt: painting, keyboard, mouse, clipboard, input methods and
// accessibility over the toolkit-free model.
#pragma once

#include <array>
#include <memory>
#include <string>

#include <QAccessible>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "ui/field/actions.h"
#include "ui/field/long_edit.h"

namespace ui::qt {

/// A line edit for texts of millions of characters; its API follows QLineEdit's where the
/// window and its tests need it. Offsets in the QString API count UTF-16 code units.
class LongLineEdit : public QWidget {
    Q_OBJECT

public:
    explicit LongLineEdit(QWidget *parent = nullptr);

    QString text() const { return QString::fromStdString(m_model.Text()); }
    void setText(const QString &text) { SetUtf8(text.toStdString()); }
    QString selectedText() const { return QString::fromStdString(m_model.SelectedText()); }
    bool hasSelectedText() const { return m_model.HasSelection(); }
    int cursorPosition() const;
    void setCursorPosition(int position);
    void selectAll();
    /// Selects the whole text as entering the field does: the program's selection, not the
    /// user's, so the X primary selection stays as it was.
    void SelectAllForEntry();
    /// Selects from start to end (UTF-16 offsets); the caret goes to end.
    void setSelection(int start, int end);
    void deselect();
    void copy() const;
    void cut();
    void paste();
    /// Types or pastes text over the selection, as one undoable edit.
    void insert(const QString &text);
    void undo();
    void redo();
    void clear() { SetUtf8({}); }

    /// The text as UTF-8, the form Create and Make use, without a detour through UTF-16.
    std::string Utf8() const { return m_model.Text(); }
    void SetUtf8(std::string text);
    /// Takes over the history of the edit the field was: see LongEdit::TakeHistory.
    void TakeHistory(const std::vector<EditState> &earlier) { m_model.TakeHistory(earlier); }
    /// Replaces a range of the UTF-8 text as a program does.
    void ReplaceUtf8(std::size_t at, std::size_t removed, const std::string &text);
    const LongEdit &Model() const { return m_model; }
    /// When set, the context menu ends with Fill from Folder, which runs it.
    std::function<void()> fillFromFolder;

    QSize sizeHint() const override;

    /// What screen readers are told of the last change of the text, and of the selection.
    std::unique_ptr<QAccessibleEvent> ChangeEvent();
    std::unique_ptr<QAccessibleEvent> SelectionEvent();

signals:
    /// After every change of the text, by the user or the program.
    void changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect TextArea() const;
    int Advance(char32_t c) const;
    void Updated(); // caret moved or text changed: scroll, restart the blink, repaint
    std::size_t PositionAt(const QPoint &point) const;
    void Do(EditAction action);   // an action of a key or the menu
    void AnnounceChange();        // tells screen readers what the last change did
    void OfferPrimarySelection(); // the selection becomes the X primary selection
    /// Where a character of the text is drawn, in the widget's coordinates; empty when it is
    /// out of view.
    QRect CharacterRect(std::size_t position) const;
    friend class AccessibleLongLineEdit;

    LongEdit m_model;
    Measure m_measure;
    mutable std::array<int, 128> m_ascii{};
    QTimer m_blink;
    bool m_caretShown = false;
    std::size_t m_announcedStart = 0, m_announcedEnd = 0; // the selection screen readers know
    QTimer m_primary;              // offers the selection once it has settled
    bool m_offerSelection = true;  // false while the program selects for the user's entry
    qint64 m_lastDoubleClick = -1; // when the last double click was, for a triple click
};

/// Makes screen readers reach the long edit through ranges of its text.
void InstallLongLineEditAccessibility();

} // namespace ui::qt
