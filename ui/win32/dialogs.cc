// The window's boxes on Win32.
#include "ui/win32/dialogs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ui/widgets.h"

#include "platform/windows/wide.h"

namespace ui::win32 {

namespace {

constexpr int kIconId = 10, kTextId = 11, kExplanationId = 12;
// The timer by which a question's explanation follows what it says.
constexpr UINT_PTR kFollowTimer = 1;

// A dialog template built in memory: words, with each item on a 4-byte boundary.
class Template {
public:
    void Word(WORD value) { m_words.push_back(value); }
    // Low word first, the order a DWORD has in memory on Windows: 0x00010002 is stored as 0x0002,
    // 0x0001.
    void Dword(DWORD value) {
        Word(LOWORD(value));
        Word(HIWORD(value));
    }
    void Text(const wchar_t *text) {
        while (*text)
            Word(*text++);
        Word(0);
    }
    // A word is two bytes, so an odd count is two bytes off a 4-byte boundary: 13 words are 26
    // bytes, and one zero word brings them to 28.
    void Align() {
        if (m_words.size() % 2)
            Word(0);
    }
    // Writes the fields in the fixed order of a DLGITEMTEMPLATE. Position and size are in dialog
    // units, which the system scales by the dialog's font.
    void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom,
              const wchar_t *text) {
        Align();
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        for (short value : {x, y, cx, cy})
            Word(static_cast<WORD>(value));
        Word(id);
        // 0xFFFF says that a predefined class atom follows instead of a class name.
        Word(0xFFFF);
        Word(atom);
        Text(text);
        Word(0); // no creation data
    }
    // Points into the vector, so it holds only until the next word is added.
    const DLGTEMPLATE *Data() const {
        return reinterpret_cast<const DLGTEMPLATE *>(m_words.data());
    }

private:
    std::vector<WORD> m_words;
};

struct Question {
    std::wstring text, explanation, title;
    int preferred; // the default button, IDYES or IDNO
    const std::function<std::string()> *follow;
};

// A text's line breaks as a static shows them.
std::wstring AsLines(const std::string &text) {
    std::wstring lines;
    for (const wchar_t c : platform::Wide(text))
        lines += c == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, c);
    return lines;
}

// Makes the explanation's static as tall as its lines need at the box's width, and moves
// the buttons and the box's bottom below it.
void FitExplanation(HWND dialog) {
    const HWND explanation = GetDlgItem(dialog, kExplanationId);
    if (!explanation)
        return;
    RECT place{};
    GetWindowRect(explanation, &place);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&place), 2);
    const int length = GetWindowTextLengthW(explanation);
    // One unit more than the text, since GetWindowTextW also writes a terminating zero; the resize
    // below drops it again.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(explanation, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    const HDC dc = GetDC(explanation);
    // A DC from GetDC starts with the system font, so without the control's own font the lines
    // would be measured at the wrong width.
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(explanation, WM_GETFONT, 0, 0)));
    // DT_CALCRECT draws nothing: it keeps the width given here and moves the bottom to fit the
    // wrapped lines. As the top is 0, need.bottom is the height. DT_NOPREFIX matches the static's
    // SS_NOPREFIX, so an ampersand is measured as a character.
    RECT need{0, 0, place.right - place.left, 0};
    DrawTextW(dc, text.c_str(), length, &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(explanation, dc);
    // Pixels missing below the static: 39 needed with 13 present gives 26. A text that already
    // fits gives 0 and the layout stays as the template made it.
    const int grow = std::max(0L, need.bottom - (place.bottom - place.top));
    if (grow == 0)
        return;
    SetWindowPos(explanation, nullptr, 0, 0, place.right - place.left, need.bottom,
                 SWP_NOMOVE | SWP_NOZORDER);
    for (const int id : {IDYES, IDNO}) {
        const HWND button = GetDlgItem(dialog, id);
        RECT at{};
        GetWindowRect(button, &at);
        // SetWindowPos takes a child's position in its parent's client coordinates, while
        // GetWindowRect answers in screen coordinates.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&at), 2);
        SetWindowPos(button, nullptr, at.left, at.top + grow, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    RECT frame{};
    GetWindowRect(dialog, &frame);
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + grow,
                 SWP_NOMOVE | SWP_NOZORDER);
    // Centred again on its owner at its new size.
    const HWND owner = GetWindow(dialog, GW_OWNER);
    RECT around{};
    if (owner && GetWindowRect(owner, &around)) {
        GetWindowRect(dialog, &frame);
        // Half the difference in size goes on either side: an owner at 100 that is 800 wide puts a
        // box 400 wide at 300.
        const int x = around.left + ((around.right - around.left) - (frame.right - frame.left)) / 2;
        const int y = around.top + ((around.bottom - around.top) - (frame.bottom - frame.top)) / 2;
        SetWindowPos(dialog, nullptr, std::max(0, x), std::max(0, y), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
    }
}

INT_PTR CALLBACK QuestionProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        const auto *question = reinterpret_cast<const Question *>(lParam);
        SetWindowTextW(dialog, question->title.c_str());
        SetDlgItemTextW(dialog, kTextId, question->text.c_str());
        if (!question->explanation.empty()) {
            SetDlgItemTextW(dialog, kExplanationId, question->explanation.c_str());
            FitExplanation(dialog);
        }
        SendDlgItemMessageW(dialog, kIconId, STM_SETICON,
                            reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_INFORMATION)), 0);
        SetFocus(GetDlgItem(dialog, question->preferred));
        if (question->follow && *question->follow && !question->explanation.empty()) {
            SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(question->follow));
            SetTimer(dialog, kFollowTimer, ui::kFollowEveryMs, nullptr);
        }
        return FALSE; // the focus is set
    }
    case WM_TIMER:
        if (wParam == kFollowTimer) {
            const auto *follow = reinterpret_cast<const std::function<std::string()> *>(
                GetWindowLongPtrW(dialog, DWLP_USER));
            if (follow) {
                const std::wstring now = AsLines((*follow)());
                wchar_t shown[512] = {};
                GetDlgItemTextW(dialog, kExplanationId, shown, static_cast<int>(std::size(shown)));
                if (now != shown)
                    SetDlgItemTextW(dialog, kExplanationId, now.c_str());
            }
            return TRUE;
        }
        break;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDYES:
            EndDialog(dialog, IDYES);
            return TRUE;
        case IDNO:
        case IDCANCEL: // Escape and the close box
            EndDialog(dialog, IDNO);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

} // namespace

