// The long single-line edit on Win32.
#include "ui/win32/long_edit_window.h"

#include <oleacc.h>
#include <windowsx.h>

#include <array>
#include <memory>

#include "platform/windows/wide.h"
#include "ui/controls.h"
#include "ui/field/actions.h"
#include "ui/field/field_kind.h"
#include "ui/field/utf.h"

namespace ui::win32 {

namespace {

// Runs a single-line text field as a window class of its own, with a LongEdit model behind each
// window. Procedure creates a State at WM_NCCREATE, keeps it in the window's extra bytes and
// deletes it at WM_NCDESTROY; in between it turns messages into model calls, after which Updated
// scrolls, moves the caret and repaints. Painting, caret and mouse hits take their widths from
// Advance, so they agree. The model's text crosses to UTF-16 where it meets Windows.
// RegisterLongEdit must run before such a window is created, and the functions at the end need a
// live one.
constexpr int kMargin = 2;
constexpr UINT kFirstMenuId = 100; // a menu entry's id: this plus its action
constexpr UINT kFillMenuId = 99;   // Fill from Folder, where the field offers it
// The presence of this window property is the flag; its value has no meaning.
constexpr const wchar_t *kFillProperty = L"VelmoraFillFromFolder";

// Everything one field keeps between messages. The font is borrowed from the sender of WM_SETFONT
// and not deleted here, while the measuring DC is owned.
struct State {
    HWND window = nullptr;
    LongEdit model;
    HFONT font = nullptr;
    HDC measuring = nullptr; // a memory DC with the font selected, for widths
    // Widths measured so far for the ASCII characters; 0 means not measured yet.
    std::array<int, 128> ascii{};
    // Calls Advance on this same State, so the State must stay at its address for the window's
    // life.
    Measure measure;
    // The first half of a surrogate pair, kept from one WM_CHAR to the next; 0 when none is
    // waiting.
    wchar_t highSurrogate = 0;
    bool dragging = false;
    std::wstring accessibleName, accessibleDescription;
};

// Null before WM_NCCREATE has stored the pointer and again once WM_NCDESTROY has cleared it.
State *StateOf(HWND window) {
    return reinterpret_cast<State *>(GetWindowLongPtrW(window, 0));
}

// One character as UTF-16: one unit, or a surrogate pair beyond the BMP.
std::wstring Utf16Of(char32_t c) {
    if (c <= 0xFFFF)
        return std::wstring(1, static_cast<wchar_t>(c));
    // The offset above 0x10000 is split into its upper and lower ten bits. For U+1F600 it is
    // 0xF600, which gives 0x3D and 0x200, so the pair is D83D DE00.
    return {static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)),
            static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
}

// The width of one character in pixels, measured on its own. ASCII comes from the cache after the
// first time; other characters are measured at each call.
int Advance(State &state, char32_t c) {
    if (c < 128 && state.ascii[c])
        return state.ascii[c];
    const std::wstring units = Utf16Of(c);
    SIZE size{};
    GetTextExtentPoint32W(state.measuring, units.data(), static_cast<int>(units.size()), &size);
    // At least one pixel, so that every character takes up room and a cached width can't be
    // mistaken for the 0 of an unmeasured one.
    const int width = size.cx > 0 ? static_cast<int>(size.cx) : 1;
    if (c < 128)
        state.ascii[c] = width;
    return width;
}

// The client area less the margin at left and right; the height is untouched.
RECT TextArea(HWND window) {
    RECT area;
    GetClientRect(window, &area);
    InflateRect(&area, -kMargin, 0);
    return area;
}

// Read from the measuring DC, so it follows the font that WM_SETFONT selected there.
int LineHeight(State &state) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(state.measuring, &metrics);
    return metrics.tmHeight;
}

// Reports to the parent as the system's controls do, with the control's id in the low word and the
// code in the high one. SendMessageW waits, so the parent's handler has run before this returns.
void Notify(HWND window, WORD code) {
    SendMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), code),
                 reinterpret_cast<LPARAM>(window));
}

// After the caret or the text moved: scroll, place the system caret, repaint.
void Updated(State &state) {
    const RECT area = TextArea(state.window);
    // Scrolling comes first, because the caret's x below depends on the scroll position.
    state.model.KeepCaretVisible(area.right - area.left, state.measure);
    // Windows has one caret per message queue, so without this test a field lacking the focus
    // would move the caret of another one.
    if (GetFocus() == state.window) {
        const int height = LineHeight(state);
        const int x = area.left + state.model.XOf(state.model.Caret(), state.measure);
        // Centred in the height: 20 pixels with a line of 14 leave 3 above it.
        SetCaretPos(x, area.top + (area.bottom - area.top - height) / 2);
    }
    InvalidateRect(state.window, nullptr, TRUE);
}

} // namespace

