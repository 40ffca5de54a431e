// The Win32 window as a user meets it, under wine on a real display: velmora.exe runs as its
// own process, this suite types and clicks with SendInput and reads the window back through
// Win32 messages. Every check polls with a timeout, since input arrives asynchronously.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <oleacc.h>
#include <set>
#include <tlhelp32.h>

#include "core/text.h"
#include "ui/field/field_kind.h"

#include "tests/support/hostile_folder.h"
#include "tests/win32/driver.h"

namespace {

using namespace win32_driver;

// The suite reads the window in the pixels of the screen, whatever the window's DPI.
const bool g_perMonitor = [] {
    using SetContext = BOOL(WINAPI *)(HANDLE);
    auto set = reinterpret_cast<SetContext>(reinterpret_cast<void *>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
    return set && set(reinterpret_cast<HANDLE>(-4)); // per monitor, version 2
}();

class Win32Window : public testing::Test {
protected:
    void SetUp() override {
        const auto *info = testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() / L"velmora-window" / Wide(info->name());
        fs::remove_all(folder);
        app = std::make_unique<Velmora>(folder, Logged() ? Build::Logged : Build::Shipped);
        ASSERT_TRUE(app->Started())
            << "velmora.exe did not show its window (failed starts: " << app->StartErrors() << ")";
    }
    virtual bool Logged() const { return false; }
    void TearDown() override {
        app.reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    Velmora &App() { return *app; }
    // The window's warning of a run that ended early, after what: it shows and says so, and
    // Enter closes it.
    void ExpectEarlyEndWarning(const char *after) {
        const HWND warning = AwaitBox(App().Window());
        ASSERT_TRUE(warning) << after << " gave no warning";
        EXPECT_NE(DialogText(warning).find(L"The run was stopped before its end: "),
                  std::wstring::npos)
            << DialogText(warning);
        Key(VK_RETURN);
        ASSERT_TRUE(Poll([&] { return !OwnedDialog(App().Window()); }));
    }
    // Starts a Create of 1..tests, its files (unless sources is false) in folders of their own
    // (wine reads a whole folder for each name that is not there), and waits until it is well
    // under way; false when it never got there.
    bool StartLongRun(int tests, bool sources = true) {
        fs::create_directories(folder / "in");
        fs::create_directories(folder / "out");
        std::wstring sequence;
        for (int i = 1; i <= tests; ++i) {
            if (sources) {
                std::ofstream(folder / "in" / ("test.in" + std::to_string(i))) << "input " << i;
                std::ofstream(folder / "out" / ("test.ou" + std::to_string(i))) << "output " << i;
            }
            sequence += (i > 1 ? L"," : L"") + std::to_wstring(i);
        }
        App().SetText(edtTmpInp, L"in\\test.in#");
        App().SetText(edtTmpOut, L"out\\test.ou#");
        App().SetText(edtTestSeq, sequence);
        Click(C(btnCreate));
        if (!AwaitBox(App().Window()))
            return false;
        Key('Y');
        return Poll([&] { return fs::exists(folder / "Test20" / (sources ? "test.out" : "")); },
                    60000);
    }
    // Opens the Test Sequence's menu from the keyboard (Shift+F10, as a keyboard user opens
    // it) and chooses Fill from Folder by its access key.
    void FillByMenu(const char *edit) {
        SCOPED_TRACE(edit);
        Click(C(edtTestSeq));
        EXPECT_TRUE(Poll([&] { return App().Focus() == C(edtTestSeq); })) << "no focus";
        Key(VK_F10, VK_SHIFT);
        ASSERT_TRUE(Poll([] {
            const HWND menu = FindWindowW(L"#32768", nullptr);
            return menu && IsWindowVisible(menu);
        })) << "no menu";
        Key('F');
    }
    // Presses Create, answers Yes, and waits for the error box of a script that cannot be
    // written; null when none comes.
    HWND CreateUntilTheErrorBox() {
        Click(C(btnCreate));
        if (!AwaitBox(App().Window()))
            return nullptr;
        Key('Y');
        HWND box = nullptr;
        const bool shown = Poll([&] {
            box = OwnedDialog(App().Window());
            return box && DialogText(box).find(L"Press OK to ignore") != std::wstring::npos;
        });
        if (!shown)
            return nullptr;
        AwaitKeyboard(box);
        return box;
    }
    HWND C(ControlId id) { return (*app)[id]; }

    fs::path folder;
    std::unique_ptr<Velmora> app;
};

#define POLL_EQ(expected, actual)                                                                  \
    EXPECT_TRUE(Poll([&] { return (expected) == (actual); })) << #actual " never "                 \
                                                                         "became " #expected

// The suite's build with the event log, for what only the log shows.
class Win32WindowLogged : public Win32Window {
protected:
    bool Logged() const override { return true; }
};

// The program's version information names its maker as the installer and the uninstall entry
// do, and its licence.
TEST(Win32Program, ItsVersionNamesOneMakerAndTheLicence) {
    const std::wstring path = Program().wstring();
    DWORD ignored = 0;
    std::vector<char> data(GetFileVersionInfoSizeW(path.c_str(), &ignored));
    ASSERT_FALSE(data.empty()) << "no version information";
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(data.size()), data.data()));
    auto value = [&](const wchar_t *name) {
        wchar_t *text = nullptr;
        UINT length = 0;
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        return VerQueryValueW(data.data(), key.c_str(), reinterpret_cast<void **>(&text),
                              &length) &&
                       text
                   ? std::wstring(text)
                   : std::wstring();
    };
    EXPECT_EQ(value(L"CompanyName"), L"The Velmora developers");
    EXPECT_EQ(value(L"LegalCopyright"), L"Copyright (c) 2026 The Velmora developers, MIT licence");
}

TEST_F(Win32Window, DefaultsGeometryAndTheFirstActivation) {
    EXPECT_EQ(TextOf(App().Window()), L"Velmora");
    RECT client;
    GetClientRect(App().Window(), &client);
    EXPECT_EQ(client.right, kClientWidth);
    EXPECT_EQ(client.bottom, kClientHeight);
    // The outer frame stands at the table's place (it fits on this screen).
    RECT frame;
    GetWindowRect(App().Window(), &frame);
    EXPECT_EQ(frame.left, kWindowLeft);
    EXPECT_EQ(frame.top, kWindowTop);
    const LONG style = GetWindowLongW(App().Window(), GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    for (const ControlSpec &spec : Controls()) {
        SCOPED_TRACE(spec.name);
        HWND control = C(spec.id);
        ASSERT_TRUE(control);
        RECT rect;
        GetWindowRect(control, &rect);
        MapWindowPoints(nullptr, App().Window(), reinterpret_cast<POINT *>(&rect), 2);
        // Every control's box is the table's, a label's too (a caption wider than it is drawn
        // on by the window).
        EXPECT_EQ(rect.left, spec.left);
        EXPECT_EQ(rect.right, spec.left + spec.width);
        EXPECT_EQ(rect.top, spec.top);
        EXPECT_EQ(rect.bottom, spec.top + spec.height);
        if (spec.kind != Kind::Label) {
            EXPECT_EQ(IsWindowEnabled(control) != FALSE, spec.enabled);
        }
        if (spec.kind != Kind::Memo) {
            EXPECT_EQ(TextOf(control), Wide(spec.text));
        }
        if (spec.kind == Kind::CheckBox) {
            EXPECT_EQ(SendMessageW(control, BM_GETCHECK, 0, 0), BST_CHECKED);
        }
    }
    EXPECT_EQ(App().Focus(), C(edtTestSeq));
    EXPECT_EQ(Selection(C(edtTestSeq)), std::make_pair(DWORD(0), DWORD(29)));
    EXPECT_TRUE(App().Events().empty()) << "the shipped program wrote the suite's event log";
    std::wstring hint; // the hint's lines, one to a memo line
    for (const std::string &line : core::SplitMarkedLines(HintOf(edtTestSeq)->hint))
        hint += (hint.empty() ? L"" : L"\r\n") + Wide(line);
    EXPECT_EQ(App().Memo(), hint);
}

// Counts the pixels of one colour inside a control, as the screen shows them.
int PixelsOf(HWND control, COLORREF colour) {
    RECT rect;
    GetWindowRect(control, &rect);
    HDC screen = GetDC(nullptr);
    int count = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            count += GetPixel(screen, x, y) == colour;
    ReleaseDC(nullptr, screen);
    return count;
}

TEST_F(Win32WindowLogged, FontsAndColours) {
    const std::vector<std::string> events = App().Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].rfind("font edits ", 0), 0u);
    EXPECT_NE(events[0], "font edits ") << "no monospaced family was found";
    // What the screen shows once the window is in front and has painted, with no button
    // under the pointer (the suite's earlier windows may have left the focus elsewhere).
    ASSERT_TRUE(App().Activate()) << "the window never came to the front";
    SetCursorPos(0, 0);
    RedrawWindow(App().Window(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    for (ControlId id : {btnMakeSeq, btnCreate, btnExit}) {
        SCOPED_TRACE(Control(id).name);
        EXPECT_TRUE(Poll([&] { return PixelsOf(C(id), RGB(255, 0, 0)) > 20; }, 3000))
            << "the caption is not red: " << PixelsOf(C(id), RGB(255, 0, 0)) << " red pixels";
        EXPECT_EQ(GetWindowLongW(C(id), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    }
    EXPECT_GT(PixelsOf(C(memHint), RGB(255, 255, 0)), 20000) << "the memo is not yellow";
    EXPECT_GT(PixelsOf(C(memHint), RGB(255, 0, 0)), 100) << "the hint is not red";
}

TEST_F(Win32Window, TabAndShiftTabWalkTheOrderAndEnterClicksNothing) {
    const ControlId order[] = {edtTestSeq, edtFrom,   edtTo,     chkAddZero, btnMakeSeq, edtTmpInp,
                               edtInput,   edtExtInp, edtTmpOut, edtExtOut,  btnCreate,  btnExit};
    std::wstring previous = App().Memo();
    for (int i = 1; i < 12; ++i) {
        Key(VK_TAB);
        POLL_EQ(C(order[i]), App().Focus());
        const std::wstring memo = App().Memo();
        EXPECT_FALSE(memo.empty());
        EXPECT_NE(memo, previous);
        previous = memo;
    }
    EXPECT_EQ(previous, L"Click to exit this tool!");
    // A button focused by Tab must not become the default one: Enter clicks nothing.
    Key(VK_RETURN);
    Key(VK_ESCAPE);
    // Keys are handled in order: once the Tab after them has moved the focus, Enter and
    // Escape have been handled too.
    Key(VK_TAB);
    POLL_EQ(C(edtTestSeq), App().Focus());
    EXPECT_TRUE(App().Running()) << "Enter on a focused Exit ended the program";
    EXPECT_EQ(GetWindowLongW(C(btnExit), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    for (int i = 11; i >= 0; --i) {
        Key(VK_TAB, VK_SHIFT);
        POLL_EQ(C(order[i]), App().Focus());
    }
}

TEST_F(Win32WindowLogged, DeactivationKeepsTheHintAndReactivationEntersAgain) {
    Click(C(edtTmpInp), 20);
    POLL_EQ(C(edtTmpInp), App().Focus());
    POLL_EQ(std::wstring(L"The input file name form.\r\n# symbol will be replaced by the "
                         L"indices.\r\nEx: test.in#"),
            App().Memo());
    const std::size_t before = App().Events().size();
    // Another program's window takes the activation.
    HWND other = CreateWindowExW(0, L"STATIC", L"another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 700, 500, 200, 100, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(other);
    EXPECT_TRUE(Poll([&] { return GetForegroundWindow() == other; }, 5000));
    // The window has seen its deactivation once its thread no longer has it active, and has
    // handled what came with it once a message sent after that has come back.
    GUITHREADINFO thread{sizeof thread};
    EXPECT_TRUE(Poll(
        [&] {
            return GetGUIThreadInfo(GetWindowThreadProcessId(App().Window(), nullptr), &thread) &&
                   thread.hwndActive != App().Window();
        },
        5000))
        << "the window was never deactivated";
    ASSERT_TRUE(Settled(App().Window())) << "the window does not answer";
    EXPECT_EQ(App().Memo().substr(0, 25), L"The input file name form.");
    std::vector<std::string> events = App().Events();
    for (std::size_t i = before; i < events.size(); ++i)
        EXPECT_NE(events[i], "lines 0") << "an exit handler ran on deactivation";
    SendMessageW(C(edtTmpInp), EM_SETSEL, 0, 0);
    ASSERT_TRUE(App().Activate()) << "the window never came to the front";
    POLL_EQ(C(edtTmpInp), App().Focus());
    POLL_EQ(std::make_pair(DWORD(0), DWORD(8)), Selection(C(edtTmpInp)));
    events = App().Events();
    EXPECT_EQ(events.back(), "lines 3 The input file name form.");
    DestroyWindow(other);
}

TEST_F(Win32Window, AClickIntoAnEditSelectsItsWholeText) {
    Click(C(edtTmpOut), 20);
    POLL_EQ(std::make_pair(DWORD(0), DWORD(8)), Selection(C(edtTmpOut)));
    Type(L"x#");
    POLL_EQ(std::wstring(L"x#"), TextOf(C(edtTmpOut)));
    Click(C(edtTestSeq), 30);
    POLL_EQ(std::make_pair(DWORD(0), DWORD(29)), Selection(C(edtTestSeq)));
    // Entered by Tab, the field is selected; a click soon after only places the caret.
    Key(VK_TAB);
    POLL_EQ(C(edtFrom), App().Focus());
    Key(VK_TAB);
    POLL_EQ(C(edtTo), App().Focus());
    EXPECT_EQ(Selection(C(edtTo)), std::make_pair(DWORD(0), DWORD(2)));
    Click(C(edtTo), 4);
    POLL_EQ(std::make_pair(DWORD(0), DWORD(0)), Selection(C(edtTo)));
}

// A value that fits its edit shows from its first character, also after a longer one that
// did not fit scrolled the edit.
TEST_F(Win32Window, AnEditShowsAValueThatFitsFromItsStart) {
    Click(C(edtTo));
    POLL_EQ(C(edtTo), App().Focus());
    Key('A', VK_CONTROL);
    Type(L"30000");
    POLL_EQ(std::wstring(L"30000"), TextOf(C(edtTo)));
    EXPECT_NE(LOWORD(SendMessageW(C(edtTo), EM_GETFIRSTVISIBLELINE, 0, 0)), 0)
        << "30000 fits the edit: the test shows nothing";
    // Typed over as a user does: the field entered again selects its text.
    Key(VK_TAB);
    Key(VK_TAB, VK_SHIFT);
    POLL_EQ(C(edtTo), App().Focus());
    Type(L"3000");
    POLL_EQ(std::wstring(L"3000"), TextOf(C(edtTo)));
    POLL_EQ(0, static_cast<int>(LOWORD(SendMessageW(C(edtTo), EM_GETFIRSTVISIBLELINE, 0, 0))));
}

TEST_F(Win32Window, TheIndexFieldsTakeDigitsOnlyAndKeepTheCaret) {
    Click(C(edtFrom));
    POLL_EQ(C(edtFrom), App().Focus());
    Type(L"1a2");
    POLL_EQ(std::wstring(L"12"), TextOf(C(edtFrom)));
    Key(VK_BACK);
    Key(VK_BACK);
    Type(L"132");
    Key(VK_LEFT);
    Type(L"x");
    POLL_EQ(std::wstring(L"132"), TextOf(C(edtFrom)));
    EXPECT_EQ(Selection(C(edtFrom)), std::make_pair(DWORD(2), DWORD(2)));
    Type(L"4");
    POLL_EQ(std::wstring(L"1342"), TextOf(C(edtFrom)));
    SetClipboard(L"1a2\u0663");
    Click(C(edtTo));
    POLL_EQ(C(edtTo), App().Focus());
    Key('V', VK_CONTROL);
    POLL_EQ(std::wstring(L"12"), TextOf(C(edtTo)));
    App().SetText(edtTo, L"7b7"); // a program's WM_SETTEXT is filtered too
    POLL_EQ(std::wstring(L"77"), TextOf(C(edtTo)));
}

TEST_F(Win32Window, MakeFillsTheSequence) {
    struct Case {
        const wchar_t *from, *to;
        bool addZero;
        const wchar_t *expected;
    } cases[] = {
        {L"98", L"102", true, L"098,099,100,101,102"},
        {L"98", L"102", false, L"98,99,100,101,102"},
        {L"10", L"2", false, L"98,99,100,101,102"}, // To below From changes nothing
        {L"", L"3", true, L"0,1,2,3"},
        {L"5", L"5", true, L"5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.from, c.from + wcslen(c.from)));
        App().SetText(edtFrom, c.from);
        App().SetText(edtTo, c.to);
        const bool checked = SendMessageW(C(chkAddZero), BM_GETCHECK, 0, 0) == BST_CHECKED;
        if (checked != c.addZero) {
            Click(C(chkAddZero), 8);
            POLL_EQ(c.addZero, SendMessageW(C(chkAddZero), BM_GETCHECK, 0, 0) == BST_CHECKED);
        }
        Click(C(btnMakeSeq));
        POLL_EQ(std::wstring(c.expected), TextOf(C(edtTestSeq)));
    }
    // A range too long for memory: a warning, and the field keeps its text.
    App().SetText(edtFrom, L"0");
    App().SetText(edtTo, L"2147483647");
    Click(C(btnMakeSeq));
    const HWND warning = AwaitBox(App().Window());
    ASSERT_TRUE(warning);
    EXPECT_NE(DialogText(warning).find(L"from 0 to 2147483647"), std::wstring::npos);
    Key(VK_RETURN);
    EXPECT_TRUE(Poll([&] { return !OwnedDialog(App().Window()); }));
    EXPECT_EQ(TextOf(C(edtTestSeq)), L"5");
}

TEST_F(Win32Window, AMillionItemsStayEditable) {
    App().SetText(edtFrom, L"1");
    App().SetText(edtTo, L"1000000");
    Click(C(btnMakeSeq));
    DWORD_PTR length = 0;
    EXPECT_TRUE(Poll(
        [&] {
            SendMessageTimeoutW(C(edtTestSeq), WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000,
                                &length);
            return length == 7999999;
        },
        60000));
    Click(C(edtTestSeq), 30);
    Key(VK_END);
    Type(L",x");
    std::wstring text;
    EXPECT_TRUE(Poll(
        [&] {
            text = TextOf(C(edtTestSeq));
            return text.size() == 8000001;
        },
        30000));
    EXPECT_EQ(text.substr(text.size() - 9), L"1000000,x");
    EXPECT_EQ(Selection(C(edtTestSeq)), std::make_pair(DWORD(8000001), DWORD(8000001)));
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// A big paste into a stock edit goes to the long edit, which takes the field's place, id,
// caret and focus without the window seeing the field left or entered; undo takes the paste
// back, and the field is the stock edit again once left. Before, the system's edit took
// minutes over such a paste under wine.
TEST_F(Win32Window, ABigPasteTurnsAFieldIntoTheLongEditAndBack) {
    std::wstring big, pasted; // a column of 7 MB, and the list it becomes
    while (big.size() < 7u * 1024 * 1024) {
        big += L"1234567,\r\n";
        pasted += L"1234567, ";
    }
    for (ControlId id : {edtTmpInp, edtExtOut}) {
        SCOPED_TRACE(Control(id).name);
        HWND stock = C(id);
        ASSERT_EQ(ClassOf(stock), L"Edit");
        const std::wstring before = TextOf(stock);
        Click(stock, 20);
        POLL_EQ(stock, App().Focus());
        const std::wstring hint = App().Memo();
        Key(VK_HOME);
        SetClipboard(big);
        Key('V', VK_CONTROL);
        DWORD_PTR length = 0;
        EXPECT_TRUE(Poll(
            [&] {
                SendMessageTimeoutW(C(id), WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length);
                return length == pasted.size() + before.size();
            },
            30000));
        const std::wstring text = TextOf(C(id));
        HWND edit = C(id);
        EXPECT_EQ(ClassOf(edit), L"VelmoraLongEdit");
        EXPECT_EQ(App().Focus(), edit);
        EXPECT_FALSE(IsWindowVisible(stock));
        EXPECT_EQ(text.substr(0, 20), pasted.substr(0, 20));
        EXPECT_EQ(text.substr(pasted.size()), before);
        EXPECT_EQ(Selection(edit), std::make_pair(DWORD(pasted.size()), DWORD(pasted.size())));
        EXPECT_EQ(App().Memo(), hint); // not left and entered again
        Key('Z', VK_CONTROL);
        POLL_EQ(before, TextOf(C(id)));
        Key(VK_TAB);
        POLL_EQ(stock, C(id));
        EXPECT_EQ(TextOf(stock), before);
        EXPECT_TRUE(IsWindowVisible(stock));
        EXPECT_FALSE(IsWindowVisible(edit));
    }
    // Another program's WM_SETTEXT of a long text goes to the long edit too, and the Output
    // name follows the Input name.
    App().SetText(edtInput, std::wstring(100000, L'x'));
    POLL_EQ(std::wstring(L"VelmoraLongEdit"), ClassOf(C(edtInput)));
    POLL_EQ(std::size_t(100000), TextOf(C(edtOutput)).size());
}

// Undo reaches across a change of kind, as far as the system's edit undoes (its last edit):
// the long edit that takes a paste over undoes the paste and then that edit, and the stock
// edit that takes a short field back undoes the last step made in the long edit.
TEST_F(Win32Window, UndoReachesAcrossTheChangeOfKind) {
    HWND stock = C(edtExtInp);
    Click(stock, 20);
    POLL_EQ(stock, App().Focus());
    Key(VK_END);
    Type(L"x");
    POLL_EQ(std::wstring(L"inx"), TextOf(stock));
    SetClipboard(std::wstring(600, L'9'));
    Key('V', VK_CONTROL);
    POLL_EQ(std::wstring(L"VelmoraLongEdit"), ClassOf(C(edtExtInp)));
    HWND edit = C(edtExtInp);
    EXPECT_EQ(TextOf(edit), L"inx" + std::wstring(600, L'9'));
    Key('Z', VK_CONTROL);
    POLL_EQ(std::wstring(L"inx"), TextOf(edit));
    Key('Z', VK_CONTROL);
    POLL_EQ(std::wstring(L"in"), TextOf(edit)); // the system edit's own last edit

    Key('A', VK_CONTROL);
    Type(L"short");
    Key(VK_HOME);
    Type(L"y");
    POLL_EQ(std::wstring(L"yshort"), TextOf(edit));
    Key(VK_TAB);
    POLL_EQ(stock, C(edtExtInp));
    EXPECT_EQ(TextOf(stock), L"yshort");
    Click(stock, 20);
    POLL_EQ(stock, App().Focus());
    Key('Z', VK_CONTROL);
    POLL_EQ(std::wstring(L"short"), TextOf(stock));
}

// A pasted line break or tab is a blank, in the stock and in the long edit, so a pasted
// column of indices is a list; typing past the stock edit's length carries the field over.
TEST_F(Win32Window, APastedColumnIsAListAndTypingCarriesAFieldOver) {
    HWND stock = C(edtTmpOut);
    Click(stock, 20);
    POLL_EQ(stock, App().Focus());
    SetClipboard(L"1\r\n2\n3\t4\r\n");
    Key('V', VK_CONTROL);
    POLL_EQ(std::wstring(L"1 2 3 4 "), TextOf(stock));
    App().SetText(edtTmpOut, std::wstring(kLongFieldFrom - 1, L'a'));
    Key(VK_END);
    Type(L"b");
    POLL_EQ(kLongFieldFrom, TextOf(C(edtTmpOut)).size());
    EXPECT_EQ(C(edtTmpOut), stock);
    Type(L"c");
    POLL_EQ(std::wstring(L"VelmoraLongEdit"), ClassOf(C(edtTmpOut)));
    EXPECT_EQ(TextOf(C(edtTmpOut)), std::wstring(kLongFieldFrom - 1, L'a') + L"bc");
    EXPECT_EQ(App().Focus(), C(edtTmpOut));
    Key('V', VK_CONTROL);
    POLL_EQ(std::wstring(L"bc1 2 3 4 "), TextOf(C(edtTmpOut)).substr(kLongFieldFrom - 1));
}

// The long edit is, for assistive technology, the system's edit: an editable text whose
// value is the field's text, read through the system's accessibility API.
TEST_F(Win32Window, TheLongEditIsAnEditForScreenReaders) {
    App().SetText(edtFrom, L"1");
    App().SetText(edtTo, L"1000");
    Click(C(btnMakeSeq));
    POLL_EQ(std::wstring(L"VelmoraLongEdit"), ClassOf(C(edtTestSeq)));
    HWND edit = C(edtTestSeq);
    Click(edit, 30);
    POLL_EQ(edit, App().Focus());
    CoInitialize(nullptr);
    IAccessible *object = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(edit, static_cast<DWORD>(OBJID_CLIENT),
                                         __uuidof(IAccessible), reinterpret_cast<void **>(&object)),
              S_OK);
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT role;
    VariantInit(&role);
    ASSERT_EQ(object->get_accRole(self, &role), S_OK);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_TEXT);
    BSTR value = nullptr;
    ASSERT_EQ(object->get_accValue(self, &value), S_OK);
    ASSERT_TRUE(value);
    const std::wstring text(value, SysStringLen(value));
    SysFreeString(value);
    EXPECT_EQ(text, TextOf(edit));
    EXPECT_EQ(text.substr(0, 14), L"0001,0002,0003");
    VARIANT state;
    VariantInit(&state);
    ASSERT_EQ(object->get_accState(self, &state), S_OK);
    EXPECT_TRUE(state.lVal & STATE_SYSTEM_FOCUSABLE);
    EXPECT_TRUE(state.lVal & STATE_SYSTEM_FOCUSED);
    EXPECT_FALSE(state.lVal & STATE_SYSTEM_READONLY);
    BSTR name = nullptr;
    ASSERT_EQ(object->get_accName(self, &name), S_OK);
    EXPECT_EQ(std::wstring(name, SysStringLen(name)), L"Test Sequence");
    SysFreeString(name);
    object->Release();
    CoUninitialize();
}

fs::path MakeTestFiles(const fs::path &folder) {
    for (int i = 1; i <= 10; ++i) {
        const std::string index = (i < 10 ? "0" : "") + std::to_string(i);
        std::ofstream(folder / ("test.in" + index)) << "input " << index;
        std::ofstream(folder / ("test.ou" + index)) << "output " << index;
    }
    return folder;
}

TEST_F(Win32Window, TheQuestionRunsCreateOnlyForYes) {
    MakeTestFiles(folder);
    // No, Escape and the close box: nothing happens, and the hint stays all the while.
    const std::function<void(HWND)> refusals[] = {
        [](HWND) { Key('N'); },
        [](HWND) { Key(VK_ESCAPE); },
        [](HWND box) { PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); },
    };
    for (const auto &refuse : refusals) {
        Click(C(btnCreate));
        const HWND box = AwaitBox(App().Window());
        ASSERT_TRUE(box);
        EXPECT_NE(DialogText(box).find(L"Do Create?|"), std::wstring::npos);
        // Under the question, a line each, what the Create will make of the folder; the
        // buttons below it.
        const HWND explanation = GetDlgItem(box, 12);
        EXPECT_EQ(TextOf(explanation).rfind(L"Folder: ", 0), 0u) << TextOf(explanation);
        EXPECT_NE(TextOf(explanation)
                      .find(L"\r\n10 tests: Test01 ... Test10.\r\nEach has both "
                            L"files."),
                  std::wstring::npos)
            << TextOf(explanation);
        RECT question{}, under{}, yes{};
        GetWindowRect(GetDlgItem(box, 11), &question);
        GetWindowRect(explanation, &under);
        GetWindowRect(ButtonOf(box, IDYES), &yes);
        EXPECT_LE(question.top, under.top);
        EXPECT_GE(under.bottom - under.top, 3 * 8) << "three lines at least";
        EXPECT_LE(under.bottom, yes.top);
        EXPECT_EQ(TextOf(box), L"velmora");
        EXPECT_TRUE(GetWindowLongW(ButtonOf(box, IDYES), GWL_STYLE) & BS_DEFPUSHBUTTON);
        EXPECT_EQ(App().Memo(), L"Click to create the Test folders.");
        refuse(box);
        ASSERT_TRUE(Poll([&] { return !OwnedDialog(App().Window()); }));
        // Back in its message loop, the window has ended the click's handler.
        ASSERT_TRUE(Settled(App().Window())) << "the window does not answer";
        EXPECT_FALSE(fs::exists(folder / "cr.bat"));
        EXPECT_FALSE(fs::exists(folder / "Test01"));
        POLL_EQ(std::wstring(L"Click to create the Test folders."), App().Memo());
        POLL_EQ(C(btnCreate), App().Focus());
    }
    Click(C(btnCreate));
    ASSERT_TRUE(AwaitBox(App().Window()));
    Key('Y');
    // The whole run goes through wine's cmd.exe; the window answers again when it is over.
    EXPECT_TRUE(Poll(
        [&] {
            return fs::exists(folder / "Test10" / "test.out") && !fs::exists(folder / "cr.bat") &&
                   !fs::exists(folder / "creach.bat");
        },
        90000));
    for (int i = 1; i <= 10; ++i) {
        const std::string index = (i < 10 ? "0" : "") + std::to_string(i);
        EXPECT_EQ(ReadFile(folder / ("Test" + index) / "test.in"), "input " + index);
        EXPECT_EQ(ReadFile(folder / ("Test" + index) / "test.out"), "output " + index);
    }
}

// Fill from Folder, in the Test Sequence's menu (Shift+F10, as a keyboard user opens it):
// the indices of the files that follow Temp Input's form, in natural order, as one edit
// that Undo takes back.
TEST_F(Win32Window, FillFromFolderPutsTheFoldersIndicesIntoTheTestSequence) {
    for (const char *name : {"test.in2", "test.in10", "test.in1", "test.in1a", "test.ou1"})
        std::ofstream(folder / name) << "x";
    const std::wstring before = TextOf(C(edtTestSeq));
    FillByMenu("the stock edit");
    POLL_EQ(std::wstring(L"1,1a,2,10"), TextOf(C(edtTestSeq)));
    Key('Z', VK_CONTROL);
    POLL_EQ(before, TextOf(C(edtTestSeq)));
    // The long edit's menu has it too.
    App().SetText(edtTestSeq, std::wstring(100000, L'9'));
    FillByMenu("the long edit");
    POLL_EQ(std::wstring(L"1,1a,2,10"), TextOf(C(edtTestSeq)));
}

// Copies that would be named alike are refused with a warning before the question: nothing is
// written.
TEST_F(Win32Window, CopiesNamedAlikeAreRefusedBeforeAnythingIsWritten) {
    MakeTestFiles(folder);
    App().SetText(edtExtOut, L"IN");
    Click(C(btnCreate));
    const HWND box = AwaitBox(App().Window());
    ASSERT_TRUE(box);
    EXPECT_NE(DialogText(box).find(L"Both copies of each test would be named test.in:"),
              std::wstring::npos)
        << DialogText(box);
    Key(VK_RETURN);
    ASSERT_TRUE(Poll([&] { return !OwnedDialog(App().Window()); }));
    EXPECT_FALSE(fs::exists(folder / "cr.bat"));
    EXPECT_FALSE(fs::exists(folder / "Test01"));
}

namespace {

// The process that owns the console a run of Velmora's left open: a child of it running the
// same program (wine's conhost.exe is a child too).
DWORD ConsoleOwnerOf(HANDLE program) {
    const DWORD parent = GetProcessId(program);
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    QueryFullProcessImageNameW(program, 0, path, &size);
    const std::wstring name = fs::path(std::wstring(path, size)).filename().wstring();
    DWORD owner = 0;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !owner;
         more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == parent && _wcsicmp(entry.szExeFile, name.c_str()) == 0)
            owner = entry.th32ProcessID;
    CloseHandle(snapshot);
    return owner;
}

// True while the process has a child of that program's name.
bool HasChild(DWORD parent, const wchar_t *name) {
    bool found = false;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found;
         more = Process32NextW(snapshot, &entry))
        found = entry.th32ParentProcessID == parent && _wcsicmp(entry.szExeFile, name) == 0;
    CloseHandle(snapshot);
    return found;
}

// Presses a key in the console of that process, as the user would to close it.
void PressKeyInConsoleOf(DWORD owner) {
    FreeConsole();
    if (!AttachConsole(owner))
        return;
    const HANDLE in =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    INPUT_RECORD key[2] = {};
    for (int i = 0; i < 2; ++i) {
        key[i].EventType = KEY_EVENT;
        key[i].Event.KeyEvent.bKeyDown = i == 0;
        key[i].Event.KeyEvent.wRepeatCount = 1;
        key[i].Event.KeyEvent.wVirtualKeyCode = VK_SPACE;
        key[i].Event.KeyEvent.uChar.UnicodeChar = L' ';
    }
    DWORD written = 0;
    WriteConsoleInputW(in, key, 2, &written);
    CloseHandle(in);
    FreeConsole();
}

std::string Utf8(const std::wstring &text) {
    std::string bytes(text.size() * 3, '\0');
    bytes.resize(static_cast<size_t>(
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(),
                            static_cast<int>(bytes.size()), nullptr, nullptr)));
    return bytes;
}

// The title of the console that process owns, read while attached to it.
std::wstring ConsoleTitleOf(DWORD owner) {
    FreeConsole();
    if (!AttachConsole(owner))
        return {};
    wchar_t title[1024] = {};
    GetConsoleTitleW(title, static_cast<DWORD>(std::size(title)));
    FreeConsole();
    return title;
}

// A key in the console that process owns closes it, as the user closes a console that stays
// after its run: true when it has gone within 10 s.
bool KeyClosesConsoleOf(DWORD owner) {
    const HANDLE console = OpenProcess(SYNCHRONIZE, FALSE, owner);
    PressKeyInConsoleOf(owner);
    const bool closed = console && WaitForSingleObject(console, 10000) == WAIT_OBJECT_0;
    if (console)
        CloseHandle(console);
    return closed;
}

} // namespace

// A run that left a test incomplete keeps its console, owned by a process of its own, while
// the window answers at once; a key closes the console and leaves the window as it was.
TEST_F(Win32Window, ARunThatLeftATestIncompleteKeepsItsConsoleWhileTheWindowAnswers) {
    MakeTestFiles(folder);
    fs::remove(folder / "test.in03");
    Click(C(btnCreate));
    ASSERT_TRUE(AwaitBox(App().Window()));
    Key('Y');
    ASSERT_TRUE(Poll(
        [&] {
            return fs::exists(folder / "Test10" / "test.out") && !fs::exists(folder / "cr.bat") &&
                   !fs::exists(folder / "creach.bat");
        },
        90000));
    DWORD owner = 0;
    ASSERT_TRUE(Poll([&] { return (owner = ConsoleOwnerOf(App().Process())) != 0; }));
    // The window answers while the console stays: the question opens again.
    Click(C(btnCreate));
    ASSERT_TRUE(AwaitBox(App().Window()));
    Key(VK_ESCAPE);
    ASSERT_TRUE(Poll([&] { return !OwnedDialog(App().Window()); }));
    const HANDLE console = OpenProcess(SYNCHRONIZE, FALSE, owner);
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(WaitForSingleObject(console, 1000), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the console of an incomplete run closed by itself";
    PressKeyInConsoleOf(owner);
    EXPECT_EQ(WaitForSingleObject(console, 10000), static_cast<DWORD>(WAIT_OBJECT_0))
        << "a key did not close the console";
    CloseHandle(console);
    EXPECT_TRUE(App().Running());
    POLL_EQ(std::wstring(L"Click to create the Test folders."), App().Memo());
}

// A window of this suite over the memo, filled black, for as long as it lives.
class Cover {
public:
    explicit Cover(HWND over) {
        RECT rect;
        GetWindowRect(over, &rect);
        WNDCLASSW type{};
        type.lpfnWndProc = DefWindowProcW;
        type.hInstance = GetModuleHandleW(nullptr);
        type.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        type.lpszClassName = L"VelmoraSuiteCover";
        RegisterClassW(&type);
        m_window =
            CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, type.lpszClassName,
                            L"", WS_POPUP | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                            rect.bottom - rect.top, nullptr, nullptr, type.hInstance, nullptr);
        ServeFor(500);
    }
    ~Cover() {
        DestroyWindow(m_window);
        ServeFor(200);
    }

private:
    HWND m_window;
};

// The run holds the window's thread, yet what another window uncovers of it is painted again
// at once: the hint memo, covered and uncovered during a run, is yellow again before the run is
// over. The run (9,999 tests whose files are missing) lasts minutes under wine, so that it still
// runs when the test looks, however busy the machine (one of 2,000 once ended first); the test
// does not wait for its end: the run ends with the program, which the fixture closes.
TEST_F(Win32Window, WhatARunUncoversOfTheWindowIsPaintedAgain) {
    App().SetText(edtTo, L"9999");
    Click(C(btnMakeSeq));
    POLL_EQ(size_t{9999 * 5 - 1}, TextOf(C(edtTestSeq)).size()); // 0001,... the files missing
    const int yellow = PixelsOf(C(memHint), RGB(255, 255, 0));
    Click(C(btnCreate));
    ASSERT_TRUE(AwaitBox(App().Window()));
    Key('Y');
    ASSERT_TRUE(Poll([&] { return fs::exists(folder / "Test0010"); }, 30000));
    { Cover cover(C(memHint)); }
    int shown = 0;
    const bool painted = Poll(
        [&] { return (shown = PixelsOf(C(memHint), RGB(255, 255, 0))) > yellow * 9 / 10; }, 3000);
    const bool during = fs::exists(folder / "creach.bat") && !fs::exists(folder / "Test9999");
    EXPECT_TRUE(painted) << "after a window covered it during the run, the memo shows " << shown
                         << " yellow pixels of " << yellow;
    EXPECT_TRUE(during) << "the run was over before the memo was looked at: nothing shown";
}

TEST_F(Win32Window, AScriptThatCannotBeWrittenShowsTheErrorBox) {
    fs::create_directory(folder / "cr.bat"); // a folder where the script should go
    for (bool cancel : {false, true}) {
        HWND box = CreateUntilTheErrorBox();
        ASSERT_TRUE(box);
        EXPECT_NE(DialogText(box).find(L"\n\nPress OK to ignore and risk data corruption.\n"
                                       L"Press Cancel to kill the program."),
                  std::wstring::npos);
        EXPECT_EQ(TextOf(box), L"velmora");
        if (!cancel) {
            Key(VK_RETURN); // OK
            ASSERT_TRUE(Poll([&] { return !OwnedDialog(App().Window()); }));
            EXPECT_TRUE(App().Running());
            EXPECT_TRUE(fs::exists(folder / "creach.bat")); // written before the failure
        } else {
            Key(VK_ESCAPE); // Cancel
            EXPECT_EQ(App().ExitCode(), 0u);
        }
    }
}

// Make with and without zeros, then Create: the sequence passes cmd.exe's 8,191-character line
// (1..2,000 with zeros and without, past the limit either way), and
// every test gets its folder. The split is per line, so a longer list shows nothing more. The
// test files lie in folders of their own: wine reads a whole folder for each name that is not
// there, so one folder of many thousand files takes very long under wine (Windows needs no such
// help).
TEST_F(Win32Window, MakeAndCreatePastTheLineLimitMakesEveryFolder) {
    fs::create_directories(folder / "in");
    fs::create_directories(folder / "out");
    auto index = [](int i, bool zeros) {
        char text[8];
        std::snprintf(text, sizeof text, zeros ? "%04d" : "%d", i);
        return std::string(text);
    };
    for (int i = 1; i <= 2000; ++i)
        for (bool zeros : {true, false}) {
            std::ofstream(folder / "in" / ("test.in" + index(i, zeros))) << "input " << i;
            std::ofstream(folder / "out" / ("test.ou" + index(i, zeros))) << "output " << i;
        }
    App().SetText(edtTmpInp, L"in\\test.in#");
    App().SetText(edtTmpOut, L"out\\test.ou#");
    struct Run {
        const wchar_t *to;
        int count;
        bool zeros;
        size_t length;
    } runs[] = {{L"2000", 2000, true, 2000 * 5 - 1}, {L"2000", 2000, false, 8892}};
    for (const Run &run : runs) {
        SCOPED_TRACE(run.count);
        if (run.zeros != (SendMessageW(C(chkAddZero), BM_GETCHECK, 0, 0) == BST_CHECKED)) {
            Click(C(chkAddZero), 8);
            POLL_EQ(run.zeros, SendMessageW(C(chkAddZero), BM_GETCHECK, 0, 0) == BST_CHECKED);
        }
        App().SetText(edtFrom, L"1");
        App().SetText(edtTo, run.to);
        Click(C(btnMakeSeq));
        POLL_EQ(run.length, TextOf(C(edtTestSeq)).size());
        Click(C(btnCreate));
        ASSERT_TRUE(AwaitBox(App().Window()));
        Key('Y');
        const fs::path last = folder / ("Test" + index(run.count, run.zeros)) / "test.out";
        EXPECT_TRUE(
            Poll([&] { return !fs::exists(folder / "creach.bat") && fs::exists(last); }, 300000));
        // The run is over once the window answers again, after the outcome's check of 2,000
        // tests, which wine's file calls make slow on a loaded machine.
        EXPECT_TRUE(Poll(
            [&] {
                DWORD_PTR ignored;
                return SendMessageTimeoutW(App().Window(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000,
                                           &ignored) != 0 &&
                       !fs::exists(folder / "cr.bat");
            },
            120000));
        // The run's console stays with its outcome, perhaps over the window: a key closes
        // it, as the user would.
        if (const DWORD owner = ConsoleOwnerOf(App().Process())) {
            EXPECT_TRUE(KeyClosesConsoleOf(owner)) << "a key did not close the console";
        }
        int whole = 0;
        for (int i = 1; i <= run.count; ++i) {
            const fs::path test = folder / ("Test" + index(i, run.zeros));
            whole += ReadFile(test / "test.in") == "input " + std::to_string(i) &&
                     ReadFile(test / "test.out") == "output " + std::to_string(i);
        }
        EXPECT_EQ(whole, run.count);
    }
}

// During a long run the window answers the system (it is no hung window, and a message gets its
// answer at once), and a close asks whether to stop the run, with the count so far: Yes stops
// it, the window warns with the count and stays.
TEST_F(Win32Window, ACloseDuringALongRunAsksAndYesStopsIt) {
    // VELMORA_LONG_WINDOW_RUN=N makes the run N tests long, their sources missing (which wine
    // makes slow), and watches it for up to five minutes before the close (bench/README.md);
    // the suite's run is over in seconds.
    const char *longRun = std::getenv("VELMORA_LONG_WINDOW_RUN");
    const int tests = longRun ? std::atoi(longRun) : 1500;
    const std::wstring count = Wide(core::Grouped(static_cast<std::uint64_t>(tests)));
    ASSERT_TRUE(StartLongRun(tests, !longRun));
    // The console's title says how far the run is, of the tests Velmora told it.
    const DWORD owner = ConsoleOwnerOf(App().Process());
    std::wstring title;
    EXPECT_TRUE(Poll([&] {
        title = ConsoleTitleOf(owner);
        return title.find(L"\\cr.bat (running: ") != std::wstring::npos &&
               title.find(L" of " + count) != std::wstring::npos &&
               title.find(L"(running: 0 of") == std::wstring::npos;
    })) << Utf8(title);
    const auto start = std::chrono::steady_clock::now();
    while (longRun && std::chrono::steady_clock::now() - start < std::chrono::minutes(5) &&
           !fs::exists(folder / ("Test" + std::to_string(tests - 100)))) {
        ASSERT_FALSE(IsHungAppWindow(App().Window())) << "a hung window during the run";
        Sleep(5000);
    }
    EXPECT_FALSE(IsHungAppWindow(App().Window()));
    DWORD_PTR ignored;
    EXPECT_NE(SendMessageTimeoutW(App().Window(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored),
              0)
        << "the window does not answer during the run";
    PostMessageW(App().Window(), WM_CLOSE, 0, 0);
    const HWND question = AwaitBox(App().Window());
    ASSERT_TRUE(question) << "a close during the run asked nothing";
    EXPECT_NE(DialogText(question).find(L"Stop the run?|"), std::wstring::npos)
        << DialogText(question);
    // No is the default, as in the run's console: an Enter goes on with the run.
    EXPECT_TRUE(GetWindowLongW(ButtonOf(question, IDNO), GWL_STYLE) & BS_DEFPUSHBUTTON);
    EXPECT_FALSE(GetWindowLongW(ButtonOf(question, IDYES), GWL_STYLE) & BS_DEFPUSHBUTTON);
    EXPECT_NE(TextOf(GetDlgItem(question, 12)).find(L" of " + count + L" tests are done so far."),
              std::wstring::npos)
        << TextOf(GetDlgItem(question, 12));
    Key('Y');
    ASSERT_NO_FATAL_FAILURE(ExpectEarlyEndWarning("a stopped run"));
    EXPECT_TRUE(IsWindow(App().Window()));
    EXPECT_FALSE(fs::exists(folder / ("Test" + std::to_string(tests)) / "test.out"));
    // At the end the title says how the run ended.
    title = ConsoleTitleOf(owner);
    EXPECT_NE(title.find(L"\\cr.bat (stopped"), std::wstring::npos) << Utf8(title);
    EXPECT_TRUE(KeyClosesConsoleOf(owner)) << "a key did not close the console";
}

// Ctrl+C in the run's console during a long run is an early end, seen by the console itself
// (wine's cmd.exe ends with 0 after it): the window warns with the count.
TEST_F(Win32Window, CtrlCInTheConsoleIsAnEarlyEnd) {
    ASSERT_TRUE(StartLongRun(1500));
    const DWORD owner = ConsoleOwnerOf(App().Process());
    ASSERT_NE(owner, 0u);
    // Ctrl+C goes to every process of the console, this one too while it is attached.
    FreeConsole();
    ASSERT_TRUE(AttachConsole(owner));
    SetConsoleCtrlHandler(nullptr, TRUE);
    EXPECT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    // The signal's handlers run in threads of their own: the run's interpreter has taken it
    // once it has ended.
    EXPECT_TRUE(Poll([&] { return !HasChild(owner, L"cmd.exe"); }, 30000))
        << "the run's cmd.exe did not end";
    FreeConsole();
    SetConsoleCtrlHandler(nullptr, FALSE);
    ASSERT_NO_FATAL_FAILURE(ExpectEarlyEndWarning("Ctrl+C"));
    EXPECT_FALSE(fs::exists(folder / "Test1500" / "test.out"));
    EXPECT_TRUE(KeyClosesConsoleOf(owner)) << "a key did not close the console";
}

// Small folders in the forms of public sets of contest test data, one after another in the
// window's folder, through wine's cmd.exe and from the default fields: Fill from Folder finds
// the forms and asks, Yes takes them with the tests (the copies' names stay the user's), Create
// makes every folder with byte-exact copies. A folder of no tests says so and changes nothing.
TEST_F(Win32Window, TheRealSetsFormsFillAndCreate) {
    struct Set {
        const char *name;
        const wchar_t *tmpInp, *tmpOut;
        std::vector<std::pair<std::string, std::string>> files; // input, output, by index
        std::vector<std::string> indices;                       // in natural order
        std::vector<std::string> others = {};                   // files of no test
    } sets[] = {
        {"01 with 01.a",
         L"#",
         L"#.a",
         {{"01", "01.a"}, {"02", "02.a"}, {"10", "10.a"}},
         {"01", "02", "10"},
         {"check.cpp", "problem.xml", "01.o"}},
        {"folders of their own",
         L"input\\input#.txt",
         L"output\\output#.txt",
         {{"input/input00.txt", "output/output00.txt"},
          {"input/input01.txt", "output/output01.txt"}},
         {"00", "01"}},
        {"named stems",
         L"#.in",
         L"#.ans",
         {{"001-n1-lr.in", "001-n1-lr.ans"}, {"002-big.in", "002-big.ans"}},
         {"001-n1-lr", "002-big"}},
        {"gaps",
         L"#.in",
         L"#.out",
         {{"1.in", "1.out"}, {"2.in", "2.out"}, {"10.in", "10.out"}},
         {"1", "2", "10"}},
        {"results", L"#.in", L"#.res", {{"1.in", "1.res"}, {"2.in", "2.res"}}, {"1", "2"}},
        {"data and truth",
         L"#.dat",
         L"#.true",
         {{"1.dat", "1.true"}, {"2.dat", "2.true"}},
         {"1", "2"}},
        {"a named set",
         L"tictactoe.g1.#.in",
         L"tictactoe.g1.#.out",
         {{"tictactoe.g1.01.in", "tictactoe.g1.01.out"},
          {"tictactoe.g1.02.in", "tictactoe.g1.02.out"}},
         {"01", "02"}},
        {"groups",
         L"#.in",
         L"#.ans",
         {{"C1-9.in", "C1-9.ans"}, {"C1-10.in", "C1-10.ans"}, {"C2-1.in", "C2-1.ans"}},
         {"C1-9", "C1-10", "C2-1"}},
        {"samples beside the tests",
         L"#.in",
         L"#.ans",
         {{"1.in", "1.ans"}, {"2.in", "2.ans"}},
         {"1", "2"},
         {"sample1.in", "sample1.out", "sample2.in", "sample2.out"}},
    };
    auto clear = [&] {
        for (const auto &entry : fs::directory_iterator(folder))
            if (entry.path().filename() != L"events.log")
                fs::remove_all(entry.path());
    };
    for (const Set &set : sets) {
        SCOPED_TRACE(set.name);
        clear();
        int content = 0;
        for (const auto &[input, output] : set.files)
            for (const std::string &name : {input, output}) {
                fs::create_directories((folder / name).parent_path());
                std::ofstream(folder / name, std::ios::binary)
                    << ++content << " " << name << "\r\n";
            }
        for (const std::string &name : set.others)
            std::ofstream(folder / name, std::ios::binary) << "no test";
        App().SetText(edtTmpInp, L"test.in#");
        App().SetText(edtTmpOut, L"test.ou#");
        FillByMenu("the stock edit");
        const HWND question = AwaitBox(App().Window());
        ASSERT_TRUE(question);
        EXPECT_NE(DialogText(question).find(L"Use the forms " + std::wstring(set.tmpInp) +
                                            L" and " + set.tmpOut + L"?"),
                  std::wstring::npos)
            << DialogText(question);
        Key('Y');
        std::wstring list;
        for (const std::string &index : set.indices)
            list += (list.empty() ? L"" : L",") + Wide(index);
        POLL_EQ(list, TextOf(C(edtTestSeq)));
        EXPECT_EQ(TextOf(C(edtTmpInp)), set.tmpInp);
        EXPECT_EQ(TextOf(C(edtTmpOut)), set.tmpOut);
        EXPECT_EQ(TextOf(C(edtInput)), L"test");
        if (!set.others.empty()) {
            // The box of what was left out.
            ASSERT_TRUE(Poll([&] {
                const HWND box = OwnedDialog(App().Window());
                return box && box != question &&
                       DialogText(box).find(L"left out") != std::wstring::npos;
            }));
            AwaitKeyboard(OwnedDialog(App().Window()));
            Key(VK_RETURN);
        }
        ASSERT_TRUE(Poll([&] { return !OwnedDialog(App().Window()); }));
        Click(C(btnCreate));
        ASSERT_TRUE(AwaitBox(App().Window()));
        Key('Y');
        const fs::path last = folder / ("Test" + set.indices.back()) / "test.out";
        ASSERT_TRUE(
            Poll([&] { return fs::exists(last) && !fs::exists(folder / "cr.bat"); }, 60000));
        ASSERT_TRUE(Settled(App().Window()));
        for (size_t i = 0; i < set.files.size(); ++i) {
            const fs::path test = folder / ("Test" + set.indices[i]);
            EXPECT_EQ(ReadFile(test / "test.in"), ReadFile(folder / set.files[i].first));
            EXPECT_EQ(ReadFile(test / "test.out"), ReadFile(folder / set.files[i].second));
        }
        if (const DWORD owner = ConsoleOwnerOf(App().Process())) {
            EXPECT_TRUE(KeyClosesConsoleOf(owner)) << "a key did not close the console";
        }
    }
    // A folder of no tests: the box says so, and nothing changes.
    clear();
    std::ofstream(folder / "README") << "no test";
    App().SetText(edtTmpInp, L"test.in#");
    App().SetText(edtTestSeq, L"01,02");
    FillByMenu("the stock edit");
    const HWND box = AwaitBox(App().Window());
    ASSERT_TRUE(box);
    EXPECT_NE(DialogText(box).find(L"No file in the folder follows the Temp Input form test.in#."),
              std::wstring::npos)
        << DialogText(box);
    Key(VK_RETURN);
    ASSERT_TRUE(Poll([&] { return !OwnedDialog(App().Window()); }));
    EXPECT_EQ(TextOf(C(edtTestSeq)), L"01,02");
    EXPECT_EQ(TextOf(C(edtTmpInp)), L"test.in#");
}

// A folder of hostile names Windows allows, through the window and wine's cmd.exe: Fill takes
// only the real tests and says what it left out, the Create makes exactly their folders, and
// the user's files stay as they were; typed into the list, the command is refused unwritten.
TEST_F(Win32Window, AHostileFolderFillsOnlyItsTestsAndCreatesThem) {
    const std::map<std::string, std::string> files = testing_support::HostileFolder(false);
    for (const auto &[name, content] : files)
        std::ofstream(folder / name, std::ios::binary) << content;
    FillByMenu("the stock edit");
    POLL_EQ(std::wstring(L"01,02"), TextOf(C(edtTestSeq)));
    const HWND note = AwaitBox(App().Window());
    ASSERT_TRUE(note);
    EXPECT_NE(DialogText(note).find(L"5 files were left out: their names hold characters the run "
                                    L"reads as commands or separators: test.in0) do copy nul "
                                    L"test.ou01 & rem (, test.in03,04, test.in05 06, "
                                    L"test.in8%PATH%, test.in9^x."),
              std::wstring::npos)
        << DialogText(note);
    Key(VK_RETURN);
    ASSERT_TRUE(Poll([&] { return !OwnedDialog(App().Window()); }));
    Click(C(btnCreate));
    ASSERT_TRUE(AwaitBox(App().Window()));
    Key('Y');
    ASSERT_TRUE(Poll(
        [&] {
            return fs::exists(folder / "Test02" / "test.out") && !fs::exists(folder / "cr.bat");
        },
        60000));
    ASSERT_TRUE(Settled(App().Window()));
    std::set<std::wstring> made;
    for (const auto &entry : fs::directory_iterator(folder))
        if (entry.is_directory())
            made.insert(entry.path().filename().wstring());
    EXPECT_EQ(made, (std::set<std::wstring>{L"Test01", L"Test02"}));
    EXPECT_EQ(ReadFile(folder / "Test01" / "test.out"), files.at("test.ou01"));
    for (const auto &[name, content] : files)
        EXPECT_EQ(ReadFile(folder / name), content) << name;
    if (const DWORD owner = ConsoleOwnerOf(App().Process())) {
        EXPECT_TRUE(KeyClosesConsoleOf(owner)) << "a key did not close the console";
    }
    App().SetText(edtTestSeq, L"0) do copy nul test.ou01 & rem (,01");
    Click(C(btnCreate));
    const HWND refusal = AwaitBox(App().Window());
    ASSERT_TRUE(refusal);
    EXPECT_NE(DialogText(refusal).find(L"The Test Sequence field holds \")\" in 0)"),
              std::wstring::npos)
        << DialogText(refusal);
    Key(VK_RETURN);
    ASSERT_TRUE(Poll([&] { return !OwnedDialog(App().Window()); }));
    EXPECT_FALSE(fs::exists(folder / "cr.bat"));
    EXPECT_EQ(ReadFile(folder / "test.ou01"), files.at("test.ou01"));
}

// A read-only cr.bat is refused with the error box, for an administrator too, and kept.
TEST_F(Win32Window, AReadOnlyScriptGetsTheErrorBoxAndIsKept) {
    std::ofstream(folder / "cr.bat") << "kept";
    SetFileAttributesW((folder / "cr.bat").c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(CreateUntilTheErrorBox());
    Key(VK_RETURN);
    ASSERT_TRUE(Poll([&] { return !OwnedDialog(App().Window()); }));
    EXPECT_EQ(ReadFile(folder / "cr.bat"), "kept");
    EXPECT_FALSE(fs::exists(folder / "Test01"));
    SetFileAttributesW((folder / "cr.bat").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The ink in a rectangle of the screen: the columns, counted from its left edge, of the first
// and last pixels that are far from the background (its bottom right pixel's colour).
std::pair<int, int> InkColumns(const RECT &rect) {
    HDC screen = GetDC(nullptr);
    const COLORREF background = GetPixel(screen, rect.right - 1, rect.bottom - 1);
    int first = -1, last = -1;
    for (int x = rect.left; x < rect.right; ++x)
        for (int y = rect.top + 1; y < rect.bottom - 1; ++y) {
            const COLORREF c = GetPixel(screen, x, y);
            const int distance = std::abs(GetRValue(c) - GetRValue(background)) +
                                 std::abs(GetGValue(c) - GetGValue(background)) +
                                 std::abs(GetBValue(c) - GetBValue(background));
            if (distance > 200) {
                if (first < 0)
                    first = x - rect.left;
                last = x - rect.left;
                break;
            }
        }
    ReleaseDC(nullptr, screen);
    return {first, last};
}

// The ink of a control's caption where it is drawn: in the control's box, and for a caption
// flush right also left of it, up to the window's left edge, where a wider one goes on.
std::pair<int, int> CaptionInk(HWND control, const ControlSpec &spec) {
    RECT rect;
    GetWindowRect(control, &rect);
    if (spec.alignRight) {
        POINT origin{0, 0};
        ClientToScreen(GetParent(control), &origin);
        rect.left = origin.x;
    }
    return InkColumns(rect);
}

// At 100, 125, 150 and 200 % the window is laid out for the DPI: the client is the table's size
// scaled as the system rounds (MulDiv), every caption is drawn whole inside its control, no two
// controls overlap, and the frame lies on the 1280 x 1024 screen (at 200 % moved left to fit).
TEST(Win32Scaling, TheWindowIsLaidOutForEachDpi) {
    const fs::path base = fs::temp_directory_path() / L"velmora-window" / L"scaling";
    HKEY desktop = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                              KEY_SET_VALUE, nullptr, &desktop, nullptr),
              ERROR_SUCCESS);
    auto setDpi = [&](DWORD dpi) {
        RegSetValueExW(desktop, L"LogPixels", 0, REG_DWORD, reinterpret_cast<BYTE *>(&dpi),
                       sizeof dpi);
    };
    for (const int dpi : {96, 120, 144, 192}) {
        SCOPED_TRACE("DPI " + std::to_string(dpi));
        setDpi(static_cast<DWORD>(dpi));
        Velmora app(base / std::to_wstring(dpi));
        ASSERT_TRUE(app.Started());
        // The captions are read from the screen: the pointer goes to a corner, away from
        // them, and the window finishes its painting first.
        SetCursorPos(0, 0);
        RedrawWindow(app.Window(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ASSERT_TRUE(Poll([&] {
            for (const ControlSpec &spec : Controls())
                if ((spec.kind == Kind::Label || spec.kind == Kind::CheckBox) &&
                    CaptionInk(app[spec.id], spec).first < 0)
                    return false;
            return true;
        })) << "the captions were never painted";
        RECT client;
        GetClientRect(app.Window(), &client);
        EXPECT_EQ(client.right, MulDiv(kClientWidth, dpi, 96));
        EXPECT_EQ(client.bottom, MulDiv(kClientHeight, dpi, 96));
        RECT frame;
        GetWindowRect(app.Window(), &frame);
        const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        EXPECT_GE(frame.left, 0);
        EXPECT_GE(frame.top, 0);
        EXPECT_LE(frame.right, width);
        EXPECT_LE(frame.bottom, height);
        // At the table's 333,222, or moved as little as needed: flush with the edge of the
        // work area it would cross.
        RECT work{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        if (333 + (frame.right - frame.left) <= work.right)
            EXPECT_EQ(frame.left, 333);
        else
            EXPECT_EQ(frame.right, work.right);
        if (222 + (frame.bottom - frame.top) <= work.bottom)
            EXPECT_EQ(frame.top, 222);
        else
            EXPECT_EQ(frame.bottom, work.bottom);
        std::vector<std::pair<RECT, const char *>> placed;
        for (const ControlSpec &spec : Controls()) {
            SCOPED_TRACE(spec.name);
            RECT rect;
            GetWindowRect(app[spec.id], &rect);
            MapWindowPoints(nullptr, app.Window(), reinterpret_cast<POINT *>(&rect), 2);
            EXPECT_EQ(rect.top, MulDiv(spec.top, dpi, 96));
            EXPECT_EQ(rect.bottom, MulDiv(spec.top + spec.height, dpi, 96));
            for (const auto &[other, name] : placed) {
                RECT overlap;
                EXPECT_FALSE(IntersectRect(&overlap, &rect, &other)) << "overlaps " << name;
            }
            placed.emplace_back(rect, spec.name);
            if (spec.id == edtFrom || spec.id == edtTo) {
                // Four digits show whole in From and To, in the edit's own font. (Wine's edit
                // chose smaller margins than Windows's even before the window set them: under
                // wine this held without the window's own margins too.)
                SendMessageW(app[spec.id], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"3000"));
                RECT text{};
                SendMessageW(app[spec.id], EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
                HDC dc = GetDC(app[spec.id]);
                const HGDIOBJ previous = SelectObject(
                    dc, reinterpret_cast<HGDIOBJ>(SendMessageW(app[spec.id], WM_GETFONT, 0, 0)));
                SIZE digits{};
                GetTextExtentPoint32W(dc, L"3000", 4, &digits);
                SelectObject(dc, previous);
                ReleaseDC(app[spec.id], dc);
                EXPECT_GE(text.right - text.left, digits.cx) << "four digits do not fit";
            }
            if (spec.kind != Kind::Label && spec.kind != Kind::CheckBox)
                continue;
            // A caption cut off leaves ink in the outermost column where it is drawn: the left
            // one for a caption flush right (drawn on by the window when wider than its
            // label), the right one for the others.
            const auto [first, last] = CaptionInk(app[spec.id], spec);
            EXPECT_GE(first, 0) << "no caption drawn";
            if (spec.alignRight)
                EXPECT_GT(first, 0) << "the caption is cut at the left";
            else
                EXPECT_LT(last, rect.right - rect.left - 1) << "the caption is cut at the right";
            // Its box is the table's, scaled edge by edge.
            EXPECT_EQ(rect.left, MulDiv(spec.left, dpi, 96));
            EXPECT_EQ(rect.right, MulDiv(spec.left + spec.width, dpi, 96));
        }
    }
    setDpi(96);
    RegCloseKey(desktop);
    std::error_code ignored;
    fs::remove_all(base, ignored);
}

TEST_F(Win32Window, ExitAndClosingEndWithCodeZero) {
    Click(C(btnExit));
    EXPECT_EQ(App().ExitCode(), 0u);
    Velmora second(folder / "second");
    ASSERT_TRUE(second.Started());
    PostMessageW(second.Window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(second.ExitCode(), 0u);
}

} // namespace
