// The main window on Qt: the controls built from the control table, their events routed to
// TfrmMain's handlers, and Qt's focus events mapped onto the window's focus rules.
#pragma once

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include "platform/platform.h"
#include "ui/Velmora_Unit.h"
#include "ui/field/field.h"
#include "ui/field/history.h"
#include "ui/widgets.h"

class QLabel;

namespace ui::qt {

class LongLineEdit;
class StockLineEdit;

class MainWindow : public QWidget, private Widgets {
    Q_OBJECT

public:
    /// system carries out Create runs; the program's start hands in the running one.
    explicit MainWindow(ui::System system, QWidget *parent = nullptr);
    ~MainWindow() override;

    /// The window's behaviour, for the program's start and for tests.
    TfrmMain &Form() { return *m_form; }
    /// The operations the behaviour calls on the window.
    Widgets &Seam() { return *this; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Build();
    ControlId IdOf(const QObject *control) const;

    std::string Text(ControlId id) const override;
    bool HasText(ControlId id) const override;
    void SetText(ControlId id, std::string text) override;
    int Caret(ControlId id) const override;
    void SetCaret(ControlId id, int position) override;
    void SelectAll(ControlId id) override;
    bool Checked(ControlId id) const override;
    void SetLines(ControlId id, const std::vector<std::string> &lines) override;
    std::optional<TextChange> LastChange(ControlId id) const override;
    void ReplaceRange(ControlId id, std::size_t at, std::size_t removed,
                      const std::string &text) override;
    std::uint64_t TextLimit(ControlId id) const override;
    void ReplaceAsEdit(ControlId id, const std::string &text) override;
    platform::Answer AskQuestion(const std::string &text, const std::string &explanation,
                                 platform::Answer preferred,
                                 const std::function<std::string()> &follow) override;
    bool ShowErrorAndAskCancel(const std::string &text) override;
    void ShowWarning(const std::string &text) override;
    void EndProcess(int code) override;
    void ShowBusy(bool busy) override;
    void WhileRunning(const std::function<void()> &work) override;
    void PlaceOnScreen();
    FieldKind KindOf(ControlId id) const;

    class StockPort;
    class LongPort;
    /// Gives the edit of that field the field's name or the spare one.
    void Name(ControlId id, QWidget *edit, bool field);
    std::array<QWidget *, kControlCount> m_controls{}; // for an edit, the one shown
    std::array<StockLineEdit *, kControlCount> m_stock{};
    std::array<LongLineEdit *, kControlCount> m_long{};
    std::array<std::unique_ptr<Field>, kControlCount> m_fields; // the edits' fields
    // The captions wider than their labels, whose part left of the label the window draws.
    std::vector<std::pair<QLabel *, QRect>> m_wideCaptions;
    std::unique_ptr<TfrmMain> m_form;
    // The window is placed in the window manager's frame, which comes a moment after the
    // window shows, or much later on a busy machine.
    bool PlacingStill() const;
    bool m_settled = false; // seen at its place in the frame
    QElapsedTimer m_shown;  // since the window was shown
    QElapsedTimer m_framed; // since its frame was first known
    QTimer m_placing;       // places it again now and then until it has settled
};

} // namespace ui::qt