// Gives an empty string when the clipboard holds no Unicode text or can't be opened.
std::wstring ClipboardText(HWND window) {
    std::wstring text;
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(window))
        return text;
    // The handle stays the clipboard's property: it is not freed here, and its text is copied out
    // before CloseClipboard.
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (auto *chars = static_cast<const wchar_t *>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

namespace {

// The system clipboard's text, as the long edit reads and writes it.
class Clipboard final : public EditClipboard {
public:
    explicit Clipboard(HWND window) : m_window(window) {}
    std::string Text() override { return platform::Narrow(ClipboardText(m_window)); }
    void SetText(const std::string &utf8) override {
        if (!OpenClipboard(m_window))
            return;
        const std::wstring text = platform::Wide(utf8);
        // Emptying makes this window the clipboard's owner and must happen between opening and
        // setting the data.
        EmptyClipboard();
        // One unit more than the text, for the terminating zero that CF_UNICODETEXT requires.
        if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t))) {
            auto *chars = static_cast<wchar_t *>(GlobalLock(memory));
            std::copy(text.begin(), text.end(), chars);
            chars[text.size()] = 0;
            GlobalUnlock(memory);
            // On success the system owns the memory and it must not be freed; only after a failure
            // is it still ours.
            if (!SetClipboardData(CF_UNICODETEXT, memory))
                GlobalFree(memory);
        }
        CloseClipboard();
    }

private:
    HWND m_window;
};

// Keys, menu entries and the clipboard and undo messages all meet here. The view is refreshed only
// when Perform returns true.
void Command(State &state, EditAction action) {
    Clipboard clipboard(state.window);
    if (Perform(state.model, action, clipboard))
        Updated(state);
}

