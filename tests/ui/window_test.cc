// The real main window on Qt's offscreen platform, driven as a user drives it.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <thread>
#include <tuple>

#include "core/scripts.h"
#include "core/text.h"
#include "platform/system.h"
#include "tests/support/hostile_folder.h"
#include "tests/support/process.h"
#include "tests/support/recording_platform.h"
#include "tests/ui/box_answers.h"
#include "ui/Velmora_Unit.h"
#include "ui/field/field_kind.h"
#include "ui/qt/long_line_edit.h"
#include "ui/qt/main_window.h"
#include "ui/qt/message_box.h"
#include "ui/qt/stock_line_edit.h"

using testing_support::RecordingPlatform;
using ui::qt::LongLineEdit;
using ui::qt::MainWindow;

// The window under test runs on a recording platform, on a machine of this much memory: the
// long field then takes up to 1 GiB of text.
constexpr std::uint64_t kTestMachineMemory = std::uint64_t{8} << 30;

namespace {

// Splitting an empty text would give a list with one empty line. The separate case makes an empty
// memo an empty list, which the tests compare with QStringList().
QStringList MemoLines(QWidget &window) {
    const QString text = window.findChild<QPlainTextEdit *>("memHint")->toPlainText();
    return text.isEmpty() ? QStringList() : text.split('\n');
}

// Finds a control by object name and type. qFatal ends the program when there is none, so callers
// use the result without a check. With the default type it gives whichever edit answers to the
// name, which is how the tests see a field change from the stock edit to the long one and back.
template <typename T = QWidget> T *Child(QWidget &window, const char *name) {
    T *child = window.findChild<T *>(name);
    if (!child)
        qFatal("no control %s", name);
    return child;
}

// The nine edits of the window. edtOutput is disabled, so tests that type or paste have to leave
// it out, while those that set text through the seam take it along.
const char *const kEdits[] = {"edtTestSeq", "edtFrom",   "edtTo",     "edtTmpInp", "edtInput",
                              "edtExtInp",  "edtTmpOut", "edtExtOut", "edtOutput"};

// A field's text, whichever edit shows it.
QString FieldText(QWidget &window, const char *name) {
    // Looked up anew at each call, since the field may have changed its edit between two calls;
    // the two classes have no common text() to call, hence the two casts.
    QWidget *control = Child(window, name);
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    if (auto *edit = qobject_cast<LongLineEdit *>(control))
        return edit->text();
    qFatal("%s is no edit", name);
}

// Sets a field's text as the program does, through the window's seam.
// Chooses Fill from Folder in the edit's context menu, as the user does; fails when the menu
// does not offer it.
void ChooseFillFromFolder(QWidget *edit) {
    // Set by the timer's function, which runs later than this line; the retried check at the end
    // keeps this variable alive until then.
    bool offered = false;
    // The timer is armed before the menu is asked for, so this works whether the menu holds the
    // sender until it closes or returns at once. In the second case the timer fires during the
    // wait at the end.
    QTimer::singleShot(50, [&offered] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction *action : menu->actions())
            if (action->text() == "Fill from &Folder") {
                // Noted before the action is triggered, because the action may open a message box
                // and come back late.
                offered = true;
                action->trigger();
            }
        // Triggering an action from code does not close the menu, so it is closed by hand; an open
        // popup would keep the input from the window.
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &event);
    QTRY_VERIFY(offered);
}

// Translates the control's name into its id by the control table and hands the text to the seam as
// UTF-8. A name that is not in the table changes nothing.
void SetFieldText(MainWindow &window, const char *name, const QString &text) {
    for (const ui::ControlSpec &spec : ui::Controls())
        if (QString(spec.name) == name)
            window.Seam().SetText(spec.id, text.toStdString());
}

// The order in which Tab visits the controls, twelve in all. The first one has the focus when the
// window opens, and the disabled edtOutput and memHint are not among them.
const char *const kTabOrder[] = {"edtTestSeq", "edtFrom",   "edtTo",     "chkAddZero",
                                 "btnMakeSeq", "edtTmpInp", "edtInput",  "edtExtInp",
                                 "edtTmpOut",  "edtExtOut", "btnCreate", "btnExit"};

using Handler = void (TfrmMain::*)();

// Gives the form's exit handler for a control, so a test can run it by itself, without moving the
// focus. An unknown name makes at() throw.
Handler ExitHandler(const QString &name) {
    static const std::map<QString, Handler> handlers = {
        {"edtTestSeq", &TfrmMain::edtTestSeqExit}, {"edtFrom", &TfrmMain::edtFromExit},
        {"edtTo", &TfrmMain::edtToExit},           {"chkAddZero", &TfrmMain::chkAddZeroExit},
        {"btnMakeSeq", &TfrmMain::btnMakeSeqExit}, {"edtTmpInp", &TfrmMain::edtTmpInpExit},
        {"edtInput", &TfrmMain::edtInputExit},     {"edtExtInp", &TfrmMain::edtExtInpExit},
        {"edtTmpOut", &TfrmMain::edtTmpOutExit},   {"edtExtOut", &TfrmMain::edtExtOutExit},
        {"btnCreate", &TfrmMain::btnCreateExit},   {"btnExit", &TfrmMain::btnExitExit},
    };
    return handlers.at(name);
}

} // namespace

// Each test gets its own window on a RecordingPlatform, which notes calls and holds files in
// memory, so that a test can read afterwards what a Create asked of the system. Two tests build
// further windows on the real system platform instead, to check the files on disk.
class WindowTest : public QObject {
    Q_OBJECT

private:
    // Not owned: the window's System owns the platform, so this pointer is good only while
    // m_window lives.
    RecordingPlatform *m_system = nullptr;
    std::unique_ptr<MainWindow> m_window;

