// The main window on Win32.
#include "ui/win32/main_window.h"

#include <commctrl.h>
#include <objbase.h>
#include <uxtheme.h>
#include <vsstyle.h>
#include <windowsx.h>

#include <climits>
#include <thread>

#include "core/text.h"
#include "platform/windows/wide.h"
#include "ui/field/field_kind.h"
#include "ui/field/history.h"
#include "ui/field/long_edit.h"
#include "ui/win32/dialogs.h"
#include "ui/win32/long_edit_window.h"

namespace ui::win32 {

namespace {

constexpr const wchar_t *kWindowClass = L"TfrmMain";
constexpr int kFirstId = 100;                      // control ids stay clear of IDOK and IDCANCEL
constexpr int kSpareId = kFirstId + kControlCount; // the edit of a field not shown
// Posted to the window: the field (wParam) is to be its long (lParam 1) or stock edit.
constexpr UINT kBecomeKind = WM_APP + 1;
constexpr int kEditPixels = 15;
constexpr COLORREF kRed = RGB(255, 0, 0), kYellow = RGB(255, 255, 0);

struct FamilySearch {
    bool fixedPitch;
    bool found;
};

int CALLBACK FoundFamily(const LOGFONTW *, const TEXTMETRICW *metrics, DWORD, LPARAM data) {
    auto *search = reinterpret_cast<FamilySearch *>(data);
    // The API sets TMPF_FIXED_PITCH for a font of variable pitch.
    if (!search->fixedPitch || !(metrics->tmPitchAndFamily & TMPF_FIXED_PITCH)) {
        search->found = true;
        return 0;
    }
    return 1;
}

// The first family of the list that is installed (and of fixed pitch when asked), since a
// missing face is silently replaced by a proportional one.
template <std::size_t N>
std::wstring FirstInstalled(const std::array<const char *, N> &families, bool fixedPitch) {
    HDC dc = GetDC(nullptr);
    std::wstring chosen = platform::Wide(families[0]);
    for (const char *family : families) {
        LOGFONTW font;
        ZeroMemory(&font, sizeof font);
        font.lfCharSet = DEFAULT_CHARSET;
        const std::wstring name = platform::Wide(family);
        wcsncpy(font.lfFaceName, name.c_str(), LF_FACESIZE - 1);
        FamilySearch search{fixedPitch, false};
        EnumFontFamiliesExW(dc, &font, FoundFamily, reinterpret_cast<LPARAM>(&search), 0);
        if (search.found) {
            chosen = name;
            break;
        }
    }
    ReleaseDC(nullptr, dc);
    return chosen;
}

bool IsPushButton(const ControlSpec &spec) {
    return spec.kind == Kind::Button;
}

constexpr DWORD kWindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

// The per-monitor calls of newer Windows, looked up so the program still starts on older.
template <typename Function> Function User32(const char *name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

UINT SystemDpi() {
    if (auto forSystem = User32<UINT(WINAPI *)()>("GetDpiForSystem"))
        return forSystem();
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

UINT WindowDpi(HWND window) {
    if (auto forWindow = User32<UINT(WINAPI *)(HWND)>("GetDpiForWindow"))
        if (const UINT dpi = forWindow(window))
            return dpi;
    return SystemDpi();
}

// The outer frame around a client area of the table's size at this DPI.
SIZE FrameSize(UINT dpi) {
    RECT frame{0, 0, MulDiv(kClientWidth, static_cast<int>(dpi), 96),
               MulDiv(kClientHeight, static_cast<int>(dpi), 96)};
    if (auto adjust =
            User32<BOOL(WINAPI *)(RECT *, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi"))
        adjust(&frame, kWindowStyle, FALSE, 0, dpi);
    else
        AdjustWindowRectEx(&frame, kWindowStyle, FALSE, 0);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

// The table's place for the frame, moved onto the work area of the monitor it is on.
POINT FramePlace(SIZE frame) {
    const POINT design{kWindowLeft, kWindowTop};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint(design, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT &work = monitor.rcWork;
    const Placement placed =
        PlaceOnScreen({design.x, design.y, frame.cx, frame.cy},
                      {work.left, work.top, work.right - work.left, work.bottom - work.top});
    return {placed.left, placed.top};
}

// The whole text of a window (an edit's, a memo's), as the system gives it.
std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

// The states the system's edit can undo to: one at most, since its undo takes back the last
// edit only, and a second undo puts that edit back.
std::vector<EditState> StockHistory(HWND edit) {
    bool undone = false;
    return ReadHistory(
        [&] {
            if (undone || !SendMessageW(edit, EM_CANUNDO, 0, 0))
                return false;
            undone = SendMessageW(edit, EM_UNDO, 0, 0) != 0;
            return undone;
        },
        [edit] {
            DWORD start = 0, end = 0;
            SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                         reinterpret_cast<LPARAM>(&end));
            return EditState{platform::Narrow(WindowText(edit)), end, start};
        },
        [edit] { SendMessageW(edit, EM_UNDO, 0, 0); });
}

// Sets the system edit's text as a program does, with the last state before it to undo to.
void SetStockText(HWND edit, const std::vector<EditState> &history, const std::string &now) {
    const HistoryReplay replay = Replay(history, now);
    SetWindowTextW(edit, platform::Wide(replay.first).c_str());
    for (const Utf16Change &change : replay.changes) {
        SendMessageW(edit, EM_SETSEL, change.at, static_cast<LPARAM>(change.at + change.removed));
        SendMessageW(edit, EM_REPLACESEL, TRUE,
                     reinterpret_cast<LPARAM>(platform::Wide(change.inserted).c_str()));
    }
}

// A text that fits the edit shows from its first character: the system's edit keeps the scroll
// of a longer text it held ("0000" of 30000 stays "000" of 3000 typed over it).
void ShowFromItsStart(HWND edit) {
    if (!edit || LOWORD(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0)) == 0)
        return;
    const int length = GetWindowTextLengthW(edit);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(edit, text.data(), length + 1);
    RECT room{};
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&room));
    const HDC dc = GetDC(edit);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), length, &extent);
    SelectObject(dc, old);
    ReleaseDC(edit, dc);
    if (extent.cx >= room.right - room.left)
        return;
    // The caret to the start scrolls the text there; put back where it was, it stays in view.
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    SendMessageW(edit, EM_SETSEL, 0, 0);
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
    SendMessageW(edit, EM_SETSEL, start, end);
}

} // namespace

// The field's port to the system's edit of one field.
class MainWindow::StockPort final : public FieldEdit {
public:
    StockPort(MainWindow &window, ControlId id) : m_window(window), m_id(id) {}