void Paint(State &state) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(state.window, &paint);
    RECT client;
    GetClientRect(state.window, &client);
    const bool enabled = IsWindowEnabled(state.window);
    FillRect(dc, &client, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    const RECT area = TextArea(state.window);
    HGDIOBJ old = SelectObject(dc, state.font ? state.font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    const int height = LineHeight(state);
    const int top = area.top + (area.bottom - area.top - height) / 2;
    const LongEdit &model = state.model;
    for (const LongEdit::Run &run :
         model.VisibleRuns(area.right - area.left, state.measure, GetFocus() == state.window)) {
        int x = area.left + run.x;
        SetTextColor(dc, GetSysColor(run.selected ? COLOR_HIGHLIGHTTEXT
                                     : enabled    ? COLOR_WINDOWTEXT
                                                  : COLOR_GRAYTEXT));
        for (std::size_t i = run.from; i < run.to;) {
            std::size_t length;
            const char32_t c = DecodeAt(model.Buffer(), i, &length);
            const int width = Advance(state, c);
            if (run.selected) {
                RECT cell{x, top, x + width, top + height};
                FillRect(dc, &cell, GetSysColorBrush(COLOR_HIGHLIGHT));
            }
            const std::wstring units = Utf16Of(c);
            ExtTextOutW(dc, x, top, 0, nullptr, units.data(), static_cast<UINT>(units.size()),
                        nullptr);
            x += width;
            i += length;
        }
    }
    SelectObject(dc, old);
    EndPaint(state.window, &paint);
}

bool KeyDown(State &state, WPARAM key) {
    const bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
    EditKey edit = EditKey::Letter;
    switch (key) {
    case VK_LEFT:
        edit = EditKey::Left;
        break;
    case VK_RIGHT:
        edit = EditKey::Right;
        break;
    case VK_HOME:
        edit = EditKey::Home;
        break;
    case VK_END:
        edit = EditKey::End;
        break;
    case VK_BACK:
        edit = EditKey::Backspace;
        break;
    case VK_DELETE:
        edit = EditKey::Delete;
        break;
    case VK_INSERT:
        edit = EditKey::Insert;
        break;
    default:
        if (key < 'A' || key > 'Z')
            return false;
    }
    const EditAction action = ActionForKey(edit, static_cast<char>(key), shift, control);
    if (action == EditAction::None)
        return edit != EditKey::Letter; // a letter without Ctrl is typed, at WM_CHAR
    Command(state, action);
    return true;
}

void Char(State &state, wchar_t unit) {
    if (unit < 0x20 || unit == 0x7F)
        return; // Backspace and the Ctrl letters are keys, handled at WM_KEYDOWN
    // A character beyond the BMP arrives as two WM_CHAR messages. The first half is only stored,
    // as it can't be converted alone; D83D followed by DE00 then reaches the model as one
    // insertion.
    if (unit >= 0xD800 && unit < 0xDC00) {
        state.highSurrogate = unit;
        return;
    }
    std::wstring typed;
    if (unit >= 0xDC00 && unit < 0xE000 && state.highSurrogate)
        typed += state.highSurrogate;
    // Cleared whatever the unit was, so that a half left waiting is not joined to a later
    // character.
    state.highSurrogate = 0;
    typed += unit;
    state.model.Insert(platform::Narrow(typed));
    Updated(state);
}

void ContextMenu(State &state, LPARAM where) {
    // Screen coordinates, read as signed because they are negative on a monitor to the left of or
    // above the primary one.
    POINT point{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
    if (point.x == -1 && point.y == -1) { // from the keyboard: at the field
        point = {0, 0};
        ClientToScreen(state.window, &point);
    }
    HMENU menu = CreatePopupMenu();
    // Ids start at 100 plus the action, so an action of value 0 still differs from the 0 that
    // TrackPopupMenu returns when the menu is dismissed.
    for (const MenuEntry &entry :
         MenuFor(state.model, IsClipboardFormatAvailable(CF_UNICODETEXT), false)) {
        AppendMenuW(menu, MF_STRING | (entry.enabled ? MF_ENABLED : MF_GRAYED),
                    kFirstMenuId + static_cast<UINT>(entry.action),
                    platform::Wide(entry.label).c_str());
        if (entry.separatorAfter)
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    }
    const bool fills = GetPropW(state.window, kFillProperty) != nullptr;
    if (fills) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, kFillMenuId, platform::Wide(kFillFromFolderLabel).c_str());
    }
    // TPM_RETURNCMD makes the call wait and return the chosen id instead of sending WM_COMMAND.
    const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, 0,
                                      state.window, nullptr);
    DestroyMenu(menu);
    // The fill entry's 99 lies below the action ids, so the two can't be confused. It is left to
    // the parent, which receives this field's handle.
    if (fills && chosen == static_cast<int>(kFillMenuId))
        SendMessageW(GetParent(state.window), kFillFromFolderMessage, 0,
                     reinterpret_cast<LPARAM>(state.window));
    else if (chosen >= static_cast<int>(kFirstMenuId))
        Command(state, static_cast<EditAction>(chosen - static_cast<int>(kFirstMenuId)));
}

// Takes client coordinates from a mouse message. They are signed, since during a drag the captured
// mouse can be left of the window.
std::size_t PositionAt(State &state, LPARAM where) {
    return state.model.HitTest(GET_X_LPARAM(where) - TextArea(state.window).left, state.measure);
}

// ---- accessibility ----------------------------------------------------------------------------

