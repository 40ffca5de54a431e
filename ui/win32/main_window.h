// The main window on Win32: native controls built from the control table, their notifications
// routed to TfrmMain's handlers, and Windows' focus and activation mapped onto the window's
// focus rules.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "ui/Velmora_Unit.h"
#include "ui/field/field.h"
#include "ui/field/history.h"
#include "ui/widgets.h"

namespace ui::win32 {

class MainWindow : private Widgets {
public:
    /// Told of what the window did, line by line (a test build's log); the program has none.
    using EventLog = std::function<void(const std::string &line)>;

    /// Creates and shows the window; system carries out Create runs.
    MainWindow(HINSTANCE instance, ui::System system, EventLog log = {});
    ~MainWindow() override;

    HWND Handle() const { return m_window; }
    TfrmMain &Form() { return *m_form; }

    /// Runs the event loop until the window is closed.
    int Run();

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ControlProcedure(HWND control, UINT message, WPARAM wParam,
                                             LPARAM lParam, UINT_PTR, DWORD_PTR data);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT ControlMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
    void Build(HINSTANCE instance);
    void Layout();
    int Px(int designPixels) const;
    HFONT FontFor(const FontSpec &spec);
    ControlId IdOf(HWND control) const;
    LRESULT DrawButton(NMCUSTOMDRAW &draw);
    void PaintMemo(HWND memo);
    void PaintWideCaptions(HDC dc) const;
    void Log(const std::string &line);
    FieldKind KindOf(ControlId id) const;
    /// Gives the edit of that field the control's id or the spare one.
    void Name(ControlId id, HWND edit, bool field);
    /// A paste or typed text for a stock edit: one line, and to the long edit when it would
    /// pass the stock edit's length.
    void InsertIntoStock(ControlId id, const std::wstring &text);
    void StockMenuWithFill(HWND edit, LPARAM where);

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

    HWND m_window = nullptr;
    bool m_busy = false;                          // the busy pointer shows over the window
    std::array<HWND, kControlCount> m_controls{}; // for an edit, the one shown
    std::array<HWND, kControlCount> m_stock{}, m_long{};
    class StockPort;
    class LongPort;
    std::array<std::unique_ptr<Field>, kControlCount> m_fields; // the edits' fields
    std::vector<HFONT> m_fonts;
    // The captions wider than their labels, whose part left of the label the window draws.
    std::vector<std::pair<ControlId, RECT>> m_wideCaptions;
    UINT m_dpi = 96; // the pixels per inch of the window's monitor; the table is for 96
    HBRUSH m_yellow = nullptr;
    HWND m_savedFocus = nullptr; // the control that had the focus when the window was left
    EventLog m_log;
    std::unique_ptr<TfrmMain> m_form;
};

/// The program: the window on a single-threaded apartment, its event loop, exit code 0.
int RunProgram(HINSTANCE instance, ui::System system, MainWindow::EventLog log = {});

} // namespace ui::win32
