// The Test Sequence field on Qt's offscreen platform: Make until painted, a keystroke at the
// end, End, select all and copy, for 10^6 and 10^7 items, each against the same field holding
// the default text in the same run, and the field's memory per character.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QtTest>

#include "app/running_system.h"
#include "core/sequence.h"
#include "platform/system.h"
#include "tests/support/recording_platform.h"
#include "ui/Velmora_Unit.h"
#include "ui/qt/long_line_edit.h"
#include "ui/qt/main_window.h"

using ui::qt::LongLineEdit;

namespace {

// Seconds on a steady clock, which changes to the system time do not move, so two readings can be
// subtracted.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The best of a few runs, in milliseconds.
double Best(int runs, const std::function<void()> &work) {
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        const double start = Now();
        work();
        best = std::min(best, Now() - start);
    }
    return best * 1000;
}

// The second number in statm is the resident size in pages, hence the multiplication; the result
// is 0 if it cannot be read.
long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// A field's shown edit, stock or long: both answer the same keys.
QWidget *FieldOf(ui::qt::MainWindow &window, const char *name) {
    return window.findChild<QWidget *>(name);
}

// A shown main window driven by synthetic keys. It needs a living QApplication, and Enter must
// choose the field before Key is called, because Key types into whichever widget has the focus.
struct Window {
    Window() : window(std::make_unique<testing_support::RecordingPlatform>()) {
        window.show();
        window.activateWindow();
        // Qt gives the keyboard focus to a widget of the active window, so activation comes before
        // any Enter or Key.
        if (!QTest::qWaitForWindowActive(&window))
            std::fputs("the window never became active\n", stderr);
        QApplication::processEvents();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget *edit = QApplication::focusWidget();
        QTest::keyClick(edit, key, modifiers);
        // repaint paints before it returns, where update would only queue the work, so a timed Key
        // includes its painting.
        edit->repaint(); // until painted
    }
    void Enter(const char *name) {
        FieldOf(window, name)->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    ui::qt::MainWindow window{app::RunningSystem()};
};

// All in milliseconds; key and jump are for one typed or erased character, not for a whole timed
// run.
struct Figures {
    double key, jump, selectAll, copy;
};

// At the end of the field's text: a keystroke, the first keystroke after Home, select all and
// copy, each until painted.
Figures Interact(Window &w, int runs) {
    Figures f;
    w.Key(Qt::Key_End);
    // The backspace takes the 0 out again, so each run meets a text of the same length; two keys a
    // run, hence the half.
    f.key = Best(runs,
                 [&] {
                     w.Key(Qt::Key_0);
                     w.Key(Qt::Key_Backspace);
                 }) /
            2;
    // A run types two characters, one at each end of the text, each after a caret move. Half of it
    // is one character together with one move.
    f.jump = Best(runs,
                  [&] {
                      w.Key(Qt::Key_Home);
                      w.Key(Qt::Key_0);
                      w.Key(Qt::Key_End);
                      w.Key(Qt::Key_0);
                  }) /
             2;
    w.Key(Qt::Key_Backspace);
    w.Key(Qt::Key_Home);
    w.Key(Qt::Key_Delete);
    f.selectAll = Best(runs, [&] { w.Key(Qt::Key_A, Qt::ControlModifier); });
    // This copies the selection that the select all above leaves, so the two must stay in this
    // order.
    f.copy = Best(runs, [&] { w.Key(Qt::Key_C, Qt::ControlModifier); });
    return f;
}

// Each name is looked up both among ui::Controls() and as a Qt object name, so it has to match in
// both.
const char *const kFields[] = {"edtTestSeq", "edtFrom",   "edtTo",     "edtTmpInp",
                               "edtInput",   "edtExtInp", "edtTmpOut", "edtExtOut"};

// Sets the text by control id through the window's seam; a name that no control has changes
// nothing.
void SetField(Window &w, const char *name, const std::string &text) {
    for (const ui::ControlSpec &spec : ui::Controls())
        if (std::string(spec.name) == name)
            w.window.Seam().SetText(spec.id, text);
}

// Every field: its keystrokes on its default text against the same at 10^6 and 10^7 items,
// and a paste of 7 MB into the default text, until painted.
void EveryField() {
    std::printf("\nevery field (ratios against the same field with its default text; goal at "
                "most 2):\n");
    // Numbers are padded to the width of the last: 10^6 items of 7 digits and 999,999 commas make
    // 7,999,999 characters, and 10^7 items make 89,999,999.
    const std::string millions[] = {*core::MakeSequence("1", "1000000", true),
                                    *core::MakeSequence("1", "10000000", true)};
    std::string paste;
    // Each piece is 8 characters, so the loop stops at exactly 7,340,032, after 917,504 pieces.
    while (paste.size() < 7u * 1024 * 1024)
        paste += "1234567,";
    for (const char *name : kFields) {
        // A new window for each field, so the long texts left in one do not weigh on the next
        // one's base figures.
        Window w;
        w.Enter(name);
        const Figures base = Interact(w, 10);
        std::printf("  %-10s default: key %.3f ms, first key after Home %.3f ms\n", name, base.key,
                    base.jump);
        // These two get the list without its commas, so the sizes printed for them are 7,000,000
        // and 80,000,000.
        const bool digits = std::string(name) == "edtFrom" || std::string(name) == "edtTo";
        for (const std::string &text : millions) {
            std::string value = text;
            if (digits)
                value.erase(std::remove(value.begin(), value.end(), ','), value.end());
            SetField(w, name, value);
            // Looked up and focused again, as the edit that bears the name may be another one once
            // the text is long.
            w.Enter(name);
            const Figures f = Interact(w, 3);
            std::printf("    %9zu characters: key %.2fx, first key after Home %.2fx, select all "
                        "%.3f ms, copy %.1f ms\n",
                        value.size(), f.key / base.key, f.jump / base.jump, f.selectAll, f.copy);
        }
        // Replaces the 10^7 items first, so that the paste is timed on a short text.
        SetField(w, name, "1");
        w.Enter(name);
        QApplication::clipboard()->setText(QString::fromStdString(paste));
        // One run only: a second would paste into a field already holding the first 7 MB.
        const double pasted = Best(1, [&] { w.Key(Qt::Key_V, Qt::ControlModifier); });
        std::printf("    a paste of 7 MB: %.0f ms (goal under 1000)\n", pasted);
    }
}

} // namespace