BSTR String(const std::wstring &text) {
    // The length is passed along, so the copy doesn't depend on a terminator. The string belongs
    // to the caller, who frees it.
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// The field for screen readers: an editable text whose value is the field's text, with the
// name and states the system gives its own edit. It reads the window each time it is asked,
// so it may outlive the window and then answers that the window is gone.
class Accessible final : public IAccessible {
public:
    explicit Accessible(HWND window) : m_window(window) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void **object) override {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(id, __uuidof(IUnknown)) || IsEqualIID(id, __uuidof(IDispatch)) ||
            IsEqualIID(id, __uuidof(IAccessible))) {
            *object = static_cast<IAccessible *>(this);
            // Each pointer handed out counts as a reference that the receiver must release.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_references); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&m_references);
        if (left == 0)
            delete this;
        // Returns the local count, because the object may already be deleted at this point.
        return static_cast<ULONG>(left);
    }

    // IDispatch: the object is reached through its interface only.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *,
                                     EXCEPINFO *, UINT *) override {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch **parent) override {
        return AccessibleObjectFromWindow(m_window, static_cast<DWORD>(OBJID_WINDOW),
                                          __uuidof(IDispatch), reinterpret_cast<void **>(parent));
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long *count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch **child) override {
        *child = nullptr;
        return E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR *name) override {
        return TextOf(child, &State::accessibleName, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR *value) override {
        *value = nullptr;
        State *state = Self(child);
        if (!state)
            return E_INVALIDARG;
        *value = String(platform::Wide(state->model.Text()));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR *text) override {
        return TextOf(child, &State::accessibleDescription, text);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT *role) override {
        if (!Self(child))
            return E_INVALIDARG;
        role->vt = VT_I4;
        role->lVal = ROLE_SYSTEM_TEXT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT *state) override {
        if (!Self(child))
            return E_INVALIDARG;
        long flags = 0;
        if (!IsWindowVisible(m_window))
            flags |= STATE_SYSTEM_INVISIBLE;
        if (!IsWindowEnabled(m_window))
            flags |= STATE_SYSTEM_UNAVAILABLE;
        else
            flags |= STATE_SYSTEM_FOCUSABLE;
        if (GetFocus() == m_window)
            flags |= STATE_SYSTEM_FOCUSED;
        state->vt = VT_I4;
        state->lVal = flags;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR *help) override {
        *help = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR *file, VARIANT, long *topic) override {
        *file = nullptr;
        *topic = 0;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR *shortcut) override {
        *shortcut = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT *focus) override {
        VariantInit(focus);
        if (IsWindow(m_window) && GetFocus() == m_window) {
            focus->vt = VT_I4;
            focus->lVal = CHILDID_SELF;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT *selection) override {
        VariantInit(selection);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT, BSTR *action) override {
        *action = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        if (!Self(child))
            return E_INVALIDARG;
        if (flags & SELFLAG_TAKEFOCUS)
            SetFocus(m_window);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long *left, long *top, long *width, long *height,
                                          VARIANT child) override {
        if (!Self(child))
            return E_INVALIDARG;
        RECT rect;
        GetWindowRect(m_window, &rect);
        *left = rect.left;
        *top = rect.top;
        *width = rect.right - rect.left;
        *height = rect.bottom - rect.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long, VARIANT, VARIANT *end) override {
        VariantInit(end);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT *child) override {
        VariantInit(child);
        RECT rect;
        if (IsWindow(m_window) && GetWindowRect(m_window, &rect) && x >= rect.left &&
            x < rect.right && y >= rect.top && y < rect.bottom) {
            child->vt = VT_I4;
            child->lVal = CHILDID_SELF;
            return S_OK;
        }
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        State *state = Self(child);
        if (!state)
            return E_INVALIDARG;
        if (!IsWindowEnabled(m_window))
            return E_ACCESSDENIED;
        // As the system's edit does: the value replaces the text as a program's would.
        SendMessageW(m_window, WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>(value ? static_cast<const wchar_t *>(value) : L""));
        return S_OK;
    }

private:
    // One of the field's texts for screen readers: none (S_FALSE) when it is empty.
    HRESULT TextOf(const VARIANT &child, std::wstring State::*field, BSTR *out) const {
        *out = nullptr;
        State *state = Self(child);
        if (!state)
            return E_INVALIDARG;
        if ((state->*field).empty())
            return S_FALSE;
        *out = String(state->*field);
        return S_OK;
    }
    // The field's state when the question is about the field itself and the window lives.
    State *Self(const VARIANT &child) const {
        // The field has no child elements, so only CHILDID_SELF is accepted. IsWindow covers an
        // object that a client still holds after the window was destroyed; callers turn the null
        // into E_INVALIDARG.
        if (child.vt != VT_I4 || child.lVal != CHILDID_SELF || !IsWindow(m_window))
            return nullptr;
        return StateOf(m_window);
    }

    HWND m_window;
    // The first reference belongs to the creator, which gives it up in WM_GETOBJECT.
    LONG m_references = 1;
};

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    State *state = StateOf(window);
    // Windows sends some messages before WM_NCCREATE and may send some after WM_NCDESTROY; without
    // a State they get the default handling.
    if (!state) {
        if (message != WM_NCCREATE)
            return DefWindowProcW(window, message, wParam, lParam);
        state = new State;
        state->window = window;
        state->measuring = CreateCompatibleDC(nullptr);
        state->measure = [state](char32_t c) { return Advance(*state, c); };
        state->model.onChanged = [window] { Notify(window, EN_CHANGE); };
        // Stored before the initial text is set, so that StateOf already finds the State if the
        // window is asked something meanwhile.
        SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(state));
        const auto *create = reinterpret_cast<const CREATESTRUCTW *>(lParam);
        if (create->lpszName)
            state->model.SetText(platform::Narrow(create->lpszName));
        return DefWindowProcW(window, message, wParam, lParam);
    }
    LongEdit &model = state->model;
    switch (message) {
    case WM_NCDESTROY:
        DeleteDC(state->measuring);
        // Cleared before the delete, so that a later StateOf gives null and not a dangling
        // pointer.
        SetWindowLongPtrW(window, 0, 0);
        delete state;
        return 0;
    case WM_SETFONT:
        state->font = reinterpret_cast<HFONT>(wParam);
        SelectObject(state->measuring, state->font);
        // The cached widths belong to the previous font and would misplace the text and the caret.
        state->ascii.fill(0);
        // The low word of lParam is the sender's wish for an immediate redraw.
        if (LOWORD(lParam))
            Updated(*state);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state->font);
    case WM_GETDLGCODE:
        // In a dialog the arrow keys would otherwise move between controls. Tab and Enter are not
        // asked for and stay with the dialog.
        return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    case WM_PAINT:
        Paint(*state);
        return 0;
    case WM_ERASEBKGND:
        // Nonzero tells the system that the background is done; Paint fills it, which avoids
        // flicker.
        return 1;
    case WM_SIZE:
        Updated(*state);
        return 0;
    case WM_SETFOCUS:
        // A new caret is hidden and has no position yet, so ShowCaret and Updated must follow. Its
        // height is the current font's.
        CreateCaret(window, nullptr, 1, LineHeight(*state));
        ShowCaret(window); // the system blinks it, without a timer of ours
        Updated(*state);
        Notify(window, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        DestroyCaret();
        // The selection's look depends on the focus, which Paint passes to VisibleRuns.
        InvalidateRect(window, nullptr, TRUE);
        Notify(window, EN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN:
        if (KeyDown(*state, wParam))
            return 0;
        break;
    case WM_CHAR:
        Char(*state, static_cast<wchar_t>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
        if (GetFocus() != window)
            SetFocus(window);
        // With the capture, moves and the button's release reach this window even outside its
        // edges, so a drag can go on there.
        SetCapture(window);
        state->dragging = true;
        // With Shift the selection is extended to the click; without it the caret is simply placed
        // there.
        model.SetCaret(PositionAt(*state, lParam), (wParam & MK_SHIFT) != 0);
        Updated(*state);
        return 0;
    case WM_MOUSEMOVE:
        if (state->dragging) {
            model.SetCaret(PositionAt(*state, lParam), true);
            Updated(*state);
        }
        return 0;
    case WM_LBUTTONUP:
        if (state->dragging)
            ReleaseCapture();
        state->dragging = false;
        return 0;
    // The second press of a double click arrives here instead of as WM_LBUTTONDOWN. No drag
    // begins, so small mouse moves leave the selected word alone.
    case WM_LBUTTONDBLCLK:
        model.SelectWordAt(PositionAt(*state, lParam));
        Updated(*state);
        return 0;
    case WM_CONTEXTMENU:
        ContextMenu(*state, lParam);
        return 0;
    case WM_ENABLE:
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    // The edit control's messages, for programs and screen readers that read the field.
    case WM_GETTEXTLENGTH:
        // Counted in UTF-16 units without the terminator, the same units that WM_GETTEXT copies.
        return static_cast<LRESULT>(model.Utf16Length());
    case WM_GETTEXT: {
        // wParam counts the terminator too, so a buffer of 5 takes 4 units of a longer text and
        // the result is 4. With 0 there is no room even for the terminator, and wParam - 1 below
        // would wrap around.
        if (wParam == 0)
            return 0;
        const std::wstring text = platform::Wide(model.Text());
        const std::size_t count = std::min<std::size_t>(text.size(), wParam - 1);
        auto *out = reinterpret_cast<wchar_t *>(lParam);
        std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(count), out);
        out[count] = 0;
        return static_cast<LRESULT>(count);
    }
    case WM_SETTEXT:
        model.SetText(lParam ? platform::Narrow(reinterpret_cast<const wchar_t *>(lParam)) : "");
        Updated(*state);
        return TRUE;
    case EM_GETSEL: {
        // Callers count in UTF-16 units and the model in its own positions, so both ends are
        // converted.
        const auto start = static_cast<DWORD>(model.Utf16OfPosition(model.SelectionStart()));
        const auto end = static_cast<DWORD>(model.Utf16OfPosition(model.SelectionEnd()));
        if (wParam)
            *reinterpret_cast<DWORD *>(wParam) = start;
        if (lParam)
            *reinterpret_cast<DWORD *>(lParam) = end;
        // The result has only 16 bits for each end, so 70000 is returned as 65535; the pointers
        // above receive the full values.
        return MAKELRESULT(std::min<DWORD>(start, 0xFFFF), std::min<DWORD>(end, 0xFFFF));
    }
    case EM_SETSEL: {
        // Narrowed to int first, so that a -1 passed as 0xFFFFFFFF is still negative in a 64-bit
        // process.
        const auto from = static_cast<LONG_PTR>(static_cast<int>(wParam));
        const auto to = static_cast<LONG_PTR>(static_cast<int>(lParam));
        if (from < 0) {
            model.Deselect();
        } else if (from == 0 && to == -1) {
            model.SelectAll();
        } else {
            // The first call sets the fixed end and the second extends from it: 2 and 5 select
            // from 2 with the caret at 5. A negative end means the end of the text.
            model.SetCaret(model.PositionOfUtf16(static_cast<std::size_t>(from)));
            model.SetCaret(
                to < 0 ? model.Size() : model.PositionOfUtf16(static_cast<std::size_t>(to)), true);
        }
        Updated(*state);
        return 0;
    }
    case WM_COPY:
        Command(*state, EditAction::Copy);
        return 0;
    case WM_CUT:
        Command(*state, EditAction::Cut);
        return 0;
    case WM_PASTE:
        Command(*state, EditAction::Paste);
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        Command(*state, EditAction::Undo);
        return TRUE;
    case EM_CANUNDO:
        return model.CanUndo();
    case EM_SETLIMITTEXT:
        return 0; // no limit
    case EM_REPLACESEL:
        model.Insert(lParam ? platform::Narrow(reinterpret_cast<const wchar_t *>(lParam)) : "");
        Updated(*state);
        return 0;
    case WM_GETOBJECT:
        // Screen readers meet the field as an editable text; for the selection and the
        // caret they ask the edit messages answered above, as of the system's edit.
        if (static_cast<LONG>(lParam) == OBJID_CLIENT) {
            auto *object = new Accessible(window);
            const LRESULT result = LresultFromObject(__uuidof(IAccessible), wParam, object);
            // Drops the creator's reference; the object lives on as long as clients hold theirs.
            object->Release();
            return result;
        }
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

void RegisterLongEdit(HINSTANCE instance) {
    WNDCLASSEXW windowClass;
    ZeroMemory(&windowClass, sizeof windowClass);
    windowClass.cbSize = sizeof windowClass;
    // A class that is already registered is left alone, so calling this again does no harm.
    if (GetClassInfoExW(instance, kLongEditClass, &windowClass))
        return;
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = Procedure;
    // Room for the pointer that StateOf reads at offset 0. Windows zeroes these bytes, which is
    // why a new window starts without a State.
    windowClass.cbWndExtra = sizeof(State *);
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
    windowClass.lpszClassName = kLongEditClass;
    RegisterClassExW(&windowClass);
}

// The window must be live and of this class, as the State is not tested. Changing the model
// through the reference does not call Updated.
LongEdit &ModelOf(HWND edit) {
    return StateOf(edit)->model;
}

void SetUtf8(HWND edit, std::string text) {
    State *state = StateOf(edit);
    state->model.SetText(std::move(text));
    Updated(*state);
}

// Position and length go to the model as they are, without the UTF-16 conversion that EM_SETSEL
// makes.
void ReplaceUtf8(HWND edit, std::size_t at, std::size_t removed, const std::string &text) {
    State *state = StateOf(edit);
    state->model.ReplaceRange(at, removed, text);
    Updated(*state);
}

void OfferFillFromFolder(HWND edit) {
    // Any handle other than null will do, since ContextMenu only tests whether the property is
    // there.
    SetPropW(edit, kFillProperty, reinterpret_cast<HANDLE>(1));
}

void InsertUtf8(HWND edit, std::string_view text) {
    State *state = StateOf(edit);
    state->model.Insert(text);
    Updated(*state);
}

// Accessible reads these at each question, so a change also reaches screen readers that already
// hold the object. An empty text is reported as absent.
void SetAccessibleTexts(HWND edit, const std::string &name, const std::string &description) {
    State *state = StateOf(edit);
    state->accessibleName = platform::Wide(name);
    state->accessibleDescription = platform::Wide(description);
}

void SelectAllOf(HWND edit) {
    State *state = StateOf(edit);
    state->model.SelectAll();
    Updated(*state);
}

} // namespace ui::win32
