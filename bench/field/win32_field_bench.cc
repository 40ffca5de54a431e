// The Test Sequence field of velmora.exe under wine: Make 1..10^6 and 1..10^7 until painted
// against MakeSequence alone, a keystroke at the end, End and select all, each against the same
// field holding the default text in the same run, and the memory the process takes per
// character; then every field with 10^6 and 10^7 items pasted into it. Every figure is
// measured from outside, with real input, as a user meets it.
#include "tests/win32/driver.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>

#include "core/sequence.h"
#include "platform/system.h"

using namespace win32_driver;

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::size_t Length(HWND edit) {
    DWORD_PTR length = 0;
    SendMessageTimeoutW(edit, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 60000, &length);
    return length;
}

// Waits until the window has handled everything sent so far and has nothing left to paint.
void Painted(HWND edit) {
    Poll([&] { return Settled(edit, 60000) && !GetUpdateRect(edit, nullptr, FALSE); }, 60000);
}

// The best of runs of one keystroke that changes the length by delta, in milliseconds.
double KeyTime(HWND edit, int runs) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        for (const auto &[key, delta] : {std::pair<WORD, int>{'0', 1}, {VK_BACK, -1}}) {
            const std::size_t before = Length(edit);
            const double start = Now();
            Key(key);
            Poll([&] { return Length(edit) == before + delta; }, 30000);
            Painted(edit);
            best = std::min(best, Now() - start);
        }
    }
    return best * 1000;
}

// The best of runs of a key that moves the caret or the selection to (start, end), in ms;
// each run starts from the caret at the end.
double MotionTime(HWND edit, WORD key, WORD modifier, DWORD start, DWORD end, int runs) {
    const DWORD length = static_cast<DWORD>(Length(edit));
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const double began = Now();
        Key(key, modifier);
        Poll([&] { return Selection(edit) == std::make_pair(start, end); }, 30000);
        Painted(edit);
        best = std::min(best, Now() - began);
        Key(VK_END);
        Poll([&] { return Selection(edit) == std::make_pair(length, length); }, 30000);
        Painted(edit);
    }
    return best * 1000;
}

std::size_t PrivateBytes(HANDLE process) {
    PROCESS_MEMORY_COUNTERS_EX counters;
    ZeroMemory(&counters, sizeof counters);
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS *>(&counters),
                         sizeof counters);
    // wine keeps one of the two figures, depending on its version.
    return std::max<std::size_t>(counters.PrivateUsage, counters.WorkingSetSize);
}

// Every field: a keystroke at the end and the first one after Home with 10^6 and 10^7 items,
// pasted as a user pastes them, against the same field with its default text, and the paste
// of 10^6 items (8 MB) itself.
void EveryField(Velmora &app) {
    std::printf("\nevery field (ratios against the same field with its default text; goal at "
                "most 2):\n");
    const std::wstring lists[] = {platform::Wide(*core::MakeSequence("1", "1000000", true)),
                                  platform::Wide(*core::MakeSequence("1", "10000000", true))};
    for (ControlId id :
         {edtTestSeq, edtFrom, edtTo, edtTmpInp, edtInput, edtExtInp, edtTmpOut, edtExtOut}) {
        g_inputPause = 60;
        Click(app[id], 5);
        Key(VK_END);
        Painted(app[id]);
        g_inputPause = 0;
        const double base = KeyTime(app[id], 5);
        Key(VK_HOME);
        Poll([&] { return Selection(app[id]) == std::make_pair(DWORD(0), DWORD(0)); });
        const double baseHome = KeyTime(app[id], 3);
        std::printf("  %-10s default: key %.2f ms, a key after Home %.2f ms\n", Control(id).name,
                    base, baseHome);
        for (const std::wstring &list : lists) {
            std::wstring text = list;
            if (id == edtFrom || id == edtTo)
                text.erase(std::remove(text.begin(), text.end(), L','), text.end());
            SetClipboard(text);
            g_inputPause = 60;
            Key('A', VK_CONTROL);
            const double start = Now();
            Key('V', VK_CONTROL);
            Poll([&] { return Length(app[id]) == text.size(); }, 120000);
            Painted(app[id]);
            const double paste = (Now() - start) * 1000;
            // wine's clipboard keeps converting a big text for X in the background; the
            // keystrokes are measured without that work beside them.
            SetClipboard(L"1");
            Poll([] { return false; }, 1000);
            HWND edit = app[id];
            Key(VK_END);
            Painted(edit);
            g_inputPause = 0;
            const double key = KeyTime(edit, 3);
            Key(VK_HOME);
            Poll([&] { return Selection(edit) == std::make_pair(DWORD(0), DWORD(0)); });
            const double home = KeyTime(edit, 3);
            std::printf(
                "    %9zu characters: key %.2fx, a key after Home %.2fx, the paste %.0f ms\n",
                text.size(), key / base, home / baseHome, paste);
        }
        app.SetText(id, L"1");
        Painted(app[id]);
    }
}

} // namespace