int main(int argc, char **argv) {
    // QApplication picks its platform plugin when it is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Window small;
    small.Enter("edtTestSeq");
    // The base for the ratios below, measured in this same process.
    const Figures base = Interact(small, 20);
    std::printf("default text (29 characters): key %.3f ms, first key after Home %.3f ms, "
                "select all %.3f ms, copy %.3f ms\n",
                base.key, base.jump, base.selectAll, base.copy);
    for (const char *to : {"1000000", "10000000"}) {
        Window w;
        w.Enter("edtTestSeq");
        w.window.findChild<QLineEdit *>("edtFrom")->setText("1");
        w.window.findChild<QLineEdit *>("edtTo")->setText(to);
        // The list made with no field involved, the divisor of the Make ratio. It runs before the
        // memory is first read, so whatever the process keeps from it is not counted as the
        // field's growth.
        const double make =
            Best(3, [&] { (void)core::MakeSequence("1", to, true, platform::PrepareLargeBuffer); });
        const long before = ResidentBytes();
        const double made = Best(3, [&] {
            SetField(w, "edtTestSeq", "01"); // a change each time: the field takes the text
            w.window.Form().btnMakeSeqClick();
            // The edit is found anew in each run, after the click handler has put the list in the
            // field.
            FieldOf(w.window, "edtTestSeq")->repaint();
        });
        auto *edit = w.window.findChild<LongLineEdit *>("edtTestSeq");
        // Size and resident memory are both read before Interact, which types into the field and
        // puts a copy of its text on the clipboard.
        const std::size_t size = edit->Model().Size();
        const long after = ResidentBytes();
        const Figures f = Interact(w, 5);
        // Spare room in the buffer for each character held: a capacity of 100,000,000 for
        // 89,999,999 characters gives about 0.111.
        const double perCharacter =
            (static_cast<double>(edit->Model().Buffer().Capacity()) - static_cast<double>(size)) /
            static_cast<double>(size);
        std::printf("\n1..%s (%zu characters):\n", to, size);
        std::printf("  Make until painted %.1f ms, MakeSequence alone %.1f ms: ratio %.2f "
                    "(goal at most 2)\n",
                    made, make, made / make);
        std::printf("  key at the end %.3f ms: %.2fx the default text (goal at most 2)\n", f.key,
                    f.key / base.key);
        std::printf("  first key after Home %.3f ms (%.2fx), select all %.3f ms (%.2fx), copy "
                    "%.1f ms\n",
                    f.jump, f.jump / base.jump, f.selectAll, f.selectAll / base.selectAll, f.copy);
        std::printf("  memory beyond the text: %.3f bytes a character in the field's buffer "
                    "(goal at most 3); the process grew %.2f bytes a character\n",
                    perCharacter, static_cast<double>(after - before) / static_cast<double>(size));
    }
    EveryField();
    return 0;
}
