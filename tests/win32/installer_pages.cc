// Starts the installer and tells what its first two pages show, for the package test: every
// text of its window, one to a line ("text: ..."), and the colour of the side picture's top
// left pixel as the screen shows it ("picture: RRGGBB"). Ends the installer before it does
// anything. installer_pages.exe SETUP.EXE
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct Search {
    DWORD process;
    HWND found;
};

HWND SetupWindow(DWORD process) {
    Search search{process, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto *s = reinterpret_cast<Search *>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == s->process && IsWindowVisible(window) &&
                GetWindowTextLengthW(window) > 0) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string Utf8(const std::wstring &text) {
    std::string out(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.c_str(),
                                                                 static_cast<int>(text.size()),
                                                                 nullptr, 0, nullptr, nullptr)),
                    '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(),
                        static_cast<int>(out.size()), nullptr, nullptr);
    return out;
}

BOOL CALLBACK Report(HWND control, LPARAM) {
    wchar_t name[32] = {};
    GetClassNameW(control, name, 32);
    if (!IsWindowVisible(control))
        return TRUE;
    if (std::wstring(name) == L"Static" &&
        (GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP) {
        RECT rect;
        GetWindowRect(control, &rect);
        HDC screen = GetDC(nullptr);
        const COLORREF c = GetPixel(screen, rect.left + 1, rect.top + 1);
        ReleaseDC(nullptr, screen);
        std::printf("picture: %02x%02x%02x\n", GetRValue(c), GetGValue(c), GetBValue(c));
        return TRUE;
    }
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    if (!text.empty())
        std::printf("text: %s\n", Utf8(text).c_str());
    return TRUE;
}

// Waits until the window's thread has handled everything sent to it so far, as a page's
// painting is.
bool Settled(HWND window) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 10000, &result) != 0;
}

// The window painted now, whatever of it was pending.
void Painted(HWND window) {
    Settled(window);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Settled(window);
}

std::wstring TextOf(HWND control) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    if (argc != 2)
        return 2;
    std::wstring line = L"\"" + std::wstring(argv[1]) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return 3;
    HWND window = nullptr;
    for (int i = 0; i < 300 && !(window = SetupWindow(process.dwProcessId)); ++i)
        Sleep(100);
    int code = 4;
    if (window) {
        SetForegroundWindow(window);
        Painted(window); // the first page
        EnumChildWindows(window, Report, 0);
        // The next page, which has the foot the first one leaves out: its button says so.
        const HWND next = GetDlgItem(window, IDOK);
        const std::wstring first = TextOf(next);
        SendMessageW(next, BM_CLICK, 0, 0);
        for (int i = 0; i < 200 && TextOf(next) == first; ++i)
            Sleep(50);
        Painted(window);
        std::printf("next page\n");
        EnumChildWindows(window, Report, 0);
        code = 0;
    }
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return code;
}
