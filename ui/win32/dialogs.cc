// The window's boxes on Win32.
#include "ui/win32/dialogs.h"

#include <vector>

#include "platform/windows/wide.h"

namespace ui::win32 {

namespace {

constexpr int kIconId = 10, kTextId = 11;

// A dialog template built in memory: words, with each item on a 4-byte boundary.
class Template {
public:
    void Word(WORD value) { m_words.push_back(value); }
    void Dword(DWORD value) {
        Word(LOWORD(value));
        Word(HIWORD(value));
    }
    void Text(const wchar_t *text) {
        while (*text)
            Word(*text++);
        Word(0);
    }
    void Align() {
        if (m_words.size() % 2)
            Word(0);
    }
    void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom,
              const wchar_t *text) {
        Align();
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        for (short value : {x, y, cx, cy})
            Word(static_cast<WORD>(value));
        Word(id);
        Word(0xFFFF);
        Word(atom);
        Text(text);
        Word(0); // no creation data
    }
    const DLGTEMPLATE *Data() const {
        return reinterpret_cast<const DLGTEMPLATE *>(m_words.data());
    }

private:
    std::vector<WORD> m_words;
};

struct Question {
    std::wstring text, title;
};

INT_PTR CALLBACK QuestionProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        const auto *question = reinterpret_cast<const Question *>(lParam);
        SetWindowTextW(dialog, question->title.c_str());
        SetDlgItemTextW(dialog, kTextId, question->text.c_str());
        SendDlgItemMessageW(dialog, kIconId, STM_SETICON,
                            reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_INFORMATION)), 0);
        SetFocus(GetDlgItem(dialog, IDYES));
        return FALSE; // the focus is set
    }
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
    const std::size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos && dot > 0)
        name.erase(dot);
    return name;
}

platform::Answer AskYesNo(HWND owner, const std::string &text) {
    Template dialog;
    dialog.Dword(DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    dialog.Dword(0);
    dialog.Word(4); // items
    for (short value : {0, 0, 180, 62})
        dialog.Word(static_cast<WORD>(value));
    dialog.Word(0); // no menu
    dialog.Word(0); // the standard class
    dialog.Text(L"");
    dialog.Word(8);
    dialog.Text(L"MS Shell Dlg");
    dialog.Item(SS_ICON, 10, 10, 20, 20, kIconId, 0x0082, L"");
    dialog.Item(SS_LEFT, 40, 14, 130, 20, kTextId, 0x0082, L"");
    dialog.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 38, 40, 50, 14, IDYES, 0x0080, L"&Yes");
    dialog.Item(BS_PUSHBUTTON | WS_TABSTOP, 94, 40, 50, 14, IDNO, 0x0080, L"&No");
    Question question{platform::Wide(text), ApplicationTitle()};
    const INT_PTR answer =
        DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.Data(), owner, QuestionProcedure,
                                reinterpret_cast<LPARAM>(&question));
    return answer == IDYES ? platform::Answer::Yes : platform::Answer::No;
}

bool ShowErrorAndAskCancel(HWND owner, const std::string &text) {
    return MessageBoxW(owner, platform::Wide(text).c_str(), ApplicationTitle().c_str(),
                       MB_OKCANCEL | MB_ICONERROR | MB_DEFBUTTON1) == IDCANCEL;
}

void ShowWarning(HWND owner, const std::string &text) {
    MessageBoxW(owner, platform::Wide(text).c_str(), ApplicationTitle().c_str(),
                MB_OK | MB_ICONWARNING);
}

} // namespace ui::win32
