// Drives velmora.exe from another process under wine, as a user would: SendInput for keys
// and clicks, Win32 messages to read the window back, and polling with a timeout for all of
// it, since input arrives asynchronously. Shared by the window suite and the benchmark.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/windows/wide.h"
#include "ui/controls.h"

namespace win32_driver {

using namespace ui;
using platform::Wide;
namespace fs = std::filesystem;

inline constexpr int kFirstId = 100;

// Serves this thread's own windows while the suite waits.
inline void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

/// How often Poll looks again.
inline int g_pollInterval = 30;

inline bool Poll(const std::function<bool()> &done, int milliseconds = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        Pump();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(g_pollInterval));
    }
    return done();
}

/// Serves this thread's own windows for that long.
inline void ServeFor(int milliseconds) {
    Poll([] { return false; }, milliseconds);
}

/// A round trip through the window's thread: true once it has handled every message sent to it
/// before this one and is back in its message loop (a handler that was running has returned).
inline bool Settled(HWND window, int milliseconds = 10000) {
    DWORD_PTR ignored;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG,
                               static_cast<UINT>(milliseconds), &ignored) != 0;
}

// The shipped program, or the suite's build of it with an event log, beside the suite.
enum class Build { Shipped, Logged };
inline fs::path Program(Build build = Build::Shipped) {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(path).parent_path() /
           (build == Build::Logged ? L"velmora-logged.exe" : L"velmora.exe");
}

inline std::wstring TextOf(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
        return L"(no answer)";
    std::wstring text(length + 1, L'\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, 10000, &got);
    text.resize(got);
    return text;
}

inline std::pair<DWORD, DWORD> Selection(HWND edit) {
    DWORD start = 0, end = 0;
    DWORD_PTR result = 0;
    SendMessageTimeoutW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                        reinterpret_cast<LPARAM>(&end), SMTO_ABORTIFHUNG, 5000, &result);
    return {start, end};
}

/// How long each input waits before the next one, so the window sees them in turn.
inline int g_inputPause = 60;

inline void Send(std::vector<INPUT> inputs) {
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    ServeFor(g_inputPause);
}