    std::string Text() const override { return platform::Narrow(WindowText(Edit())); }
    std::size_t Length() const override {
        return static_cast<std::size_t>(GetWindowTextLengthW(Edit()));
    }
    std::pair<std::size_t, std::size_t> Selection() const override {
        DWORD start = 0, end = 0;
        SendMessageW(Edit(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        // The system's edit does not say which end the caret is at; the caret is where it
        // stands.
        DWORD caret = end;
        POINT at{};
        if (start != end && GetCaretPos(&at) && GetFocus() == Edit() &&
            LOWORD(SendMessageW(Edit(), EM_CHARFROMPOS, 0, MAKELPARAM(at.x, at.y))) == start)
            caret = start;
        return {caret == start ? end : start, caret};
    }
    void Select(std::size_t anchor, std::size_t caret) override {
        SendMessageW(Edit(), EM_SETSEL, anchor, static_cast<LPARAM>(caret));
    }
    std::vector<EditState> History(std::size_t) const override { return StockHistory(Edit()); }
    std::size_t HistoryDepth() const override { return 1; } // its undo takes back one edit
    void Take(const std::string &text, const std::vector<EditState> &history) override {
        SetStockText(Edit(), history, text);
    }
    void Name(bool field) override { m_window.Name(m_id, Edit(), field); }
    bool Focused() const override { return GetFocus() == Edit(); }
    void Focus() override { SetFocus(Edit()); }
    void Show(bool shown) override { ShowWindow(Edit(), shown ? SW_SHOWNA : SW_HIDE); }

private:
    HWND Edit() const { return m_window.m_stock[m_id]; }
    MainWindow &m_window;
    ControlId m_id;
};

// The field's port to the long edit of one field.
class MainWindow::LongPort final : public LongFieldEdit {
public:
    LongPort(MainWindow &window, ControlId id) : m_window(window), m_id(id) {}

    const LongEdit &Model() const override { return ModelOf(Edit()); }
    void Select(std::size_t anchor, std::size_t caret) override {
        SendMessageW(Edit(), EM_SETSEL, anchor, static_cast<LPARAM>(caret));
    }
    void Take(const std::string &text, const std::vector<EditState> &history) override {
        SetUtf8(Edit(), text);
        ModelOf(Edit()).TakeHistory(history);
    }
    void Name(bool field) override { m_window.Name(m_id, Edit(), field); }
    bool Focused() const override { return GetFocus() == Edit(); }
    void Focus() override { SetFocus(Edit()); }
    void Show(bool shown) override { ShowWindow(Edit(), shown ? SW_SHOWNA : SW_HIDE); }

private:
    HWND Edit() const { return m_window.m_long[m_id]; }
    MainWindow &m_window;
    ControlId m_id;
};

MainWindow::MainWindow(HINSTANCE instance, ui::System system, EventLog log)
    : m_log(std::move(log)) {
    m_form = std::make_unique<TfrmMain>(static_cast<Widgets &>(*this), std::move(system));
    Build(instance);
}

MainWindow::~MainWindow() {
    for (HFONT font : m_fonts)
        DeleteObject(font);
    if (m_yellow)
        DeleteObject(m_yellow);
}

void MainWindow::Log(const std::string &line) {
    if (m_log)
        m_log(line);
}

HFONT MainWindow::FontFor(const FontSpec &spec) {
    static const std::wstring monospaced = FirstInstalled(kMonospacedFamilies, true);
    static const std::wstring caption = FirstInstalled(kCaptionFamilies, false);
    const std::wstring &face = spec.monospaced ? monospaced : caption;
    // A negative height is the character height in pixels, as the table gives it.
    HFONT font = CreateFontW(
        -Px(spec.pixels ? spec.pixels : kEditPixels), 0, 0, 0, spec.bold ? FW_BOLD : FW_NORMAL,
        spec.italic, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
        DEFAULT_QUALITY, (spec.monospaced ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS),
        face.c_str());
    m_fonts.push_back(font);
    return font;
}

void MainWindow::Build(HINSTANCE instance) {
    INITCOMMONCONTROLSEX common;
    ZeroMemory(&common, sizeof common);
    common.dwSize = sizeof common;
    common.dwICC = ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&common);
    RegisterLongEdit(instance);

    WNDCLASSEXW windowClass;
    ZeroMemory(&windowClass, sizeof windowClass);
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, L"MAINICON");
    windowClass.hIconSm =
        static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, 16, 16, 0));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);
    m_yellow = CreateSolidBrush(kYellow);

    // A fixed size: no sizing border and no maximise box; the client area is the table's,
    // scaled to the monitor's DPI, and the frame stands at the table's place on the screen.
    m_dpi = SystemDpi();
    SIZE frame = FrameSize(m_dpi);
    POINT place = FramePlace(frame);
    m_window =
        CreateWindowExW(0, kWindowClass, platform::Wide(kWindowCaption).c_str(), kWindowStyle,
                        place.x, place.y, frame.cx, frame.cy, nullptr, nullptr, instance, this);
    if (const UINT dpi = WindowDpi(m_window); dpi != m_dpi) {
        m_dpi = dpi; // the window's monitor has a DPI of its own
        frame = FrameSize(m_dpi);
        place = FramePlace(frame);
        SetWindowPos(m_window, nullptr, place.x, place.y, frame.cx, frame.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // Creation order is the tab order; each label comes just before its field, so a screen
    // reader names the field after it.
    for (const ControlSpec &spec : Controls()) {
        const std::wstring text = platform::Wide(spec.text);
        DWORD controlStyle = WS_CHILD | WS_VISIBLE;
        DWORD extended = 0;
        const wchar_t *className = L"STATIC";
        switch (spec.kind) {
        case Kind::Label:
            controlStyle |= SS_CENTERIMAGE | (spec.alignRight ? SS_RIGHT : SS_CENTER) | SS_NOPREFIX;
            break;
        case Kind::Edit:
            className = L"EDIT";
            controlStyle |= ES_AUTOHSCROLL | WS_TABSTOP;
            extended = WS_EX_CLIENTEDGE;
            break;
        case Kind::CheckBox:
            className = L"BUTTON";
            controlStyle |= BS_AUTOCHECKBOX | WS_TABSTOP;
            break;
        case Kind::Button:
            className = L"BUTTON";
            controlStyle |= BS_PUSHBUTTON | WS_TABSTOP;
            break;
        case Kind::Memo:
            className = L"EDIT";
            controlStyle |= ES_MULTILINE | ES_READONLY;
            break;
        }
        if (!spec.enabled)
            controlStyle = (controlStyle & ~WS_TABSTOP) | WS_DISABLED;
        HWND control = CreateWindowExW(
            extended, className, text.c_str(), controlStyle, Px(spec.left), Px(spec.top),
            Px(spec.width), Px(spec.height), m_window,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstId + spec.id)), instance, nullptr);
        m_controls[spec.id] = control;
        if (spec.kind == Kind::Edit)
            SendMessageW(control, EM_SETLIMITTEXT, 0, 0); // no length limit
        if (spec.kind == Kind::CheckBox && spec.checked)
            SendMessageW(control, BM_SETCHECK, BST_CHECKED, 0);
        if (spec.kind != Kind::Label)
            SetWindowSubclass(control, ControlProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
        if (spec.kind != Kind::Edit)
            continue;
        // Each edit has a long edit right after it, hidden, for the field's texts past the
        // stock edit's length; being next, it is next in the tab order too.
        m_stock[spec.id] = control;
        m_long[spec.id] = CreateWindowExW(
            extended, kLongEditClass, text.c_str(), controlStyle & ~WS_VISIBLE, Px(spec.left),
            Px(spec.top), Px(spec.width), Px(spec.height), m_window,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSpareId + spec.id)), instance, nullptr);
        SetWindowSubclass(m_long[spec.id], ControlProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
        if (FillsFromFolder(spec.id))
            OfferFillFromFolder(m_long[spec.id]);
        const HintSpec *hint = HintOf(spec.id);
        std::string description;
        if (hint)
            for (const std::string &line : core::SplitMarkedLines(hint->hint))
                description += (description.empty() ? "" : " ") + line;
        SetAccessibleTexts(m_long[spec.id], spec.accessibleName, description);
        m_fields[spec.id] = std::make_unique<Field>(std::make_unique<StockPort>(*this, spec.id),
                                                    std::make_unique<LongPort>(*this, spec.id));
        m_fields[spec.id]->onBecame = [this, id = spec.id](FieldKind kind) {
            Log(std::string("kind ") + Control(id).name +
                (kind == FieldKind::Long ? " long" : " stock"));
        };
    }
    Layout();
    if (m_log) // the families are looked up again only for an event log
        Log("font edits " + platform::Narrow(FirstInstalled(kMonospacedFamilies, true)));
    m_savedFocus = m_controls[edtTestSeq]; // the first activation enters the Test Sequence
    ShowWindow(m_window, SW_SHOWNORMAL);
    UpdateWindow(m_window);
}