    MainWindow &Window() { return *m_window; }

private slots:
    void init() {
        auto system = std::make_unique<RecordingPlatform>();
        // The plain pointer is taken before the ownership moves into the System in the next
        // statement.
        m_system = system.get();
        m_window = std::make_unique<MainWindow>(ui::System(std::move(system), kTestMachineMemory));
        m_window->show();
        m_window->activateWindow();
        // The tests below start from an active window with the Test Sequence already entered;
        // without the activation there would be no focus, no hint and no selection.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    // ---- layout and defaults ----------------------------------------------------------

    // Each control as the control table has it (the table itself is checked window-free).
    void controlDefaults() {
        const std::map<ui::Kind, QString> classes = {{ui::Kind::Label, "QLabel"},
                                                     {ui::Kind::Edit, "ui::qt::StockLineEdit"},
                                                     {ui::Kind::CheckBox, "QCheckBox"},
                                                     {ui::Kind::Button, "QPushButton"},
                                                     {ui::Kind::Memo, "QPlainTextEdit"}};
        // never shown, so no control has been entered yet
        MainWindow fresh(ui::System(std::make_unique<RecordingPlatform>(), kTestMachineMemory));
        // The loop goes by the control table, so a control added there is checked here without a
        // change to this test.
        for (const ui::ControlSpec &spec : ui::Controls()) {
            const QByteArray name = spec.name;
            QWidget *control = fresh.findChild<QWidget *>(spec.name);
            QVERIFY2(control, name);
            // The exact class is compared, not a base class: an edit has to start as the
            // StockLineEdit, not as a plain QLineEdit or as the long edit.
            QCOMPARE(control->metaObject()->className(), classes.at(spec.kind));
            QString shown;
            if (auto *edit = qobject_cast<QLineEdit *>(control))
                shown = edit->text();
            else if (auto *button = qobject_cast<QAbstractButton *>(control))
                shown = button->text();
            else if (auto *label = qobject_cast<QLabel *>(control))
                shown = label->text();
            else if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
                shown = memo->toPlainText();
            QCOMPARE(shown, QString(spec.text));
            // Each control's box, and the one screen readers are told of, is the table's.
            const QRect geometry(spec.left, spec.top, spec.width, spec.height);
            QCOMPARE(control->geometry(), geometry);
            // Taken from the window that is shown, since the rectangle for screen readers is in
            // screen coordinates. The table's box is relative to the window, so it is moved by the
            // window's origin.
            QCOMPARE(QAccessible::queryAccessibleInterface(Child(Window(), spec.name))->rect(),
                     geometry.translated(Window().mapToGlobal(QPoint(0, 0))));
            QVERIFY2(control->isEnabled() == spec.enabled, name);
            // A size of zero in the table means that it asks for none, and the toolkit's size is
            // then accepted.
            if (spec.font.pixels)
                QCOMPARE(control->font().pixelSize(), spec.font.pixels);
            QVERIFY2(control->font().bold() == spec.font.bold, name);
            // In a fixed-pitch font "i" is as wide as "W", in a proportional one it is narrower;
            // this tells what font was really found, not what was asked for.
            const QFontMetrics metrics(control->font());
            QVERIFY2((metrics.horizontalAdvance('i') == metrics.horizontalAdvance('W')) ==
                         spec.font.monospaced,
                     name);
        }
    }

    void buttonsAndMemoLook() {
        for (const char *name : {"btnMakeSeq", "btnCreate", "btnExit"}) {
            auto *button = Child<QPushButton>(Window(), name);
            QVERIFY(button->font().bold() && button->font().italic());
            QCOMPARE(button->palette().color(QPalette::ButtonText), QColor(Qt::red));
            // Both flags have to be off, as either can let a button take the Enter key in place of
            // the control with the focus.
            QVERIFY(!button->isDefault() && !button->autoDefault());
        }
        QVERIFY(Child<QCheckBox>(Window(), "chkAddZero")->isChecked());
        auto *memo = Child<QPlainTextEdit>(Window(), "memHint");
        // The memo is disabled, so the colours that are drawn come from the palette's Disabled
        // group; set in the active group alone they would not be seen.
        QCOMPARE(memo->palette().color(QPalette::Disabled, QPalette::Base), QColor(Qt::yellow));
        QCOMPARE(memo->palette().color(QPalette::Disabled, QPalette::Text), QColor(Qt::red));
        QVERIFY(memo->font().bold());
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        // With no scroll bar a hint has to fit the memo as it is; the Tab walk further down holds
        // each hint to four lines.
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    void windowIsFixedWithoutMaximise() {
        QCOMPARE(Window().windowTitle(), QString("Velmora"));
        // Equal minimum and maximum sizes fix the window, so the resize to 800 by 600 below is cut
        // back to 489 by 364.
        QCOMPARE(Window().minimumSize(), QSize(489, 364));
        QCOMPARE(Window().maximumSize(), QSize(489, 364));
        Window().resize(800, 600);
        QCOMPARE(Window().size(), QSize(489, 364));
        QVERIFY(!(Window().windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(Window().windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(Window().windowFlags() & Qt::WindowCloseButtonHint);
    }

    void tabWalksTheOrderBothWays() {
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("edtTestSeq"));
        for (int i = 1; i < 12; ++i) {
            // The key goes to whatever has the focus at that moment, so each step starts from the
            // real result of the step before, not from the expected one.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QString(kTabOrder[i]));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // past Exit: back to the top
        QCOMPARE(QApplication::focusWidget()->objectName(), QString(kTabOrder[0]));
        // Backwards the first step goes from the top over the edge to Exit, index 11, and the last
        // one ends at index 0 again.
        for (int i = 11; i >= 0; --i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QString(kTabOrder[i]));
        }
    }

    void inputNameIsMirroredAtEveryKey() {
        auto *input = Child<QLineEdit>(Window(), "edtInput");
        auto *output = Child<QLineEdit>(Window(), "edtOutput");
        input->setFocus(Qt::TabFocusReason);
        input->clear();
        QCOMPARE(output->text(), QString());
        QString typed;
        // One character at a time, with the output compared after each, so a mirror that follows
        // only when the field is left would fail at the first "d". The blank in the text counts as
        // any other character.
        for (QChar c : QString("data 1")) {
            QTest::keyClicks(input, QString(c));
            typed += c;
            QCOMPARE(output->text(), typed);
        }
        // A text set by code has to be mirrored as well; a signal that is sent only for the user's
        // editing would miss it.
        input->setText("set by the program");
        QCOMPARE(output->text(), QString("set by the program"));
    }

    // ---- every field at any length ----------------------------------------------------

    void longTextsSurviveInEveryEdit() {
        const QString text(100000, '7'); // digits: the index fields keep nothing else
        for (const char *name : kEdits) {
            // Through the seam, so that edtOutput, where nobody can type, goes through the same
            // change of edit as the others.
            SetFieldText(Window(), name, text);
            QCOMPARE(FieldText(Window(), name).size(), text.size());
            QVERIFY(qobject_cast<LongLineEdit *>(Child(Window(), name)));
            // A short text ends the long edit's turn at once here, since the field is set from
            // outside and does not have the focus of a user typing in it.
            SetFieldText(Window(), name, "12345");
            QCOMPARE(FieldText(Window(), name), QString("12345"));
            QVERIFY(qobject_cast<QLineEdit *>(Child(Window(), name))); // the stock edit again
        }
    }

    // A big paste goes to the long edit, which takes the field's place, caret and focus
    // without the window seeing the field left or entered; undo takes the paste back, and
    // the short field is the stock edit again once left.
    void aBigPasteTurnsAnyFieldIntoTheLongEditAndBack_data() {
        QTest::addColumn<QString>("name");
        // edtOutput is left out because it is disabled and takes no paste.
        for (const char *name : kEdits)
            if (QString(name) != "edtOutput")
                QTest::newRow(name) << name;
    }

    void aBigPasteTurnsAnyFieldIntoTheLongEditAndBack() {
        QFETCH(QString, name);
        const QByteArray id = name.toUtf8();
        // The index fields keep digits only; a paste of digits alone is left as it is.
        const bool digits = name == "edtFrom" || name == "edtTo";
        // Kept for the whole test: at the end the very same object must be back in the field, not
        // a new one.
        auto *stock = Child<QLineEdit>(Window(), id);
        stock->setFocus(Qt::TabFocusReason);
        const QStringList hint = MemoLines(Window());
        const QString before = stock->text();
        // Drops the selection made on entering and puts the caret behind the first character, so
        // the paste has to split the text: "test.in#" becomes "t", the paste, "est.in#". The caret
        // must come over to the long edit too.
        stock->setCursorPosition(1);
        QString big;
        big.reserve(7 * 1024 * 1024);
        // The text is built from whole pieces, so it ends at or just past 7 MiB: 7340032
        // characters from pieces of eight, 7340040 from pieces of nine.
        while (big.size() < 7 * 1024 * 1024)
            big += digits ? "12345678" : "1234567,\n";
        QApplication::clipboard()->setText(big);
        QTest::keyClick(stock, Qt::Key_V, Qt::ControlModifier);
        auto *edit = qobject_cast<LongLineEdit *>(Child(Window(), id));
        QVERIFY(edit);
        QVERIFY(edit->hasFocus());
        QVERIFY(!stock->isVisible());
        QString pasted = big;
        // Each line break turns into one blank, so the length does not change and the caret can be
        // computed from it.
        pasted.replace('\n', ' ');
        const QString expected = before.left(1) + pasted + before.mid(1);
        // Length, start and end are compared in place of the whole text, which keeps a failure's
        // message short for a text of seven million characters.
        QCOMPARE(edit->text().size(), expected.size());
        QCOMPARE(edit->text().left(200), expected.left(200));
        QCOMPARE(edit->text().right(200), expected.right(200));
        QCOMPARE(edit->cursorPosition(), 1 + pasted.size());
        QVERIFY(!edit->hasSelectedText()); // not entered again, so nothing was selected
        // The same hint as before the paste: the exchange of the edits must not run the field's
        // exit and enter handlers.
        QCOMPARE(MemoLines(Window()), hint);
        if (name == "edtInput") // the output name follows, also when long
            QCOMPARE(FieldText(Window(), "edtOutput").size(), expected.size());
        // One undo takes back the whole paste and reaches the text that was typed in the other
        // edit.
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->text(), before);
        QTest::keyClick(edit, Qt::Key_Tab);
        // The field turns back once it is left, possibly a moment after the key, hence the retry.
        // Comparing pointers shows that the first stock edit has returned.
        QTRY_VERIFY(qobject_cast<QLineEdit *>(Child(Window(), id)) == stock);
        QCOMPARE(stock->text(), before);
        QVERIFY(!stock->hasFocus());
        QVERIFY(stock->isVisible() && !edit->isVisible());
    }

    // Undo reaches back across a change of kind, both ways: the long edit walks back through
    // what the stock edit could undo, step for step as that edit would, and the stock edit
    // that takes a field back undoes what was done in the long edit, as far as it can hold.
    void undoReachesAcrossTheChangeOfKind() {
        // The script played in both edits: "ab" replaces everything, "x" goes in front to make
        // "xab", and Backspace at the end leaves "xa".
        const auto edits = [](QLineEdit *edit) {
            edit->setFocus(Qt::TabFocusReason);
            edit->selectAll();
            QTest::keyClicks(edit, "ab");
            QTest::keyClick(edit, Qt::Key_Home);
            QTest::keyClicks(edit, "x");
            QTest::keyClick(edit, Qt::Key_End);
            QTest::keyClick(edit, Qt::Key_Backspace);
        };
        // Undoes until nothing is left and notes the text after each step. The bound of 20 stops
        // an edit that goes on offering undo for ever.
        const auto undone = [](const std::function<void()> &undo,
                               const std::function<QString()> &text,
                               const std::function<bool()> &more) {
            QStringList texts;
            while (more() && texts.size() < 20) {
                undo();
                texts << text();
            }
            return texts;
        };
        QLineEdit reference(&Window());
        // setText clears the history of a QLineEdit, so this text is the bottom that the walk back
        // must reach.
        reference.setText("test.in#");
        edits(&reference);
        const QStringList expected =
            undone([&] { reference.undo(); }, [&] { return reference.text(); },
                   [&] { return reference.isUndoAvailable(); });
        QCOMPARE(expected.last(), QString("test.in#"));
        // Replacing, inserting and deleting are at least three steps; fewer would mean that the
        // reference itself had too little to compare.
        QVERIFY(expected.size() >= 3);

        auto *stock = Child<ui::qt::StockLineEdit>(Window(), "edtTmpInp");
        edits(stock);
        QCOMPARE(stock->text(), QString("xa"));
        // 600 characters are more than the stock edit keeps, so this paste is the moment of the
        // change to the long edit.
        QApplication::clipboard()->setText(QString(600, '9'));
        QTest::keyClick(stock, Qt::Key_V, Qt::ControlModifier);
        auto *edit = qobject_cast<LongLineEdit *>(Child(Window(), "edtTmpInp"));
        QVERIFY(edit);
        // The first undo takes only the paste; the steps after it were made in the stock edit.
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->text(), QString("xa"));
        const QStringList walked =
            undone([&] { QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier); },
                   [&] { return edit->text(); }, [&] { return edit->Model().CanUndo(); });
        QCOMPARE(walked, expected);
        // Runs one time more than there were steps in the walk, because the paste, undone before
        // the walk began, has to be redone as well.
        for (int i = 0; i <= walked.size(); ++i)
            QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(edit->text(), "xa" + QString(600, '9')); // and forward again

        // Made short in the long edit, then left: the stock edit undoes the short steps.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, "short");
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClicks(edit, "y");
        QTest::keyClick(edit, Qt::Key_Tab);
        QTRY_VERIFY(Child(Window(), "edtTmpInp") == stock);
        QCOMPARE(stock->text(), QString("yshort"));
        // The short steps came over to the stock edit: "yshort" goes back to "short". The step
        // before that would need the long text, which this edit does not hold, so its history ends
        // there.
        QVERIFY(stock->isUndoAvailable());
        stock->undo();
        QCOMPARE(stock->text(), QString("short"));
        QVERIFY(!stock->isUndoAvailable()); // the step before held 600 characters
        stock->redo();
        QCOMPARE(stock->text(), QString("yshort"));
    }

    // Typing past the stock edit's length carries the selection's replacement over; the long
    // field keeps its text and caret, and Shift+Tab comes back to it through the same order.
    void typingPastTheLengthCarriesTheFieldOver() {
        auto *stock = Child<QLineEdit>(Window(), "edtTmpInp");
        stock->setFocus(Qt::TabFocusReason);
        // One character below the limit, so that the selection and the typing below can be counted
        // against it exactly.
        const QString text = QString(ui::kLongFieldFrom - 1, 'a');
        stock->setText(text);
        stock->setSelection(4, -2); // anchor 4, caret 2
        // The x replaces two characters, which makes the text one shorter, and y and z add one
        // each. From the limit less one this ends exactly at the limit, which still belongs to the
        // stock edit.
        QTest::keyClicks(stock, "xyz");
        QCOMPARE(stock->text().size(), int(ui::kLongFieldFrom)); // still the stock edit
        QVERIFY(stock->isVisible());
        // One past the limit, so this single key changes the edit, and it must not be lost on the
        // way.
        QTest::keyClicks(stock, "#");
        auto *edit = qobject_cast<LongLineEdit *>(Child(Window(), "edtTmpInp"));
        QVERIFY(edit && edit->hasFocus());
        // The two characters before the selection, the four typed ones, and everything from offset
        // 4 on; the caret is at 2 + 4 = 6.
        QCOMPARE(edit->text(), QString("aaxyz#") + text.mid(4));
        QCOMPARE(edit->cursorPosition(), 6);
        QTest::keyClick(edit, Qt::Key_Tab);
        // The long edit has to stand at the same place in the Tab order as the stock edit it
        // replaced.
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("edtInput"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), edit);  // still long: its text is long
        QCOMPARE(edit->selectedText(), edit->text()); // entered by Shift+Tab: all selected
    }