inline INPUT KeyInput(WORD key, bool up) {
    INPUT input;
    ZeroMemory(&input, sizeof input);
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// A key, with Shift or Ctrl held when asked.
inline void Key(WORD key, WORD modifier = 0) {
    std::vector<INPUT> inputs;
    if (modifier)
        inputs.push_back(KeyInput(modifier, false));
    inputs.push_back(KeyInput(key, false));
    inputs.push_back(KeyInput(key, true));
    if (modifier)
        inputs.push_back(KeyInput(modifier, true));
    Send(inputs);
}

inline void Type(const std::wstring &text) {
    for (wchar_t c : text) {
        INPUT down;
        ZeroMemory(&down, sizeof down);
        down.type = INPUT_KEYBOARD;
        down.ki.wScan = c;
        down.ki.dwFlags = KEYEVENTF_UNICODE;
        INPUT up = down;
        up.ki.dwFlags |= KEYEVENTF_KEYUP;
        Send({down, up});
    }
}

// A click at a screen position: an absolute move there, then the button down and up.
inline void ClickAt(int x, int y) {
    INPUT move;
    ZeroMemory(&move, sizeof move);
    move.type = INPUT_MOUSE;
    move.mi.dx = (x * 65536 + 32768) / GetSystemMetrics(SM_CXSCREEN);
    move.mi.dy = (y * 65536 + 32768) / GetSystemMetrics(SM_CYSCREEN);
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    INPUT down = move, up = move;
    down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    up.mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    Send({move});
    Send({down, up});
}

// A click into a control, x pixels from its left edge and in its middle.
inline void Click(HWND control, int x = -1) {
    RECT rect;
    GetWindowRect(control, &rect);
    ClickAt(x < 0 ? (rect.left + rect.right) / 2 : rect.left + x, (rect.top + rect.bottom) / 2);
}

inline void SetClipboard(const std::wstring &text) {
    if (!OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    auto *chars = static_cast<wchar_t *>(GlobalLock(memory));
    std::copy(text.begin(), text.end(), chars);
    chars[text.size()] = 0;
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

inline std::string ReadFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct OwnedSearch {
    HWND owner;
    HWND found;
};

// A box that the window shows: a dialog owned by it.
inline HWND OwnedDialog(HWND owner) {
    OwnedSearch search{owner, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto *s = reinterpret_cast<OwnedSearch *>(data);
            wchar_t name[32] = {};
            GetClassNameW(window, name, 32);
            if (GetWindow(window, GW_OWNER) == s->owner && std::wstring(name) == L"#32770" &&
                IsWindowVisible(window)) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

/// A box gets the keyboard from the window manager a moment after it shows, later on a busy
/// machine, and a key pressed before then goes elsewhere: waits for that, 10 s at most.
inline void AwaitKeyboard(HWND box) {
    Poll([&] { return GetForegroundWindow() == box; });
}

/// The box the window shows next, once it has the keyboard; null when none comes in 10 s.
inline HWND AwaitBox(HWND owner) {
    HWND box = nullptr;
    if (!Poll([&] { return (box = OwnedDialog(owner)) != nullptr; }))
        return nullptr;
    AwaitKeyboard(box);
    return box;
}

inline std::wstring DialogText(HWND dialog) {
    std::wstring all;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        all += TextOf(child) + L"|";
    return all;
}

inline HWND ButtonOf(HWND dialog, int id) {
    return GetDlgItem(dialog, id);
}

// One running velmora.exe in a folder of its own.
class Velmora {
public:
    explicit Velmora(const fs::path &folder, Build build = Build::Shipped) : m_folder(folder) {
        fs::create_directories(folder);
        m_log = folder / L"events.log";
        SetEnvironmentVariableW(L"VELMORA_EVENT_LOG", m_log.c_str());
        std::wstring line = L"\"" + Program(build).wstring() + L"\"";
        STARTUPINFOW startup;
        ZeroMemory(&startup, sizeof startup);
        startup.cb = sizeof startup;
        ZeroMemory(&m_process, sizeof m_process);
        // Wine has once refused a start at once (the cause unknown); a second try tells a
        // passing refusal from a lasting one, and the failure names the error.
        for (int attempt = 0; attempt < 2 && !m_started; ++attempt) {
            if (attempt > 0)
                Sleep(1000);
            m_started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                       folder.c_str(), &startup, &m_process);
            if (!m_started)
                m_startErrors += std::to_string(GetLastError()) + " ";
        }
        SetEnvironmentVariableW(L"VELMORA_EVENT_LOG", nullptr);
        // Its own window: one of an earlier case may still be closing, with the same class and
        // title. Starting under load can take wine a while.
        if (m_started)
            Poll(
                [&] {
                    for (HWND w = nullptr;
                         (w = FindWindowExW(nullptr, w, L"TfrmMain", L"Velmora"));) {
                        DWORD pid = 0;
                        GetWindowThreadProcessId(w, &pid);
                        if (pid == m_process.dwProcessId)
                            return (m_window = w) != nullptr;
                    }
                    return false;
                },
                60000);
        m_thread = m_window ? GetWindowThreadProcessId(m_window, nullptr) : 0;
        // Ready once the window is in front and its first activation has entered the Test
        // Sequence.
        Poll([&] { return GetForegroundWindow() == m_window; }, 5000) ||
            (SetForegroundWindow(m_window), true);
        Poll([&] { return GetForegroundWindow() == m_window && Focus() == (*this)[edtTestSeq]; });
    }
    ~Velmora() {
        if (Running()) {
            PostMessageW(m_window, WM_CLOSE, 0, 0);
            if (WaitForSingleObject(m_process.hProcess, 5000) != WAIT_OBJECT_0) {
                TerminateProcess(m_process.hProcess, 1);
                WaitForSingleObject(m_process.hProcess, 10000);
            }
        }
        CloseHandle(m_process.hProcess);
        CloseHandle(m_process.hThread);
    }

    bool Started() const { return m_started && m_window; }
    /// The errors of the starts that failed, as numbers, or empty.
    const std::string &StartErrors() const { return m_startErrors; }
    HWND Window() const { return m_window; }
    HWND operator[](ControlId id) const { return GetDlgItem(m_window, kFirstId + id); }
    HWND Focus() const {
        GUITHREADINFO info;
        ZeroMemory(&info, sizeof info);
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(m_thread, &info) ? info.hwndFocus : nullptr;
    }
    std::wstring Memo() const { return TextOf((*this)[memHint]); }
    HANDLE Process() const { return m_process.hProcess; }
    bool Running() const { return WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT; }
    DWORD ExitCode(int milliseconds = 10000) const {
        WaitForSingleObject(m_process.hProcess, static_cast<DWORD>(milliseconds));
        DWORD code = 12345;
        GetExitCodeProcess(m_process.hProcess, &code);
        return code;
    }
    std::vector<std::string> Events() const {
        std::vector<std::string> lines;
        std::istringstream in(ReadFile(m_log));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    void SetText(ControlId id, const std::wstring &text) {
        DWORD_PTR result;
        SendMessageTimeoutW((*this)[id], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                            SMTO_ABORTIFHUNG, 5000, &result);
    }
    // Brings the window to the front as the user would, by a click on an empty spot of it; on
    // a busy machine the window manager may still be busy with the last activation and lose
    // the click, and then the user clicks again (three times at most). Whether it came to the
    // front.
    [[nodiscard]] bool Activate() {
        for (int attempt = 0; attempt < 3; ++attempt) {
            POINT spot{20, 300};
            ClientToScreen(m_window, &spot);
            ClickAt(spot.x, spot.y);
            if (Poll([&] { return GetForegroundWindow() == m_window; }, 3000))
                return true;
        }
        return false;
    }
    const fs::path &Folder() const { return m_folder; }

private:
    fs::path m_folder, m_log;
    PROCESS_INFORMATION m_process;
    bool m_started = false;
    std::string m_startErrors;
    HWND m_window = nullptr;
    DWORD m_thread = 0;
};

} // namespace win32_driver
