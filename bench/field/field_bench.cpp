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
#include <QLineEdit>
#include <QtTest>

#include "core/sequence.h"
#include "platform/platform.h"
#include "tests/support/recording_platform.h"
#include "ui/Velmora_Unit.h"
#include "ui/qt/long_line_edit.h"
#include "ui/qt/main_window.h"

using ui::qt::LongLineEdit;

namespace {

// Steady clock readings in seconds, unaffected by changes to the system time; use them in pairs,
// as a difference.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The best of a few runs, in milliseconds.
double Best(int runs, const std::function<void()> &work) {
    // Higher than any real run can take, so the first run sets the best. It needs at least one run
    // to give a real figure.
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        const double start = Now();
        work();
        best = std::min(best, Now() - start);
    }
    return best * 1000;
}

// Resident memory in bytes: the second field of Linux's statm counts pages, so it is scaled by the
// page size. An unreadable file gives 0.
long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Shows and activates the main window, then gives the focus to the one edit that Key types into.
// The edit is found once, here, and used unchecked afterwards, so it must exist as a LongLineEdit.
struct Window {
    Window() : window(std::make_unique<testing_support::RecordingPlatform>()) {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            std::fputs("the window never became active\n", stderr);
        edit = window.findChild<LongLineEdit *>("edtTestSeq");
        edit->setFocus();
        QApplication::processEvents();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(edit, key, modifiers);
        edit->repaint(); // until painted
    }
    ui::qt::MainWindow window;
    // A child of window, which owns it; it must not be deleted here.
    LongLineEdit *edit;
};

// All in milliseconds; key and end are means over a pair of keys.
struct Figures {
    double key, end, selectAll, copy;
};

Figures Interact(Window &w, int runs) {
    Figures f;
    w.Key(Qt::Key_End);
    // The Backspace undoes the 0, so each run starts from the same text with the caret at its end,
    // where the End above put it.
    f.key = Best(runs,
                 [&] {
                     w.Key(Qt::Key_0);
                     w.Key(Qt::Key_Backspace);
                 }) /
            2;
    // Home is there to give End a distance to cover. Both are timed and halved: 0.8 ms for the
    // pair is reported as 0.4.
    f.end = Best(runs,
                 [&] {
                     w.Key(Qt::Key_Home);
                     w.Key(Qt::Key_End);
                 }) /
            2;
    f.selectAll = Best(runs, [&] { w.Key(Qt::Key_A, Qt::ControlModifier); });
    // Depends on the selection made by the line above; with nothing selected there would be no
    // text to copy.
    f.copy = Best(runs, [&] { w.Key(Qt::Key_C, Qt::ControlModifier); });
    return f;
}

} // namespace

int main(int argc, char **argv) {
    // Read when the QApplication is constructed, so setting it later would have no effect.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Window small;
    const Figures base = Interact(small, 20);
    std::printf("default text (29 characters): key %.3f ms, End %.3f ms, select all %.3f ms, "
                "copy %.3f ms\n",
                base.key, base.end, base.selectAll, base.copy);
    for (const char *to : {"1000000", "10000000"}) {
        Window w;
        w.window.findChild<QLineEdit *>("edtFrom")->setText("1");
        w.window.findChild<QLineEdit *>("edtTo")->setText(to);
        // The sequence without the field, as the yardstick for made: 30 ms against 20 ms alone
        // prints a ratio of 1.50.
        const double make = Best(3, [&] { (void)core::MakeSequence("1", to, true); });
        // Follows the bare MakeSequence runs, so what they leave resident counts as already there.
        const long before = ResidentBytes();
        const double made = Best(3, [&] {
            w.edit->SetUtf8("01"); // a change each time, so the field really takes the text
            w.window.Form().btnMakeSeqClick();
            w.edit->repaint();
        });
        const std::size_t size = w.edit->Model().Size();
        // Taken ahead of Interact, to keep the clipboard's copies out of the growth.
        const long after = ResidentBytes();
        const Figures f = Interact(w, 5);
        // The buffer's spare room per character, 0 when it is exactly full. Casting before
        // subtracting keeps the arithmetic out of unsigned numbers.
        const double perCharacter =
            (static_cast<double>(w.edit->Model().Buffer().Capacity()) - static_cast<double>(size)) /
            static_cast<double>(size);
        std::printf("\n1..%s (%zu characters):\n", to, size);
        std::printf("  Make until painted %.1f ms, MakeSequence alone %.1f ms: ratio %.2f "
                    "(goal at most 2)\n",
                    made, make, made / make);
        std::printf("  key at the end %.3f ms: %.2fx the default text (goal at most 2)\n", f.key,
                    f.key / base.key);
        std::printf("  End %.3f ms (%.2fx), select all %.3f ms (%.2fx), copy %.1f ms\n", f.end,
                    f.end / base.end, f.selectAll, f.selectAll / base.selectAll, f.copy);
        std::printf("  memory beyond the text: %.3f bytes a character in the field's buffer "
                    "(goal at most 3); the process grew %.2f bytes a character\n",
                    perCharacter, static_cast<double>(after - before) / static_cast<double>(size));
    }
    return 0;
}