int main() {
    g_pollInterval = 1;
    const fs::path folder = fs::temp_directory_path() / L"velmora-field-bench";
    Velmora app(folder);
    if (!app.Started()) {
        std::puts("velmora.exe did not show its window");
        return 1;
    }
    HWND edit = app[edtTestSeq];
    Click(edit, 30);
    Key(VK_END);
    g_inputPause = 0; // each figure waits for its own effect
    const double baseKey = KeyTime(edit, 10);
    const double baseEnd = MotionTime(edit, VK_HOME, 0, 0, 0, 5);
    const double baseAll = MotionTime(edit, 'A', VK_CONTROL, 0, 29, 5);
    std::printf("default text (29 characters): key %.2f ms, Home %.2f ms, select all %.2f ms\n",
                baseKey, baseEnd, baseAll);
    for (const wchar_t *to : {L"1000000", L"10000000"}) {
        const std::string narrow(to, to + wcslen(to));
        const double made = Now();
        (void)core::MakeSequence("1", narrow, true, platform::PrepareLargeBuffer);
        const double makeAlone = (Now() - made) * 1000;
        const std::size_t expected = narrow.size() == 7 ? 7999999 : 89999999;
        app.SetText(edtFrom, L"1");
        app.SetText(edtTo, to);
        g_inputPause = 60;
        const std::size_t before = PrivateBytes(app.Process());
        const double start = Now();
        Click(app[btnMakeSeq]);
        // The field becomes its long edit, which takes the control's id.
        Poll([&] { return Length(edit = app[edtTestSeq]) == expected; }, 120000);
        Painted(edit);
        const double make = (Now() - start) * 1000;
        const std::size_t after = PrivateBytes(app.Process());
        g_inputPause = 60;
        Click(edit, 30);
        Key(VK_END);
        Painted(edit);
        g_inputPause = 0;
        const double key = KeyTime(edit, 5);
        const auto length = static_cast<DWORD>(expected);
        const double home = MotionTime(edit, VK_HOME, 0, 0, 0, 3);
        const double all = MotionTime(edit, 'A', VK_CONTROL, 0, length, 3);
        std::printf("\n1..%s (%zu characters):\n", narrow.c_str(), expected);
        std::printf("  Make until painted %.0f ms (click to paint, through wine's input), "
                    "MakeSequence alone %.0f ms: ratio %.2f\n",
                    make, makeAlone, make / makeAlone);
        std::printf("  key at the end %.2f ms: %.2fx the default text (goal at most 2)\n", key,
                    key / baseKey);
        std::printf("  Home %.2f ms (%.2fx), select all %.2f ms (%.2fx)\n", home, home / baseEnd,
                    all, all / baseAll);
        std::printf("  the process grew %.2f bytes a character\n",
                    static_cast<double>(after - before) / static_cast<double>(expected));
    }
    EveryField(app);
    return 0;
}
