// The toolkit's own line edit as a field of the window: whatever is typed, pasted, dropped or
// middle-clicked into it becomes one line, and text that would make it longer than the stock
// edit's length is handed to the long edit that takes the field over.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QLineEdit>

#include "ui/field/long_edit.h"

namespace ui::qt {

class StockLineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit StockLineEdit(QWidget *parent = nullptr);

    /// Offered text the user puts over the selection (one line already): true when the field
    /// took it to its long edit, as it passes the stock edit's length.
    std::function<bool(const QString &text)> passToLong;
    /// When set, the context menu ends with Fill from Folder, which runs it.
    std::function<void()> fillFromFolder;

    /// Puts text over the selection as the user's one undoable edit, made one line first.
    void InsertLine(const QString &text);
    void paste();
    /// Selects the whole text as entering the field does: the program's selection, not the
    /// user's, so the X primary selection stays as it was (the toolkit's edit offers its
    /// selection when the button that entered it comes up).
    void SelectAllForEntry();

    /// The states undo walks back to, oldest first; reading them leaves the edit as it was.
    std::vector<EditState> History();
    /// Sets the text as a program does, with a history that undo walks back through.
    void SetTextWithHistory(const std::vector<EditState> &history, const std::string &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    bool EntrySelectionStands() const;

    bool m_entrySelection = false; // the selection is still the one SelectAllForEntry made
};

} // namespace ui::qt