int MainWindow::Px(int designPixels) const {
    return MulDiv(designPixels, static_cast<int>(m_dpi), 96);
}

// Every control's place, size and font from the table, scaled to the window's DPI; run at
// the start and whenever the window moves to a monitor of another DPI.
void MainWindow::Layout() {
    std::vector<HFONT> old;
    old.swap(m_fonts);
    m_wideCaptions.clear();
    for (const ControlSpec &spec : Controls()) {
        HWND control = m_controls[spec.id];
        HFONT font = FontFor(spec.font);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // The edges are scaled, not the sizes, so controls that touch still touch.
        ControlSpec scaled = spec;
        scaled.left = Px(spec.left);
        scaled.top = Px(spec.top);
        scaled.width = Px(spec.left + spec.width) - scaled.left;
        scaled.height = Px(spec.top + spec.height) - scaled.top;
        int captionWidth = 0;
        if (spec.kind == Kind::Label) {
            const std::wstring text = platform::Wide(spec.text);
            HDC dc = GetDC(control);
            HGDIOBJ previous = SelectObject(dc, font);
            SIZE size{};
            GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
            SelectObject(dc, previous);
            ReleaseDC(control, dc);
            captionWidth = static_cast<int>(size.cx) + Px(2);
        }
        if (const auto caption = WideCaption(scaled, captionWidth))
            m_wideCaptions.emplace_back(spec.id, RECT{caption->left, caption->top,
                                                      caption->left + caption->width,
                                                      caption->top + caption->height});
        MoveWindow(control, scaled.left, scaled.top, scaled.width, scaled.height, FALSE);
        if (HWND spare = control == m_stock[spec.id] ? m_long[spec.id] : m_stock[spec.id]) {
            SendMessageW(spare, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            MoveWindow(spare, scaled.left, scaled.top, scaled.width, scaled.height, FALSE);
        }
        // The system's edit keeps margins of its own choosing from the font (on Windows wide
        // enough that From and To showed three of four digits): two of the table's pixels on
        // each side, so that four digits fit at every DPI.
        if (m_stock[spec.id])
            SendMessageW(m_stock[spec.id], EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                         MAKELONG(Px(2), Px(2)));
    }
    for (HFONT font : old)
        DeleteObject(font);
    InvalidateRect(m_window, nullptr, TRUE);
}

int MainWindow::Run() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Tab and Shift+Tab walk the controls; Enter and Escape become IDOK and IDCANCEL,
        // which do nothing here.
        if (IsDialogMessageW(m_window, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

int RunProgram(HINSTANCE instance, ui::System system, MainWindow::EventLog log) {
    // The window's thread is a single-threaded apartment, so screen readers in other
    // processes can reach the objects it hands out for its fields.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int code = 0;
    {
        MainWindow window(instance, std::move(system), std::move(log));
        frmMain = &window.Form();
        code = window.Run();
        frmMain = nullptr;
    }
    if (SUCCEEDED(com))
        CoUninitialize();
    return code; // closing the window ends the program with exit code 0
}

ControlId MainWindow::IdOf(HWND control) const {
    for (int id = 0; id < kControlCount; ++id)
        if (m_controls[id] == control ||
            (m_stock[id] && (m_stock[id] == control || m_long[id] == control)))
            return static_cast<ControlId>(id);
    return kControlCount;
}

FieldKind MainWindow::KindOf(ControlId id) const {
    return m_fields[id] ? m_fields[id]->Kind() : FieldKind::Stock;
}

void MainWindow::Name(ControlId id, HWND edit, bool field) {
    SetWindowLongPtrW(edit, GWLP_ID, (field ? kFirstId : kSpareId) + id);
    if (!field)
        return;
    HWND other = m_controls[id];
    m_controls[id] = edit;
    if (m_savedFocus == other)
        m_savedFocus = edit;
}

// The system edit's own menu with Fill from Folder after it: the system gives no way to add an
// entry to its menu, so the entries are its own, sent as the messages they stand for.
void MainWindow::StockMenuWithFill(HWND edit, LPARAM where) {
    POINT point{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
    if (point.x == -1 && point.y == -1) { // from the keyboard: at the field
        point = {0, 0};
        ClientToScreen(edit, &point);
    }
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const bool selected = end > start;
    const int length = GetWindowTextLengthW(edit);
    const struct {
        UINT message;
        const wchar_t *label;
        bool enabled, separatorAfter;
    } entries[] = {
        {WM_UNDO, L"&Undo", SendMessageW(edit, EM_CANUNDO, 0, 0) != 0, true},
        {WM_CUT, L"Cu&t", selected, false},
        {WM_COPY, L"&Copy", selected, false},
        {WM_PASTE, L"&Paste", IsClipboardFormatAvailable(CF_UNICODETEXT) != 0, false},
        {WM_CLEAR, L"&Delete", selected, true},
        {EM_SETSEL, L"Select &All", length > 0 && (start != 0 || static_cast<int>(end) != length),
         true},
        {kFillFromFolderMessage, nullptr, true, false},
    };
    HMENU menu = CreatePopupMenu();
    UINT item = 1;
    for (const auto &entry : entries) {
        const std::wstring label = entry.label ? entry.label : platform::Wide(kFillFromFolderLabel);
        AppendMenuW(menu, MF_STRING | (entry.enabled ? MF_ENABLED : MF_GRAYED), item++,
                    label.c_str());
        if (entry.separatorAfter)
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    }
    SetFocus(edit);
    const int chosen =
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, 0, edit, nullptr);
    DestroyMenu(menu);
    if (chosen <= 0 || chosen > static_cast<int>(std::size(entries)))
        return;
    const UINT message = entries[chosen - 1].message;
    if (message == kFillFromFolderMessage) // as the long edit's menu asks for it
        SendMessageW(m_window, message, 0, reinterpret_cast<LPARAM>(edit));
    else if (message == EM_SETSEL)
        SendMessageW(edit, EM_SETSEL, 0, -1);
    else
        SendMessageW(edit, message, 0, 0);
}

void MainWindow::ReplaceAsEdit(ControlId id, const std::string &text) {
    // Over the whole text, as a paste is: one edit that Undo takes back, and a text past the
    // stock edit's length goes to the long edit.
    if (KindOf(id) == FieldKind::Long) {
        SelectAllOf(m_long[id]);
        InsertUtf8(m_long[id], text);
        return;
    }
    SendMessageW(m_stock[id], EM_SETSEL, 0, -1);
    InsertIntoStock(id, platform::Wide(text));
}

void MainWindow::InsertIntoStock(ControlId id, const std::wstring &text) {
    const std::string line = OneLine(platform::Narrow(text));
    const std::wstring units = platform::Wide(line);
    HWND stock = m_stock[id];
    if (m_fields[id]->TakesLong(units.size())) {
        InsertUtf8(m_long[id], line);
        return;
    }
    SendMessageW(stock, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(units.c_str()));
}

LRESULT CALLBACK MainWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto *self = reinterpret_cast<MainWindow *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self || !self->m_window)
        return DefWindowProcW(window, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND: {
        const int id = LOWORD(wParam) - kFirstId;
        if (id < 0 || id >= kControlCount)
            return 0; // IDOK and IDCANCEL from Enter and Escape mean nothing
        const ControlSpec &spec = Control(static_cast<ControlId>(id));
        if (HIWORD(wParam) == BN_CLICKED && spec.kind == Kind::Button)
            m_form->Clicked(spec.id);
        else if (HIWORD(wParam) == EN_CHANGE && spec.kind == Kind::Edit) {
            m_form->Changed(spec.id);
            ShowFromItsStart(reinterpret_cast<HWND>(lParam));
            // A text past the stock edit's length that came another way than a paste or a
            // key moves over once the edit is done with the change.
            if (m_fields[spec.id]->Outgrown())
                PostMessageW(m_window, kBecomeKind, spec.id, 1);
        }
        return 0;
    }
    case kFillFromFolderMessage:
        m_form->FillFromFolderChosen(IdOf(reinterpret_cast<HWND>(lParam)));
        return 0;
    case kBecomeKind: {
        const auto id = static_cast<ControlId>(wParam);
        if (id < kControlCount && m_fields[id]) {
            if (lParam)
                m_fields[id]->Grow();
            else
                m_fields[id]->Left();
        }
        return 0;
    }
    case WM_NOTIFY: {
        auto *header = reinterpret_cast<NMHDR *>(lParam);
        const ControlId id = IdOf(header->hwndFrom);
        if (header->code == NM_CUSTOMDRAW && id != kControlCount && IsPushButton(Control(id)))
            return DrawButton(*reinterpret_cast<NMCUSTOMDRAW *>(lParam));
        break;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(m_window, &paint);
        PaintWideCaptions(dc);
        EndPaint(m_window, &paint);
        return 0;
    }
    case WM_CTLCOLORSTATIC:
        if (reinterpret_cast<HWND>(lParam) == m_controls[memHint]) {
            SetTextColor(reinterpret_cast<HDC>(wParam), kRed);
            SetBkColor(reinterpret_cast<HDC>(wParam), kYellow);
            return reinterpret_cast<LRESULT>(m_yellow);
        }
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(m_window, focus))
                m_savedFocus = focus;
        } else if (!HIWORD(wParam) && m_savedFocus) {
            // A plain window gives no focus back by itself.
            SetFocus(m_savedFocus);
            return 0;
        }
        break;
    case WM_SIZE:
        if (wParam == SIZE_RESTORED && m_savedFocus && GetFocus() != m_savedFocus &&
            GetActiveWindow() == m_window)
            SetFocus(m_savedFocus);
        break;
    case WM_DPICHANGED: {
        // The system suggests the frame at the new DPI; the layout follows it.
        m_dpi = HIWORD(wParam);
        const RECT *suggested = reinterpret_cast<const RECT *>(lParam);
        SetWindowPos(m_window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        Layout();
        return 0;
    }
    case WM_CLOSE:
        if (m_form->CloseAsked())
            DestroyWindow(m_window);
        return 0;
    case WM_SETCURSOR:
        if (m_busy && LOWORD(lParam) == HTCLIENT) {
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            return TRUE;
        }
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::ControlProcedure(HWND control, UINT message, WPARAM wParam,
                                              LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    return reinterpret_cast<MainWindow *>(data)->ControlMessage(control, message, wParam, lParam);
}

LRESULT MainWindow::ControlMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    const ControlId id = IdOf(control);
    if (id != kControlCount && m_fields[id] && m_fields[id]->Switching() &&
        (message == WM_SETFOCUS || message == WM_KILLFOCUS))
        return DefSubclassProc(control, message, wParam, lParam);
    if (id != kControlCount && control == m_stock[id]) {
        if (message == WM_PASTE) {
            if (!(GetWindowLongW(control, GWL_STYLE) & ES_READONLY) &&
                IsClipboardFormatAvailable(CF_UNICODETEXT))
                InsertIntoStock(id, ClipboardText(control));
            return 0;
        }
        // A text past the stock edit's length, set by another program (an automation tool,
        // say), goes to the long edit before the system's edit takes it.
        if (message == WM_SETTEXT && lParam &&
            m_fields[id]->TextPassesStock(wcslen(reinterpret_cast<const wchar_t *>(lParam))))
            return SendMessageW(m_long[id], message, wParam, lParam);
        if (message == WM_CHAR && wParam >= 0x20 && wParam != 0x7F &&
            !(wParam >= 0xD800 && wParam < 0xE000) && m_fields[id]->TakesLong(1))
            return SendMessageW(m_long[id], message, wParam, lParam);
    }
    if (message == WM_CONTEXTMENU && id != kControlCount && FillsFromFolder(id) &&
        control == m_stock[id]) {
        StockMenuWithFill(control, lParam);
        return 0;
    }
    switch (message) {
    case WM_SETFOCUS: {
        const LRESULT result = DefSubclassProc(control, message, wParam, lParam);
        const auto from = reinterpret_cast<HWND>(wParam);
        const bool move = from && from != m_window && IsChild(m_window, from);
        m_savedFocus = control;
        m_form->FocusIn(id, move ? FocusCause::Move : FocusCause::Activation);
        return result;
    }
    case WM_KILLFOCUS: {
        // The window that gets the focus decides: another control of this window is a move;
        // anything else (another program, the question box) is a deactivation.
        const auto to = reinterpret_cast<HWND>(wParam);
        const bool move = to && to != m_window && IsChild(m_window, to);
        m_form->FocusOut(id, move ? FocusCause::Move : FocusCause::Activation);
        // A long field that has become short is the stock edit again once the user left it.
        if (id != kControlCount && m_fields[id] && m_fields[id]->Leaving(move))
            PostMessageW(m_window, kBecomeKind, id, 0);
        break;
    }
    case WM_LBUTTONDOWN: {
        // The click places the caret after the focus came; the behaviour says whether the
        // focus came with this click (an activating click arrives after the activation's
        // focus), and then the whole text is selected again.
        const LRESULT result = DefSubclassProc(control, message, wParam, lParam);
        if (m_form->ClickEntered(id))
            SelectAll(id);
        return result;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_RBUTTONDOWN:
        m_form->InputArrived();
        break;
    case BM_SETSTYLE:
        // The dialog manager makes a focused push button the default one, after which Enter
        // would click it; every button stays a plain push button.
        if (IsPushButton(Control(id)))
            wParam = (wParam & ~static_cast<WPARAM>(BS_TYPEMASK)) | BS_PUSHBUTTON;
        break;
    case WM_PAINT:
        if (id == memHint) {
            PaintMemo(control);
            return 0;
        }
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(control, ControlProcedure, 1);
        break;
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

// A caption wider than its label: the label draws what lies in its box, the window the rest
// (the window clips its children out), at the same place and as the label draws, so the
// caption is whole and the label keeps the table's box.
void MainWindow::PaintWideCaptions(HDC dc) const {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    for (auto [id, caption] : m_wideCaptions) {
        const HGDIOBJ previous = SelectObject(
            dc, reinterpret_cast<HGDIOBJ>(SendMessageW(m_controls[id], WM_GETFONT, 0, 0)));
        const std::wstring text = platform::Wide(Control(id).text);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &caption,
                  DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, previous);
    }
}

// A themed push button ignores WM_CTLCOLORBTN, so the red caption is drawn here.
LRESULT MainWindow::DrawButton(NMCUSTOMDRAW &draw) {
    if (draw.dwDrawStage != CDDS_PREPAINT)
        return CDRF_DODEFAULT;
    HWND button = draw.hdr.hwndFrom;
    const bool pressed = draw.uItemState & CDIS_SELECTED;
    const bool focused = draw.uItemState & CDIS_FOCUS;
    const bool hot = draw.uItemState & CDIS_HOT;
    if (HTHEME theme = OpenThemeData(button, L"BUTTON")) {
        const int state = pressed   ? PBS_PRESSED
                          : hot     ? PBS_HOT
                          : focused ? PBS_DEFAULTED
                                    : PBS_NORMAL;
        DrawThemeParentBackground(button, draw.hdc, &draw.rc);
        DrawThemeBackground(theme, draw.hdc, BP_PUSHBUTTON, state, &draw.rc, nullptr);
        CloseThemeData(theme);
    } else {
        DrawFrameControl(draw.hdc, &draw.rc, DFC_BUTTON,
                         DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    }
    wchar_t caption[64] = {};
    GetWindowTextW(button, caption, 64);
    RECT text = draw.rc;
    if (pressed)
        OffsetRect(&text, 1, 1);
    SetBkMode(draw.hdc, TRANSPARENT);
    SetTextColor(draw.hdc, kRed);
    HGDIOBJ old =
        SelectObject(draw.hdc, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
    DrawTextW(draw.hdc, caption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(draw.hdc, old);
    const LRESULT ui = SendMessageW(button, WM_QUERYUISTATE, 0, 0);
    if (focused && !(ui & UISF_HIDEFOCUS)) {
        RECT focus = draw.rc;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(draw.hdc, &focus);
    }
    return CDRF_SKIPDEFAULT;
}

// The disabled memo keeps its text red on yellow: the system would grey it.
void MainWindow::PaintMemo(HWND memo) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(memo, &paint);
    RECT client;
    GetClientRect(memo, &client);
    FillRect(dc, &client, m_yellow);
    RECT area;
    SendMessageW(memo, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    const std::wstring text = WindowText(memo);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kRed);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(memo, WM_GETFONT, 0, 0)));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
              DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
    SelectObject(dc, old);
    EndPaint(memo, &paint);
}

// ---- the widget seam ----------------------------------------------------------------------

std::string MainWindow::Text(ControlId id) const {
    HWND control = m_controls[id];
    if (KindOf(id) == FieldKind::Long)
        return ModelOf(control).Text();
    return platform::Narrow(WindowText(control));
}

bool MainWindow::HasText(ControlId id) const {
    if (KindOf(id) == FieldKind::Long)
        return !ModelOf(m_controls[id]).Empty();
    return GetWindowTextLengthW(m_controls[id]) > 0;
}

void MainWindow::SetText(ControlId id, std::string text) {
    if (m_fields[id])
        m_fields[id]->PrepareFor(text);
    if (KindOf(id) == FieldKind::Long)
        return SetUtf8(m_controls[id], std::move(text));
    // An equal text changes nothing; WM_SETTEXT would move the caret to the start.
    if (Text(id) != text)
        SetWindowTextW(m_controls[id], platform::Wide(text).c_str());
}

int MainWindow::Caret(ControlId id) const {
    DWORD start = 0, end = 0;
    SendMessageW(m_controls[id], EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(end);
}

void MainWindow::SetCaret(ControlId id, int position) {
    SendMessageW(m_controls[id], EM_SETSEL, static_cast<WPARAM>(position), position);
}

void MainWindow::SelectAll(ControlId id) {
    Log(std::string("select ") + Control(id).name);
    if (KindOf(id) == FieldKind::Long)
        SelectAllOf(m_controls[id]);
    else
        SendMessageW(m_controls[id], EM_SETSEL, 0, -1);
}

bool MainWindow::Checked(ControlId id) const {
    return SendMessageW(m_controls[id], BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void MainWindow::SetLines(ControlId id, const std::vector<std::string> &lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\r\n" : "") + lines[i];
    Log("lines " + std::to_string(lines.size()) + (lines.empty() ? "" : " " + lines.front()));
    SetWindowTextW(m_controls[id], platform::Wide(text).c_str());
    InvalidateRect(m_controls[id], nullptr, TRUE);
}

std::optional<TextChange> MainWindow::LastChange(ControlId id) const {
    return m_fields[id] ? m_fields[id]->LastChange() : std::nullopt;
}

void MainWindow::ReplaceRange(ControlId id, std::size_t at, std::size_t removed,
                              const std::string &text) {
    if (KindOf(id) == FieldKind::Long)
        return ReplaceUtf8(m_long[id], at, removed, text);
    SetText(id, Replaced(Text(id), at, removed, text));
}

std::uint64_t MainWindow::TextLimit(ControlId id) const {
    return m_long[id] ? m_form->LongFieldLimit() : 0;
}

platform::Answer MainWindow::AskQuestion(const std::string &text, const std::string &explanation,
                                         platform::Answer preferred,
                                         const std::function<std::string()> &follow) {
    return AskYesNo(m_window, text, explanation, preferred == platform::Answer::No ? IDNO : IDYES,
                    follow);
}

bool MainWindow::ShowErrorAndAskCancel(const std::string &text) {
    return win32::ShowErrorAndAskCancel(m_window, text);
}

void MainWindow::ShowWarning(const std::string &text) {
    win32::ShowWarning(m_window, text);
}

void MainWindow::EndProcess(int code) {
    ExitProcess(static_cast<UINT>(code));
}

void MainWindow::ShowBusy(bool busy) {
    m_busy = busy;
    SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

namespace {

// The user's keys and clicks into the window's client area; a click on its frame (the close
// button, a move) and Alt+F4 are not, and reach the window during a run.
bool UserInput(const MSG &message) {
    if (message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST)
        return true;
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST)
        return false;
    const bool altF4 = (message.message == WM_SYSKEYDOWN || message.message == WM_SYSKEYUP) &&
                       message.wParam == VK_F4;
    return !altF4;
}

} // namespace

// The run goes on in a thread of its own while this one handles the window's messages: the
// window paints, is never a hung window to the system, and takes a close, which asks. The
// user's input waits until the run is over, as it did when the run held this thread: it is
// posted again then, in the order it came.
void MainWindow::WhileRunning(const std::function<void()> &work) {
    const HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread worker([&] {
        work();
        SetEvent(done);
    });
    std::vector<MSG> held;
    bool quit = false;
    int quitCode = 0;
    while (MsgWaitForMultipleObjectsEx(1, &done, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE) !=
           WAIT_OBJECT_0) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quit = true;
                quitCode = static_cast<int>(message.wParam);
            } else if (UserInput(message)) {
                held.push_back(message);
            } else {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
    }
    worker.join();
    CloseHandle(done);
    for (const MSG &message : held)
        PostMessageW(message.hwnd, message.message, message.wParam, message.lParam);
    if (quit)
        PostQuitMessage(quitCode);
}

} // namespace ui::win32