std::wstring ApplicationTitle() {
    wchar_t path[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    std::wstring name = path;
    const std::size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        name.erase(0, slash + 1);
    // Only the last dot counts, so Tool.v2.exe becomes Tool.v2. A name that starts with its only
    // dot is kept whole, as it would otherwise end up empty.
    const std::size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos && dot > 0)
        name.erase(dot);
    return name;
}

platform::Answer AskYesNo(HWND owner, const std::string &text, const std::string &explanation,
                          int preferred, const std::function<std::string()> &follow) {
    // With an explanation the box is wider, and the explanation's static, under the question,
    // grows to its lines once the box has its font.
    const bool explained = !explanation.empty();
    const short width = explained ? 280 : 180, below = explained ? 12 : 0;
    Template dialog;
    dialog.Dword(DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    dialog.Dword(0);
    dialog.Word(explained ? 5 : 4); // items
    for (short value : {short(0), short(0), width, short(62 + below)})
        dialog.Word(static_cast<WORD>(value));
    dialog.Word(0); // no menu
    dialog.Word(0); // the standard class
    dialog.Text(L"");
    dialog.Word(8);
    dialog.Text(L"MS Shell Dlg");
    dialog.Item(SS_ICON, 10, 10, 20, 20, kIconId, 0x0082, L"");
    dialog.Item(SS_LEFT, 40, 14, static_cast<short>(width - 50), 20, kTextId, 0x0082, L"");
    if (explained)
        dialog.Item(SS_LEFT | SS_NOPREFIX, 40, 26, static_cast<short>(width - 50), 8,
                    kExplanationId, 0x0082, L"");
    const short buttons = static_cast<short>(width / 2 - 52);
    const DWORD yes = preferred == IDNO ? BS_PUSHBUTTON : BS_DEFPUSHBUTTON;
    const DWORD no = preferred == IDNO ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    dialog.Item(yes | WS_TABSTOP, buttons, static_cast<short>(40 + below), 50, 14, IDYES, 0x0080,
                L"&Yes");
    dialog.Item(no | WS_TABSTOP, static_cast<short>(buttons + 56), static_cast<short>(40 + below),
                50, 14, IDNO, 0x0080, L"&No");
    Question question{platform::Wide(text), AsLines(explanation), ApplicationTitle(), preferred,
                      &follow};
    const INT_PTR answer =
        DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.Data(), owner, QuestionProcedure,
                                reinterpret_cast<LPARAM>(&question));
    return answer == IDYES ? platform::Answer::Yes : platform::Answer::No;
}

// OK is the default button, so Enter gives false; Escape works as Cancel and gives true.
bool ShowErrorAndAskCancel(HWND owner, const std::string &text) {
    return MessageBoxW(owner, platform::Wide(text).c_str(), ApplicationTitle().c_str(),
                       MB_OKCANCEL | MB_ICONERROR | MB_DEFBUTTON1) == IDCANCEL;
}

void ShowWarning(HWND owner, const std::string &text) {
    MessageBoxW(owner, platform::Wide(text).c_str(), ApplicationTitle().c_str(),
                MB_OK | MB_ICONWARNING);
}

} // namespace ui::win32