    // A pasted or dropped line break or tab is a blank in every field, stock or long, so a
    // column of indices becomes a list.
    void aPastedColumnIsAListOfItems() {
        // Holds five kinds of break: LF, CR LF, a lone CR, a tab and the Unicode line separator.
        // CR LF has to become one blank, not two, for the expected "1 2 3 4 5 6".
        const QString column = "1\n2\r\n3\r4\t5\u2028"
                               "6";
        for (const char *name : {"edtTestSeq", "edtTmpInp", "edtExtOut"}) {
            auto *stock = Child<QLineEdit>(Window(), name);
            stock->setFocus(Qt::TabFocusReason);
            stock->clear();
            QApplication::clipboard()->setText(column);
            QTest::keyClick(stock, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(stock->text(), QString("1 2 3 4 5 6"));
            // The drag events only point to this object, so the test keeps it through both events
            // and deletes it itself.
            auto *drop = new QMimeData;
            drop->setText("7\n8");
            const QPoint end(stock->width() - 2, 5);
            // Asked of the edit before the drop, as the drop inserts at the character nearest to
            // the point and the text may end before the right edge.
            const int at = stock->cursorPositionAt(end);
            QDragEnterEvent enter(end, Qt::CopyAction, drop, Qt::LeftButton, {});
            // A drop comes after an accepted drag in Qt, so the enter event is sent first with the
            // same data.
            QApplication::sendEvent(stock, &enter);
            QDropEvent event(end, Qt::CopyAction, drop, Qt::LeftButton, {});
            QApplication::sendEvent(stock, &event);
            QCOMPARE(stock->text(), QString("1 2 3 4 5 6").insert(at, "7 8"));
            delete drop;
        }
        auto *from = Child<QLineEdit>(Window(), "edtFrom");
        from->setFocus(Qt::TabFocusReason);
        from->clear();
        // The clipboard still holds the column. An index field drops the blanks with everything
        // else that is no digit, so six items run together as 123456.
        QTest::keyClick(from, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(from->text(), QString("123456")); // the index fields keep the digits
        SetFieldText(Window(), "edtTestSeq", QString(100000, '9'));
        auto *edit = Child<LongLineEdit>(Window(), "edtTestSeq");
        edit->setFocus(Qt::TabFocusReason);
        edit->setCursorPosition(0);
        // Pasted at the very start, so the last item is followed directly by the first of the
        // nines, which gives "69" in the text expected below.
        edit->paste();
        QVERIFY(edit->text().startsWith("1 2 3 4 5 69"));
    }

    // The context menu's Paste of the stock edit takes the same way.
    void theMenusPasteGoesTheSameWay() {
        auto *stock = Child<QLineEdit>(Window(), "edtExtInp");
        stock->setFocus(Qt::TabFocusReason);
        stock->clear();
        QApplication::clipboard()->setText(QString(2000, '5'));
        // Armed before the event below is sent, so the menu can be found and used whenever it is
        // up.
        QTimer::singleShot(50, [] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            // Matched by its beginning, since the text of a menu entry can go on with its shortcut
            // behind a tab.
            for (QAction *action : menu->actions())
                if (action->text().startsWith("&Paste"))
                    action->trigger();
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                stock->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(stock, &event);
        // Retried, as the menu may open only after the event has returned; first the field has to
        // change its edit, then hold all 2000 digits.
        QTRY_VERIFY(qobject_cast<LongLineEdit *>(Child(Window(), "edtExtInp")));
        QTRY_COMPARE(FieldText(Window(), "edtExtInp"), QString(2000, '5'));
    }

    // Fill from Folder, in the menu of both edits of the Test Sequence: the indices of the
    // files that follow Temp Input's form, as one edit that Undo takes back.
    void fillFromFolderIsInBothMenusOfTheTestSequence() {
        // Temp Input is "test.in#", so the first three names give the indices 3, 1 and 1a, while
        // test.ou1 does not follow the form. The result is in natural order, "1,1a,3", not in the
        // order of this list.
        for (const char *name : {"test.in3", "test.in1", "test.in1a", "test.ou1"})
            m_system->disk[name] = {platform::FileState::Kind::File, 1, 1};
        auto *stock = Child<QLineEdit>(Window(), "edtTestSeq");
        stock->setFocus(Qt::TabFocusReason);
        const QString before = stock->text();
        ChooseFillFromFolder(stock);
        QTRY_COMPARE(FieldText(Window(), "edtTestSeq"), QString("1,1a,3"));
        // One undo restores the old sequence completely, so the fill is a single edit and not a
        // clearing followed by an insertion.
        QTest::keyClick(stock, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(FieldText(Window(), "edtTestSeq"), before);
        // A long text brings up the other edit, whose own menu must offer the same entry. The fill
        // then makes the field short again.
        SetFieldText(Window(), "edtTestSeq", QString(100000, '9'));
        auto *edit = Child<LongLineEdit>(Window(), "edtTestSeq");
        QVERIFY(edit);
        edit->setFocus(Qt::TabFocusReason);
        ChooseFillFromFolder(edit);
        QTRY_COMPARE(FieldText(Window(), "edtTestSeq"), QString("1,1a,3"));
        for (const char *name : {"test.in3", "test.in1", "test.in1a", "test.ou1"})
            m_system->disk.erase(name);
    }

    // Shift+F10 opens the Test Sequence's menu in both of its edits, as the Menu key does,
    // and no letter after it is typed into the field; the menu and its entries stand in the
    // accessibility tree by their names, and Fill from Folder acts from there.
    void theFieldsMenuOpensByKeyAndScreenReadersReachFillFromFolder() {
        for (const char *name : {"test.in3", "test.in1", "test.ou1"})
            m_system->disk[name] = {platform::FileState::Kind::File, 1, 1};
        // First the stock edit, then the long one. The first pass leaves "1,3" in the field, and
        // the second starts by putting in a text long enough for the other edit.
        for (const bool longEdit : {false, true}) {
            if (longEdit)
                SetFieldText(Window(), "edtTestSeq", QString(100000, '9'));
            QWidget *edit = Child(Window(), "edtTestSeq");
            QCOMPARE(qobject_cast<LongLineEdit *>(edit) != nullptr, longEdit);
            edit->setFocus(Qt::TabFocusReason);
            const QString before = FieldText(Window(), "edtTestSeq");
            QTest::keyClick(edit, Qt::Key_F10, Qt::ShiftModifier);
            QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            // The shortcut must not leave anything in the text; the menu is open now, and the
            // field is compared with its content before the key.
            QCOMPARE(FieldText(Window(), "edtTestSeq"), before);
            // The menu in the window's tree, to a screen reader.
            QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&Window());
            QAccessibleInterface *found = nullptr;
            // Walks the children as a screen reader does and knows the menu by its object. The
            // index asked back must be the index walked, as readers go both ways.
            for (int i = 0; i < window->childCount(); ++i)
                if (QAccessibleInterface *child = window->child(i);
                    child && child->object() == menu) {
                    found = child;
                    QCOMPARE(window->indexOfChild(child), i);
                }
            QVERIFY2(found, "the menu is not in the window's accessibility tree");
            QCOMPARE(found->role(), QAccessible::PopupMenu);
            QAccessibleInterface *fill = nullptr;
            // The accessible name comes without the ampersand that marks the shortcut letter in
            // the action's own text.
            for (int i = 0; i < found->childCount(); ++i)
                if (found->child(i)->text(QAccessible::Name) == "Fill from Folder")
                    fill = found->child(i);
            QVERIFY2(fill, "no entry named Fill from Folder");
            QCOMPARE(fill->role(), QAccessible::MenuItem);
            QVERIFY(fill->actionInterface());
            // Pressed through the accessibility interface alone, with neither mouse nor key, and
            // the fill has to follow as from a click.
            fill->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QTRY_COMPARE(FieldText(Window(), "edtTestSeq"), QString("1,3"));
            // The menu must be gone before the next pass, which would otherwise find the old popup
            // when it looks for the new one.
            QTRY_VERIFY(!QApplication::activePopupWidget());
        }
        for (const char *name : {"test.in3", "test.in1", "test.ou1"})
            m_system->disk.erase(name);
    }

    // ---- Create -------------------------------------------------------------------------

    // Small folders in the forms of public sets of contest test data, each through the window
    // with the system itself and from the default fields: Fill from Folder finds the forms and
    // asks, Yes takes them with the tests (the copies' names stay the user's), Create makes every
    // folder with byte-exact copies. A folder of no tests says so and changes nothing.
    void theRealSetsFormsFillAndCreate() {
        // One layout of a test set: the forms that Fill has to find, with # for the index, and the
        // files. files[i] belongs to indices[i]; the comparison after the Create relies on that
        // pairing, so both lists need the same order.
        struct Set {
            const char *name, *tmpInp, *tmpOut;
            std::vector<std::pair<std::string, std::string>> files; // input, output, by index
            QStringList indices;                                    // in natural order
            std::vector<std::string> others = {};                   // files of no test
        } sets[] = {
            {"01 with 01.a",
             "#",
             "#.a",
             {{"01", "01.a"}, {"02", "02.a"}, {"10", "10.a"}},
             {"01", "02", "10"},
             {"check.cpp", "problem.xml", "01.o"}},
            {"folders of their own",
             "input\\input#.txt",
             "output\\output#.txt",
             {{"input/input00.txt", "output/output00.txt"},
              {"input/input01.txt", "output/output01.txt"}},
             {"00", "01"}},
            {"named stems",
             "#.in",
             "#.ans",
             {{"001-n1-lr.in", "001-n1-lr.ans"}, {"002-big.in", "002-big.ans"}},
             {"001-n1-lr", "002-big"}},
            {"gaps",
             "#.in",
             "#.out",
             {{"1.in", "1.out"}, {"2.in", "2.out"}, {"10.in", "10.out"}},
             {"1", "2", "10"}},
            {"results", "#.in", "#.res", {{"1.in", "1.res"}, {"2.in", "2.res"}}, {"1", "2"}},
            {"solutions", "#.in", "#.sol", {{"1.in", "1.sol"}, {"2.in", "2.sol"}}, {"1", "2"}},
            {"data and truth",
             "#.dat",
             "#.true",
             {{"1.dat", "1.true"}, {"2.dat", "2.true"}},
             {"1", "2"}},
            {"a named set",
             "tictactoe.g1.#.in",
             "tictactoe.g1.#.out",
             {{"tictactoe.g1.01.in", "tictactoe.g1.01.out"},
              {"tictactoe.g1.02.in", "tictactoe.g1.02.out"}},
             {"01", "02"}},
            {"letters",
             "#.in",
             "#.out",
             {{"G07A.in", "G07A.out"}, {"G07B.in", "G07B.out"}},
             {"G07A", "G07B"}},
            {"groups",
             "#.in",
             "#.ans",
             {{"C1-9.in", "C1-9.ans"}, {"C1-10.in", "C1-10.ans"}, {"C2-1.in", "C2-1.ans"}},
             {"C1-9", "C1-10", "C2-1"}},
            {"samples beside the tests",
             "#.in",
             "#.ans",
             {{"1.in", "1.ans"}, {"2.in", "2.ans"}, {"3.in", "3.ans"}},
             {"1", "2", "3"},
             {"sample1.in", "sample1.out", "sample2.in", "sample2.out"}},
        };
        // These windows run real programs, so COMSPEC names the tests' interpreter; it is taken
        // out of the environment again at the end.
        qputenv("COMSPEC", QByteArray::fromStdString(testing_support::InterpreterProgram()));
        const QString before = QDir::currentPath();
        // A file that cannot be read gives a text that no laid file has, so a copy that was not
        // made differs from its source.
        auto read = [](const QString &path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
        };
        // Makes the folders on the way first, since some names have one, as in
        // "input/input00.txt".
        auto lay = [](const QTemporaryDir &dir, const std::string &name,
                      const QByteArray &content) {
            const QString path = dir.filePath(QString::fromStdString(name));
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        };
        for (const Set &set : sets) {
            QTemporaryDir dir;
            // Numbers the files through, so no two have the same content: the first is "1 01", the
            // second "2 01.a". Input and output exchanged would show, and the CR LF at the end
            // shows any change of line ends in the copy.
            int content = 0;
            for (const auto &[input, output] : set.files)
                for (const std::string &name : {input, output})
                    lay(dir, name, QByteArray::number(++content) + " " + name.c_str() + "\r\n");
            for (const std::string &name : set.others)
                lay(dir, name, "no test");
            // Set before the window is made and filled, since the run works in the current folder
            // and the reads below look there for its results.
            QDir::setCurrent(dir.path());
            MainWindow window(ui::System(platform::CreateSystemPlatform(), kTestMachineMemory));
            window.show();
            // Yes to the forms, and OK to the box of what was left out, should one follow.
            BoxAnswers::SetNextAnswer(QMessageBox::Yes,
                                      [] { BoxAnswers::SetNextAnswer(QMessageBox::Ok); });
            ChooseFillFromFolder(Child(window, "edtTestSeq"));
            // The natural order is visible in "1,2,10", where sorting by characters would put 10
            // before 2.
            QTRY_COMPARE(FieldText(window, "edtTestSeq"), set.indices.join(','));
            QCOMPARE(FieldText(window, "edtTmpInp"), QString(set.tmpInp));
            QCOMPARE(FieldText(window, "edtTmpOut"), QString(set.tmpOut));
            // The fill changes the sequence and the two forms; the names of the copies stay at
            // their defaults, so every test below ends up as test.in and test.out.
            QCOMPARE(FieldText(window, "edtInput"), QString("test"));
            QCOMPARE(FieldText(window, "edtExtOut"), QString("out"));
            // A new answer is needed for the question of the Create, as the ones above were for
            // the boxes of the fill.
            BoxAnswers::SetNextAnswer(QMessageBox::Yes);
            QTest::mouseClick(Child(window, "btnCreate"), Qt::LeftButton);
            QVERIFY2(BoxAnswers::LastExplanation().contains("Each has both files."),
                     qPrintable(QString(set.name) + ": " + BoxAnswers::LastExplanation()));
            for (qsizetype i = 0; i < set.indices.size(); ++i) {
                const QString test = dir.filePath("Test" + set.indices[i]);
                QCOMPARE(read(test + "/test.in"),
                         read(dir.filePath(QString::fromStdString(set.files[i].first))));
                QCOMPARE(read(test + "/test.out"),
                         read(dir.filePath(QString::fromStdString(set.files[i].second))));
            }
            // The number of Test folders must match exactly, so a file from the list of others
            // that had become a test would be noticed.
            QCOMPARE(QDir(dir.path()).entryList({"Test*"}, QDir::Dirs).size(), set.indices.size());
            // Both batch files belong to the run and have to be gone once it is over.
            QVERIFY(!QFile::exists(dir.filePath("cr.bat")));
            QVERIFY(!QFile::exists(dir.filePath("creach.bat")));
        }
        // A folder of no tests: the box says so, and nothing changes.
        QTemporaryDir empty;
        lay(empty, "README", "no test");
        QDir::setCurrent(empty.path());
        MainWindow window(ui::System(platform::CreateSystemPlatform(), kTestMachineMemory));
        window.show();
        BoxAnswers::SetNextAnswer(QMessageBox::Ok);
        ChooseFillFromFolder(Child(window, "edtTestSeq"));
        QCOMPARE(BoxAnswers::LastText(),
                 QString("No file in the folder follows the Temp Input form test.in#.\nType the "
                         "form of the input files into Temp Input, with # for the index."));
        QCOMPARE(FieldText(window, "edtTestSeq"), QString("01,02,03,04,05,06,07,08,09,10"));
        QCOMPARE(FieldText(window, "edtTmpInp"), QString("test.in#"));
        // Leaves the temporary folder before it is removed at the end of the test, and gives the
        // tests that follow the folder they started in.
        QDir::setCurrent(before);
        qunsetenv("COMSPEC");
    }

    // A folder of hostile names, as an archive from elsewhere may hold them, through the window
    // with the system itself: Fill takes only the real tests and says what it left out, the
    // Create makes exactly their folders, and the user's files and everything outside the
    // working folder stay as they were. A command typed into the list is refused unwritten.
    void aHostileFolderFillsOnlyItsTestsAndCreatesThem() {
        qputenv("COMSPEC", QByteArray::fromStdString(testing_support::InterpreterProgram()));
        const QString before = QDir::currentPath();
        QTemporaryDir root;
        // Two levels below the temporary root, so that a name which climbs out of the working
        // folder ends up where the test can still see it.
        const std::filesystem::path work =
            std::filesystem::path(root.path().toStdString()) / "a" / "work";
        std::filesystem::create_directories(work);
        const std::map<std::string, std::string> files = testing_support::HostileFolder(true);
        // Written with the standard library, because one of the names holds a byte that is not
        // valid text and could not go through a QString.
        for (const auto &[name, content] : files)
            std::ofstream(work / name, std::ios::binary) << content;
        QDir::setCurrent(QString::fromStdString(work.string()));
        MainWindow window(ui::System(platform::CreateSystemPlatform(), kTestMachineMemory));
        window.show();
        BoxAnswers::SetNextAnswer(QMessageBox::Ok);
        ChooseFillFromFolder(Child(window, "edtTestSeq"));
        // Two tests are taken. The other inputs that begin like the form are each counted under
        // one reason in the box: 5 + 1 + 1 + 1, eight files.
        QCOMPARE(FieldText(window, "edtTestSeq"), QString("01,02"));
        QCOMPARE(BoxAnswers::LastText(),
                 QString("5 files were left out: their names hold characters the run reads as "
                         "commands or separators: test.in0) do copy nul test.ou01 & rem (, "
                         "test.in03,04, test.in05 06, test.in7\\x0ax, test.in8%PATH%.\n"
                         "1 file was left out: its name would make a folder other than its own "
                         "Test folder: test.in1\\..\\..\\up.\n"
                         "1 file was left out: its name is not text the Test Sequence can hold: "
                         "test.in\\xff.\n"
                         "1 file was left out: it names the same test folder as another file, as "
                         "the system compares names: TEST.IN01."));
        BoxAnswers::SetNextAnswer(QMessageBox::Yes);
        QTest::mouseClick(Child(window, "btnCreate"), Qt::LeftButton);
        // The question is still the last box that was shown, so no error box followed it.
        QCOMPARE(BoxAnswers::LastText(), QString("Do Create?"));
        auto read = [](const std::filesystem::path &path) {
            std::ifstream in(path, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        std::set<std::string> made;
        // Collects every folder, not just those that begin with Test, so that a folder with an
        // unexpected name is found as well.
        for (const auto &entry : std::filesystem::directory_iterator(work))
            if (entry.is_directory())
                made.insert(entry.path().filename().string());
        QCOMPARE(made, (std::set<std::string>{"Test01", "Test02"}));
        QCOMPARE(read(work / "Test01/test.in"), files.at("test.in01"));
        QCOMPARE(read(work / "Test01/test.out"), files.at("test.ou01"));
        QCOMPARE(read(work / "Test02/test.out"), files.at("test.ou02"));
        // All the files that were laid, the ones left out too, must hold the same bytes as before
        // the run.
        for (const auto &[name, content] : files)
            QCOMPARE(read(work / name), content);
        QCOMPARE(std::distance(std::filesystem::directory_iterator(work.parent_path()), {}), 1);

        // Typed, the command is refused before anything is written.
        SetFieldText(window, "edtTestSeq", "0) do copy nul test.ou01 & rem (,01");
        BoxAnswers::SetNextAnswer(QMessageBox::Ok);
        QTest::mouseClick(Child(window, "btnCreate"), Qt::LeftButton);
        // The message names the first character that is refused and the item it stands in; items
        // end at a blank or a comma, so the item is "0)".
        QVERIFY2(BoxAnswers::LastText().startsWith("The Test Sequence field holds \")\" in 0)"),
                 qPrintable(BoxAnswers::LastText()));
        QVERIFY(!QFile::exists("cr.bat"));
        // This is the file that the typed command would have overwritten; its content is still the
        // one laid at the start.
        QCOMPARE(read(work / "test.ou01"), files.at("test.ou01"));
        QDir::setCurrent(before);
        qunsetenv("COMSPEC");
        std::filesystem::remove_all(work.parent_path()); // a name Qt cannot hold among them
    }

    void answeringNoTouchesNothing() {
        // The answer is set before the click, as the box opens during the click and the click
        // returns only after it was answered.
        BoxAnswers::SetNextAnswer(QMessageBox::No);
        QTest::mouseClick(Child(Window(), "btnCreate"), Qt::LeftButton);
        // No call was recorded at all, neither a write nor a program, so looking at the folder for
        // the explanation leaves no trace in the list.
        QVERIFY(m_system->calls.empty());
        QCOMPARE(BoxAnswers::LastText(), QString("Do Create?"));
        // Under the question, what the Create will make of the folder.
        QVERIFY2(BoxAnswers::LastExplanation().startsWith(
                     "Folder: /home/user/tests\n10 tests: Test01 ... Test10.\n"),
                 qPrintable(BoxAnswers::LastExplanation()));
        // The box is titled with the program's file name without its extension, which differs from
        // the window's title "Velmora"; here it is the name of the test program.
        QCOMPARE(BoxAnswers::LastTitle(),
                 QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
        QCOMPARE(Child<QLineEdit>(Window(), "edtTestSeq")->text(),
                 QString("01,02,03,04,05,06,07,08,09,10"));
    }

    void copiesNamedAlikeAreRefusedBeforeTheQuestion() {
        // Differs from the input's extension only in case, and is still taken as the same name,
        // because the names are compared without regard to case.
        Child<QLineEdit>(Window(), "edtExtOut")->setText("IN");
        BoxAnswers::SetNextAnswer(QMessageBox::Ok);
        QTest::mouseClick(Child(Window(), "btnCreate"), Qt::LeftButton);
        QVERIFY(BoxAnswers::LastText().startsWith(
            "Both copies of each test would be named test.in: in every Test folder"));
        // Refused by a message alone: OK is the one answer given, and nothing was written or run.
        QVERIFY(m_system->calls.empty());
        Child<QLineEdit>(Window(), "edtExtOut")->setText("out");
    }

    void escapeOrClosingTheQuestionIsNo() {
        BoxAnswers::SetNextAnswer(QMessageBox::Cancel); // no such button: the box is closed
        QTest::mouseClick(Child(Window(), "btnCreate"), Qt::LeftButton);
        // Only Yes starts a run; a box that ends without a button counts as No.
        QVERIFY(m_system->calls.empty());
    }

    void yesRunsWithTheCurrentFieldTexts() {
        // Every field gets a text of its own, so that two fields mixed up on the way to the script
        // would show. An empty extension and a form with a blank are among them.
        Child<QLineEdit>(Window(), "edtTestSeq")->setText("1,1a");
        Child<QLineEdit>(Window(), "edtTmpInp")->setText("in #.txt");
        Child<QLineEdit>(Window(), "edtInput")->setText("data");
        Child<QLineEdit>(Window(), "edtExtInp")->setText("");
        Child<QLineEdit>(Window(), "edtTmpOut")->setText("o#");
        Child<QLineEdit>(Window(), "edtExtOut")->setText("ans");
        m_system->environment["COMSPEC"] = "/x/velmora-cmd";
        // The busy pointer shows while the run's programs run, and goes with the run.
        int busyRuns = 0;
        // Called at each program the run starts. There is no override cursor outside a run, so the
        // pointer is tested before its shape is read.
        m_system->onExecute = [&] {
            busyRuns += QApplication::overrideCursor() &&
                        QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        };
        BoxAnswers::SetNextAnswer(QMessageBox::Yes);
        QTest::mouseClick(Child(Window(), "btnCreate"), Qt::LeftButton);
        // "data" appears twice because the output name follows the input name. The expected script
        // is built from the same settings by the core, so this test is about the window handing
        // the texts on, not about the script itself.
        core::CreateSettings expected{"1,1a", "in #.txt", "data", "", "o#", "data", "ans"};
        QCOMPARE(m_system->files["cr.bat"], core::BuildDriverScript(expected));
        QCOMPARE(m_system->calls.size(), size_t(11)); // with the outcome and the end of the run
        // The third call, after the ones that prepare the run, starts the first of the batch
        // files.
        QCOMPARE(m_system->calls[2], std::string("execute \"cr.bat\"  "));
        // Three programs were started and the pointer was busy at each one; the line after it
        // checks that the pointer was given back.
        QCOMPARE(busyRuns, 3);
        QVERIFY(!QApplication::overrideCursor());
    }

    // The run goes on in a thread of its own: meanwhile the window's events are handled (a
    // timer fires, a close comes), and a close asks whether to stop the run, which Yes does;
    // the window stays. Once the run is over the window answers the user again.
    void theWindowAnswersDuringARunAndACloseAsksToStopIt() {
        Child<QLineEdit>(Window(), "edtTestSeq")->setText("1");
        m_system->environment["COMSPEC"] = "/x/velmora-cmd";
        // Atomic, since the run's thread and the window's thread both use them: inRun tells the
        // window that the run has got there, release lets the run go on.
        std::atomic<bool> release{false}, inRun{false};
        m_system->onExecute = [&] {
            // Holds the run only while cr.bat itself is executed. The other programs, and the
            // command that deletes the file, pass through at once.
            if (m_system->calls.back().find("cr.bat") == std::string::npos ||
                m_system->calls.back().find("del") != std::string::npos)
                return;
            inRun = true;
            // A window that waits for the run never lets it go: it ends after a while.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!release && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        };
        bool timerFired = false, stayed = false;
        int stopsAsked = -1;
        QString question, explanation;
        // Asks again every 10 ms until the run has reached cr.bat. The function refers to itself
        // and to the locals here, which is sound because the click below returns only after the
        // run.
        std::function<void()> whenRunning = [&] {
            if (!inRun) {
                QTimer::singleShot(10, whenRunning);
                return;
            }
            timerFired = true;
            // Sets the answer for the question that close() is about to ask; close() comes back
            // once it is answered.
            BoxAnswers::SetNextAnswer(QMessageBox::Yes);
            Window().close();
            // Read at once and checked later: the boxes keep only the latest text, and a check
            // that fails inside this function would leave the run waiting.
            question = BoxAnswers::LastText();
            explanation = BoxAnswers::LastExplanation();
            stayed = Window().isVisible();
            stopsAsked = m_system->stopsAsked;
            // Last of all, so that everything above was seen while the run was still held.
            release = true;
        };
        // Started before the click, because control comes back from the click only when the run
        // has ended. That this timer fires at all shows that events are handled meanwhile.
        QTimer::singleShot(10, whenRunning);
        // Yes to "Do Create?"; the second Yes, set from the timer, answers the question about
        // stopping.
        BoxAnswers::SetNextAnswer(QMessageBox::Yes);
        QTest::mouseClick(Child(Window(), "btnCreate"), Qt::LeftButton);
        QVERIFY(timerFired);
        QCOMPARE(question, QString("Stop the run?"));
        QCOMPARE(explanation, QString("0 of 1 test is done so far."));
        QVERIFY(stayed);
        // One close with one Yes asks the platform to stop exactly once.
        QCOMPARE(stopsAsked, 1);
        QVERIFY(Window().isVisible());
        QVERIFY(!QApplication::overrideCursor());
        // Without a run, a close closes.
        Window().close();
        QVERIFY(!Window().isVisible());
    }

    void anInputOutputErrorShowsTheErrorBoxAndOkKeepsTheWindow() {
        // Makes the first batch file fail, so the run ends in the error box before any program is
        // started.
        m_system->failWrite = "cr.bat";
        m_system->failText = "No space left on device";
        // Yes to the question, and OK to the error box that follows it.
        BoxAnswers::SetNextAnswer(QMessageBox::Yes,
                                  [] { BoxAnswers::SetNextAnswer(QMessageBox::Ok); });
        QTest::mouseClick(Child(Window(), "btnCreate"), Qt::LeftButton);
        // The platform's reason is set into the sentence with the file's name, and the fixed
        // advice follows after an empty line.
        QCOMPARE(BoxAnswers::LastText(),
                 QString("cr.bat cannot be written: No space left on device.\n\nPress OK to "
                         "ignore and risk data "
                         "corruption.\nPress Cancel to kill the program."));
        QVERIFY(Window().isVisible());
        Window().activateWindow(); // offscreen does not give the activation back by itself
        QVERIFY(QTest::qWaitForWindowActive(&Window()));
        auto *seq = Child<QLineEdit>(Window(), "edtTestSeq");
        seq->setFocus(Qt::TabFocusReason);
        // Entering the field selects its whole text, so one key replaces it. This shows that the
        // window still works after the error.
        QTest::keyClicks(seq, "7");
        QCOMPARE(seq->text(), QString("7"));
        // A text that ends in a full stop already is kept as it is, with no second one before the
        // advice.
        QCOMPARE(QString::fromStdString(ui::ErrorText("Access is denied.")),
                 QString("Access is denied.\n\nPress OK to ignore and risk data corruption.\n"
                         "Press Cancel to kill the program."));
    }

    // The two ways to end the whole program, each run as a child process of its own.
    void cancelInTheErrorBoxAndExitEndWithCodeZero_data() {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("Cancel in the error box") << "cancel";
        QTest::newRow("Exit while a hint shows") << "exit";
    }

    void cancelInTheErrorBoxAndExitEndWithCodeZero() {
        QFETCH(QString, scenario);
        QProcess child;
        // Starts this same program again. main() sees the two arguments and goes to RunChild() in
        // place of the tests.
        child.start(QCoreApplication::applicationFilePath(), {"--child", scenario});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        // RunChild() returns 3 if control ever comes back to it, so a zero means that the program
        // ended inside the click.
        QCOMPARE(child.exitCode(), 0);
        // The second sign of the same thing: the word is printed only after the click has
        // returned.
        QVERIFY2(!child.readAllStandardOutput().contains("returned"), "the program went on");
    }

    // ---- Make and the digits-only fields ----------------------------------------------

    void indexFieldsKeepOnlyDigits() {
        auto *from = Child<QLineEdit>(Window(), "edtFrom");
        from->setFocus(Qt::TabFocusReason);
        from->clear();
        // The letter is dropped as it comes and the digits around it close up.
        QTest::keyClicks(from, "1a2");
        QCOMPARE(from->text(), QString("12"));
        from->clear();
        QTest::keyClicks(from, "x");
        QCOMPARE(from->text(), QString());
        QTest::keyClicks(from, "1");
        QTest::keyClicks(from, "2");
        QCOMPARE(from->text(), QString("12"));
        QCOMPARE(from->cursorPosition(), 2);
        // The digit goes in at the front and the caret stands behind it at 1. A filter that wrote
        // the whole text back would send the caret to the end, at 2.
        from->setText("5");
        from->setCursorPosition(0);
        QTest::keyClicks(from, "3");
        QCOMPARE(from->text(), QString("35"));
        QCOMPARE(from->cursorPosition(), 1); // typing a digit never moves the caret
        // The same for a key that is refused: the caret stays at 2, and the next digit goes in
        // right there to make 1342.
        from->setText("132");
        from->setCursorPosition(2);
        QTest::keyClicks(from, "x");
        QCOMPARE(from->text(), QString("132"));
        QCOMPARE(from->cursorPosition(), 2); // a removed letter leaves the caret where it was
        QTest::keyClicks(from, "4");
        QCOMPARE(from->text(), QString("1342"));
        auto *to = Child<QLineEdit>(Window(), "edtTo");
        to->clear();
        // Ends in an Arabic-Indic digit, which Unicode counts as a digit. The field keeps 0 to 9
        // alone, so "12" is left.
        QApplication::clipboard()->setText("1a2\u0663");
        to->paste();
        QCOMPARE(to->text(), QString("12"));
    }

    void makeFillsTheSequenceThatCreateThenUses() {
        auto *seq = Child<QLineEdit>(Window(), "edtTestSeq");
        Child<QLineEdit>(Window(), "edtFrom")->setText("98");
        Child<QLineEdit>(Window(), "edtTo")->setText("102");
        QTest::mouseClick(Child(Window(), "btnMakeSeq"), Qt::LeftButton);
        // With the box checked the numbers are padded to the width of the largest: 102 has three
        // digits, so 98 becomes 098.
        QCOMPARE(seq->text(), QString("098,099,100,101,102"));
        Child<QCheckBox>(Window(), "chkAddZero")->setChecked(false);
        QTest::mouseClick(Child(Window(), "btnMakeSeq"), Qt::LeftButton);
        QCOMPARE(seq->text(), QString("98,99,100,101,102"));
        // From is still 98, so the range is empty and the sequence made before stays in the field.
        Child<QLineEdit>(Window(), "edtTo")->setText("2");
        QTest::mouseClick(Child(Window(), "btnMakeSeq"), Qt::LeftButton);
        QCOMPARE(seq->text(), QString("98,99,100,101,102")); // To below From changes nothing
        BoxAnswers::SetNextAnswer(QMessageBox::Yes);
        QTest::mouseClick(Child(Window(), "btnCreate"), Qt::LeftButton);
        // The third line of the batch file holds the sequence. Its first 36 characters are the
        // twelve up to the bracket, the seventeen of the list and the seven behind it.
        QCOMPARE(m_system->files["cr.bat"][2].substr(0, 36),
                 std::string("for %%i in (98,99,100,101,102) do ca"));
    }

    void aRangeTooLargeForTheFieldLeavesItAsItWas() {
        auto *seq = Child<QLineEdit>(Window(), "edtTestSeq");
        Child<QLineEdit>(Window(), "edtFrom")->setText("0");
        // 2147483648 numbers of ten digits each, as short ones are padded, and one comma fewer
        // than numbers: 2147483648 times 11, less 1, is the 23622320127 in the message. The size
        // does not fit 32 bits and has to be known without building the text.
        Child<QLineEdit>(Window(), "edtTo")->setText("2147483647");
        BoxAnswers::SetNextAnswer(QMessageBox::Ok);
        QTest::mouseClick(Child(Window(), "btnMakeSeq"), Qt::LeftButton);
        // The field still has its first text, so the range was refused before anything was written
        // to it.
        QCOMPARE(seq->text(), QString("01,02,03,04,05,06,07,08,09,10"));
        QVERIFY(BoxAnswers::LastText().contains("from 0 to 2147483647"));
        QVERIFY(BoxAnswers::LastText().contains("23622320127 characters"));
    }

    // ---- the hint area ----------------------------------------------------------------

    void enteringShowsTheHintAndLeavingClearsIt_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("selects");
        // One row for each entry of the hint table, with the text split at its marks into the
        // lines that the memo should show, and whether entering selects the text.
        for (const ui::HintSpec &hint : ui::Hints()) {
            QStringList lines;
            for (const std::string &line : core::SplitMarkedLines(hint.hint))
                lines << QString::fromStdString(line);
            QTest::newRow(ui::Control(hint.id).name)
                << ui::Control(hint.id).name << lines << hint.selectAll;
        }
    }

    void enteringShowsTheHintAndLeavingClearsIt() {
        QFETCH(QString, name);
        QFETCH(QStringList, lines);
        QFETCH(bool, selects);
        // Start from a control that is not the one under test.
        QWidget *other = Child(Window(), name == "edtTo" ? "edtFrom" : "edtTo");
        // The focus has to come from another control, or setting it again would be no entry. edtTo
        // serves for all but itself, and edtFrom stands in for it there.
        other->setFocus(Qt::TabFocusReason);
        QWidget *control = Window().findChild<QWidget *>(name);
        control->setFocus(Qt::TabFocusReason);
        QCOMPARE(MemoLines(Window()), lines);
        // Buttons and the check box have no selection to compare, so only the edits are looked at.
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            QCOMPARE(edit->selectedText(), selects ? edit->text() : QString());
        other->setFocus(Qt::TabFocusReason);
        // Moving the focus both clears one hint and writes the next, so this shows only that the
        // old one went. The steps below run the exit handler alone to see the memo empty.
        QVERIFY(MemoLines(Window()) != lines); // the other control's hint, not both
        // Its exit handler, run by itself, empties the memo.
        control->setFocus(Qt::TabFocusReason);
        QCOMPARE(MemoLines(Window()), lines);
        (Window().Form().*ExitHandler(name))();
        QCOMPARE(MemoLines(Window()), QStringList());
    }

    void anEmptyEditIsNotSelected() {
        auto *edit = Child<QLineEdit>(Window(), "edtExtInp");
        // There is nothing to select in an empty field, and its hint has to appear all the same.
        edit->clear();
        edit->setFocus(Qt::TabFocusReason);
        QCOMPARE(edit->selectedText(), QString());
        QCOMPARE(MemoLines(Window()), QStringList{"The input file extension."});
    }

    void firstActivationEntersTheTestSequence() {
        auto *seq = Child<QLineEdit>(Window(), "edtTestSeq");
        // No test code has set the focus here: the activation in init() is what entered the first
        // field, showed its hint of four lines and selected its text.
        QVERIFY(seq->hasFocus());
        QCOMPARE(MemoLines(Window()).size(), 4);
        QCOMPARE(seq->selectedText(), seq->text());
    }

    void aTabWalkShowsEachHintInTurnAndNeverTwo() {
        // Starts with the hint of the first field, so the first Tab is compared as well.
        QStringList previous = MemoLines(Window());
        for (int i = 1; i < 12; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const QStringList lines = MemoLines(Window());
            QVERIFY(!lines.isEmpty());
            // Each hint has to differ from the one before; one that was left in place or joined
            // with the next would break this check or the limit of four lines.
            QVERIFY(lines != previous);
            QVERIFY(lines.size() <= 4);
            previous = lines;
        }
        QCOMPARE(previous, QStringList{"Click to exit this tool!"});
    }

    void theQuestionKeepsTheCreateHintAndReactivationShowsItAgain() {
        auto *memo = Child<QPlainTextEdit>(Window(), "memHint");
        QString whileOpen;
        // The function given with the answer reads the memo during the question, at a moment the
        // test could not reach otherwise, as the click returns after the box is gone.
        BoxAnswers::SetNextAnswer(QMessageBox::No, [&] { whileOpen = memo->toPlainText(); });
        QTest::mouseClick(Child(Window(), "btnCreate"), Qt::LeftButton);
        QCOMPARE(whileOpen, QString("Click to create the Test folders."));
        QCOMPARE(memo->toPlainText(), QString("Click to create the Test folders."));
        Window().activateWindow(); // offscreen does not give the activation back by itself
        QVERIFY(QTest::qWaitForWindowActive(&Window()));
        // The activation enters the button anew. The hint must be there once and not twice, and
        // the focus must still be on Create.
        QCOMPARE(memo->toPlainText(), QString("Click to create the Test folders."));
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("btnCreate"));
    }

    void anotherWindowTakingTheActivationKeepsTheHintAndReturningSelectsAnew() {
        auto *tmp = Child<QLineEdit>(Window(), "edtTmpInp");
        tmp->setFocus(Qt::TabFocusReason);
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // Losing the activation to another window is not the same as leaving the field: the last
        // line of its hint is still there.
        QCOMPARE(MemoLines(Window()).last(), QString("Ex: test.in#"));
        // Takes the selection away, so that the one found after the return can only come from
        // entering the field anew.
        tmp->deselect();
        Window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Window()));
        QCOMPARE(tmp->selectedText(), QString("test.in#"));
        QCOMPARE(MemoLines(Window()).size(), 3);
    }

    void aContextMenuKeepsTheHint() {
        auto *input = Child<QLineEdit>(Window(), "edtInput");
        input->setFocus(Qt::TabFocusReason);
        // A context menu takes the focus with this reason. The event is sent straight to the edit,
        // so no real menu has to open.
        QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
        QApplication::sendEvent(input, &out);
        QCOMPARE(MemoLines(Window()).size(), 2);
        // Removed on purpose: if the return from the menu counted as an entry, the whole text
        // would be selected again.
        input->deselect();
        QFocusEvent in(QEvent::FocusIn, Qt::PopupFocusReason);
        QApplication::sendEvent(input, &in);
        QCOMPARE(MemoLines(Window()).size(), 2);
        QCOMPARE(input->selectedText(), QString()); // coming back from the menu is no entry
    }

    void theDisabledControlsNeverShowAHint() {
        // Gives the memo a known hint, so that any reaction of the disabled controls would show as
        // a change.
        Child(Window(), "btnExit")->setFocus(Qt::TabFocusReason);
        for (const char *name : {"edtOutput", "memHint"}) {
            QWidget *control = Child(Window(), name);
            // Tried both ways, by code and by mouse, since a disabled control has to refuse either
            // of them.
            control->setFocus(Qt::MouseFocusReason);
            QTest::mouseClick(control, Qt::LeftButton);
            QVERIFY(!control->hasFocus());
            QCOMPARE(MemoLines(Window()), QStringList{"Click to exit this tool!"});
        }
    }

    void aClickIntoAnEditKeepsTheWholeTextSelected() {
        auto *tmp = Child<QLineEdit>(Window(), "edtTmpOut");
        // The press enters the field and selects everything, and the rest of the click would by
        // itself put the caret at the point and drop the selection. The result may settle after
        // the click, so it is retried.
        QTest::mouseClick(tmp, Qt::LeftButton, {}, QPoint(20, 10));
        QTRY_COMPARE(tmp->selectedText(), QString("test.ou#"));
        // The selection is real: the first key replaces the whole text and the second is added to
        // it.
        QTest::keyClicks(tmp, "x#");
        QCOMPARE(tmp->text(), QString("x#"));
    }

    void controlsCarryAccessibleNamesAndHints() {
        QCOMPARE(Child(Window(), "edtTmpInp")->accessibleName(), QString("Temp Input"));
        // The description is the same hint as in the memo, its lines joined by blanks.
        QCOMPARE(Child(Window(), "edtTmpInp")->accessibleDescription(),
                 QString("The input file name form. # symbol will be replaced by the indices. "
                         "Ex: test.in#"));
        QCOMPARE(Child(Window(), "btnExit")->accessibleName(), QString("Exit"));
    }

    // ---- screen readers ------------------------------------------------------------------

    // The accessibility tree holds each edit once, the one on the screen, whichever of its two
    // edits the field shows.
    void theAccessibilityTreeHoldsEachEditOnce() {
        // Gathers the objects in the tree that have the field's accessible name. A child that is
        // invisible or whose index does not lead back to it empties the result, so the comparison
        // fails for these cases too.
        auto inTree = [this](const char *name) {
            QList<QObject *> found;
            QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&Window());
            for (int i = 0; i < window->childCount(); ++i) {
                QAccessibleInterface *child = window->child(i);
                if (child->text(QAccessible::Name) == Child(Window(), name)->accessibleName()) {
                    found << child->object();
                    if (window->indexOfChild(child) != i || child->state().invisible)
                        return QList<QObject *>();
                }
            }
            return found;
        };
        for (const char *name : kEdits)
            QVERIFY2(inTree(name) == QList<QObject *>{Child(Window(), name)}, name);
        // The window is a frame to screen readers, named by its title.
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&Window());
        // The role and the name are asked of the window's own interface, the one whose children
        // were walked above.
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QString("Velmora"));
        // Temp Input in its long edit, after a paste past the stock edit's length.
        auto *stock = Child<QLineEdit>(Window(), "edtTmpInp");
        stock->setFocus(Qt::TabFocusReason);
        // One more than the limit, so the text is too long for the stock edit even though the
        // paste replaces what was selected.
        QApplication::clipboard()->setText(QString(ui::kLongFieldFrom + 1, 'x'));
        QTest::keyClick(stock, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(qobject_cast<LongLineEdit *>(Child(Window(), "edtTmpInp")));
        // Both edits of the field exist by now, and the list has to hold exactly one object, the
        // long edit.
        QCOMPARE(inTree("edtTmpInp"), QList<QObject *>{Child(Window(), "edtTmpInp")});
    }

    // The hint memo tells screen readers what changed when the hint changes: leaving a field
    // removes its hint, entering the next puts that one's in, and a hint that gives way to
    // another is replaced in one change (the toolkit's own events for a new text carry
    // blanks for the removed text, one too many, and remove once more before inserting).
    void theHintTellsScreenReadersWhatChanged() {
        // With the variable set a reader is expected, so the bus gets ten seconds to come up and
        // its silence is a failure. Without it the test is skipped unless a reader happens to be
        // active.
        if (qEnvironmentVariableIsSet("VELMORA_SCREEN_READER"))
            QTRY_VERIFY2_WITH_TIMEOUT(QAccessible::isActive(), "the accessibility bus is silent",
                                      10000);
        else if (!QAccessible::isActive())
            QSKIP("screen readers are told only over an accessibility bus (with_screen_reader.sh)");
        // Static because the update handler is a plain function pointer: its lambda cannot
        // capture, and can reach only what is static. Both are set anew just below.
        static QWidget *memo;
        static std::vector<std::tuple<QAccessible::Event, QString, QString>> events;
        memo = Child(Window(), "memHint");
        events.clear();
        const QString before = MemoLines(Window()).join('\n');
        // Gets every accessibility event of the program from here on, so it keeps those of the
        // memo alone. The handler before it is remembered to be put back.
        const auto previous = QAccessible::installUpdateHandler([](QAccessibleEvent *event) {
            if (event->object() != memo)
                return;
            if (event->type() == QAccessible::TextUpdated) {
                auto *update = static_cast<QAccessibleTextUpdateEvent *>(event);
                events.emplace_back(event->type(), update->textRemoved(), update->textInserted());
            } else if (event->type() == QAccessible::TextRemoved) {
                auto *removal = static_cast<QAccessibleTextRemoveEvent *>(event);
                events.emplace_back(event->type(), removal->textRemoved(), QString());
            } else if (event->type() == QAccessible::TextInserted) {
                auto *insertion = static_cast<QAccessibleTextInsertEvent *>(event);
                events.emplace_back(event->type(), QString(), insertion->textInserted());
            }
        });
        using Event = std::tuple<QAccessible::Event, QString, QString>;
        Child(Window(), "edtTmpInp")->setFocus(Qt::TabFocusReason);
        const QString entered = MemoLines(Window()).join('\n');
        // Two hints that are there and differ; otherwise the events expected next would say
        // nothing.
        QVERIFY(!before.isEmpty() && !entered.isEmpty() && entered != before);
        // Exactly two events in this order, with the complete texts: the old hint is removed as
        // the field is left, the new one inserted as the next is entered.
        QCOMPARE(events, (std::vector<Event>{{QAccessible::TextRemoved, before, {}},
                                             {QAccessible::TextInserted, {}, entered}}));
        events.clear();
        const std::vector<std::string> lines = {"one hint", "over two lines"};
        // Given directly to the memo, with no field left or entered, so one hint gives way to
        // another in one step and a single update is expected.
        Window().Seam().SetLines(ui::memHint, lines);
        // Put back before the comparison, because a failing comparison returns at once and would
        // leave the handler in place for later tests.
        QAccessible::installUpdateHandler(previous);
        QCOMPARE(events, (std::vector<Event>{
                             {QAccessible::TextUpdated, entered, "one hint\nover two lines"}}));
    }
};

// Child mode: a real program run for the scenarios that end the process.
static int RunChild(const QString &scenario) {
    auto system = std::make_unique<RecordingPlatform>();
    // Lets the Create fail at a batch file, which brings up the error box that the "cancel"
    // scenario answers. The "exit" scenario does not create anything.
    system->failWrite = "creach.bat";
    MainWindow window(ui::System(std::move(system), kTestMachineMemory));
    window.show();
    if (scenario == "cancel") {
        // Both answers are lined up in advance: Yes to the question and, once that is given,
        // Cancel to the error box.
        BoxAnswers::SetNextAnswer(QMessageBox::Yes,
                                  [] { BoxAnswers::SetNextAnswer(QMessageBox::Cancel); });
        // Calls the form's handler directly; the box and the error are the same as after a click
        // on the button.
        window.Form().btnCreateClick();
    } else {
        // The focus brings the button's hint into the memo first, so the program ends while a hint
        // is showing.
        window.findChild<QWidget *>("btnExit")->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(window.findChild<QWidget *>("btnExit"), Qt::LeftButton);
    }
    // Reached only if the program was not ended above; the parent looks for this word and for the
    // exit code 3.
    std::puts("returned");
    return 3;
}

int main(int argc, char **argv) {
    // Offscreen unless a real display is asked for (the screen reader's run).
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != "xcb")
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Made after the platform is settled, as the constructor reads the variable. Any value but xcb
    // has been replaced by then, so an ordinary desktop setting does not bring windows to the
    // screen.
    QApplication application(argc, argv);
    // Looked at only now because the child's window needs the application too. Other arguments go
    // on to QtTest, so single tests can still be chosen by name.
    if (argc == 3 && QString(argv[1]) == "--child")
        return RunChild(argv[2]);
    WindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
