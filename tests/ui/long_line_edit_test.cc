// The long edit on Qt's offscreen platform: keys, mouse, clipboard, undo, the change signal,
// accessibility and the display of a ten-million-character text.
#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QtTest>

#include "ui/qt/long_line_edit.h"

using ui::qt::LongLineEdit;

namespace {

// Tokens in angle brackets are key sequences ("<Ctrl+Left>"), "ime:" commits text through the
// input method, "key:" is one key with that text, anything else is typed.
void Press(QWidget *widget, const QStringList &tokens) {
    // A token goes to the first form that fits, prefixes before brackets. "<Ctrl+Z>" loses its
    // first and last character and is played as Ctrl+Z, while "xyz" becomes three separate key
    // clicks, as a user would type it.
    for (const QString &token : tokens) {
        if (token.startsWith("key:")) { // a key whose text is not ASCII, as a keyboard sends it
            // Key_unknown keeps the event clear of any shortcut, so the widget has just the text
            // to act on. mid(4) drops the four characters of "key:". sendEvent delivers before it
            // returns, which is why an event on the stack will do.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, token.mid(4));
            QApplication::sendEvent(widget, &press);
        } else if (token.startsWith("ime:")) {
            QInputMethodEvent event;
            // A commit without any preedit text, the last step of an input method's work; "ime:"
            // is four characters long too.
            event.setCommitString(token.mid(4));
            QApplication::sendEvent(widget, &event);
        } else if (token.startsWith('<') && token.endsWith('>'))
            QTest::keySequence(widget, QKeySequence(token.mid(1, token.size() - 2)));
        else
            QTest::keyClicks(widget, token);
    }
}

// The character at offset i is the digit i % 10, so a text tells its own offsets: offset 5 holds
// "5", and offsets 2 and 3 hold "23". The accessibility test reads ranges by this rule.
std::string Digits(std::size_t count) {
    std::string text;
    text.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        text += static_cast<char>('0' + i % 10);
    return text;
}

// grab() paints the widget afresh, also when it was not shown, and the image form allows reading
// single pixels and comparing whole pictures.
QImage Render(LongLineEdit &edit) {
    return edit.grab().toImage();
}

} // namespace

// QtTest runs each private slot as a test, with init() before and cleanup() after it, and once per
// row for a test with a _data slot. So every test and every row starts with a new, empty edit that
// has the focus.
class LongLineEditTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<LongLineEdit> m_edit;

private slots:
    void init() {
        m_edit = std::make_unique<LongLineEdit>();
        // The mouse test needs a fixed-pitch font: it finds a column by multiplying the width of
        // "0".
        m_edit->setFont(QFont("Liberation Mono", 12));
        m_edit->resize(304, 26);
        m_edit->show();
        m_edit->activateWindow();
        m_edit->setFocus();
        // Focus arrives only with an active window, and the caret's timer, the selection's colour
        // and the key tests hang on it. A failure here makes QtTest skip the test itself.
        QVERIFY(QTest::qWaitForWindowActive(m_edit.get()));
    }
    void cleanup() { m_edit.reset(); }

    void keys_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("selected");
        // The parameter types turn the brace lists of the rows into string lists. The values are
        // streamed in the order in which the columns were added, and that order must be kept.
        auto row = [](const char *name, QString start, QStringList keys, QString text, int cursor,
                      QString selected) {
            QTest::newRow(name) << start << keys << text << cursor << selected;
        };
        // setText leaves the caret at the end, so the two digits are appended: five characters and
        // two make caret 7.
        row("typing at the end", "01,02", {"34"}, "01,0234", 7, "");
        row("Home, then typing", "01,02", {"<Home>", "9"}, "901,02", 1, "");
        row("Shift+Home selects", "01,02", {"<Shift+Home>"}, "01,02", 0, "01,02");
        row("Ctrl+A and typing replaces", "01,02", {"<Ctrl+A>", "7"}, "7", 1, "");
        // From the end, offset 5, one word to the left is offset 3, before "cd"; the typed x then
        // moves the caret to 4.
        row("Ctrl+Left by words", "ab cd", {"<Ctrl+Left>", "x"}, "ab xcd", 4, "");
        row("Ctrl+Shift+Right selects a word", "ab cd", {"<Home>", "<Ctrl+Shift+Right>"}, "ab cd",
            3, "ab ");
        row("Backspace and Delete", "12345", {"<Backspace>", "<Home>", "<Delete>"}, "234", 0, "");
        // The comma ends a word: just "02" goes and the caret stops behind the comma at 3.
        row("Ctrl+Backspace removes a word", "01,02", {"<Ctrl+Backspace>"}, "01,", 3, "");
        // Whatever one undo takes away, one redo has to bring back, so the row ends with the full
        // typed text.
        row("undo and redo", "ab", {"xyz", "<Ctrl+Z>", "<Ctrl+Shift+Z>"}, "abxyz", 5, "");
        // The selection runs from anchor 3 to caret 1. A plain Left drops it and stays at its left
        // edge; moving one further would give 0.
        row("Left collapses the selection", "abc", {"<Shift+Left>", "<Shift+Left>", "<Left>"},
            "abc", 1, "");
        row("End after Home", "abc", {"<Home>", "<End>", "!"}, "abc!", 4, "");
        // Two characters are committed behind "a", caret 3. Left goes between them, and Backspace
        // removes the accented letter, which leaves the caret at 1.
        row("input method text", "a", {"ime:\u00e9\u4e2d", "<Left>", "<Backspace>"}, "a\u4e2d", 1,
            "");
        // The emoji lies outside the basic plane and takes two UTF-16 units, so the caret counts 1
        // + 2 = 3. An edit that dropped or split the surrogate pair would fail here.
        row("a typed emoji is kept", "a", {"key:\U0001F600"}, "a\U0001F600", 3, "");
    }

    // Keys whose meaning the platform's key bindings give: the long edit does what the stock
    // edit does with the same keys.
    void platformKeysAsTheStockEdit() {
        QLineEdit stock;
        stock.show();
        for (QKeySequence::StandardKey key :
             {QKeySequence::DeleteEndOfLine, QKeySequence::DeleteStartOfWord,
              QKeySequence::DeleteEndOfWord, QKeySequence::MoveToStartOfLine,
              QKeySequence::SelectEndOfLine, QKeySequence::SelectPreviousWord}) {
            // The bindings are asked of the platform at run time, so no key is written down here.
            // A standard key with no binding on this platform gives an empty list and is passed
            // over.
            for (const QKeySequence &sequence : QKeySequence::keyBindings(key)) {
                stock.setText("ab cd ef");
                // Offset 4 lies between "c" and "d", inside the middle word, so that deleting to
                // the word's start and to its end have different results. Text and caret are set
                // anew for each binding, as the one before may have changed both.
                stock.setCursorPosition(4);
                m_edit->setText("ab cd ef");
                m_edit->setCursorPosition(4);
                QTest::keySequence(&stock, sequence);
                QTest::keySequence(m_edit.get(), sequence);
                QCOMPARE(m_edit->text(), stock.text());
                QCOMPARE(m_edit->cursorPosition(), stock.cursorPosition());
                QCOMPARE(m_edit->selectedText(), stock.selectedText());
            }
        }
    }

    void keys() {
        // QFETCH finds a column by name and checks its type, so these names and types must match
        // those in keys_data().
        QFETCH(QString, start);
        QFETCH(QStringList, keys);
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(QString, selected);
        m_edit->setText(start);
        Press(m_edit.get(), keys);
        QCOMPARE(m_edit->text(), text);
        QCOMPARE(m_edit->cursorPosition(), cursor);
        QCOMPARE(m_edit->selectedText(), selected);
    }

    void mouseClicksDragsAndDoubleClicks() {
        m_edit->setText("01,02,03");
        const int cell = m_edit->fontMetrics().horizontalAdvance('0');
        const int left = 4; // the frame and the margin
        // Column 3 begins at left + 3 cells; one pixel more is still nearest to that boundary. The
        // height 13 is the middle of the 26 pixels given in init().
        QTest::mouseClick(m_edit.get(), Qt::LeftButton, {}, QPoint(left + cell * 3 + 1, 13));
        QCOMPARE(m_edit->cursorPosition(), 3);
        // Shift keeps the anchor at 3 from the click before and moves the caret to 5, which
        // selects offsets 3 and 4, "02".
        QTest::mouseClick(m_edit.get(), Qt::LeftButton, Qt::ShiftModifier,
                          QPoint(left + cell * 5 + 1, 13));
        QCOMPARE(m_edit->selectedText(), QString("02"));
        // Press, move and release are sent one by one to make a real drag, from offset 0 to offset
        // 2.
        QTest::mousePress(m_edit.get(), Qt::LeftButton, {}, QPoint(left + 1, 13));
        QTest::mouseMove(m_edit.get(), QPoint(left + cell * 2 + 1, 13));
        QTest::mouseRelease(m_edit.get(), Qt::LeftButton, {}, QPoint(left + cell * 2 + 1, 13));
        QCOMPARE(m_edit->selectedText(), QString("01"));
        // Column 7 is inside the last item, so the word under the pointer is "03", bounded by the
        // comma on its left.
        QTest::mouseDClick(m_edit.get(), Qt::LeftButton, {}, QPoint(left + cell * 7 + 1, 13));
        QCOMPARE(m_edit->selectedText(), QString("03"));
        // A third click right after the double click selects the whole line, as in the
        // stock edit; a later click only places the caret.
        QTest::mouseClick(m_edit.get(), Qt::LeftButton, {}, QPoint(left + cell * 7 + 1, 13));
        QCOMPARE(m_edit->selectedText(), QString("01,02,03"));
        // The last argument waits 1000 ms before the click, which takes it out of the series of
        // quick clicks, so it counts as a first click again.
        QTest::mouseClick(m_edit.get(), Qt::LeftButton, {}, QPoint(left + 1, 13), 1000);
        QCOMPARE(m_edit->selectedText(), QString());
    }

    // Where the selected text and its band are drawn, as in the stock edit of the same font
    // and size: the band's rows and the ink's top row.
    void theSelectionAndTextSitAsInTheStockEdit() {
        QLineEdit stock;
        stock.setFont(m_edit->font());
        stock.resize(m_edit->size());
        stock.setText("0123456789");
        stock.show();
        stock.activateWindow();
        stock.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&stock));
        stock.selectAll();
        struct Rows {
            int bandTop = -1, bandBottom = -1, inkTop = -1, inkLeft = -1;
        };
        // Finds rows by exact colour. Ink counts only where the pixel right above is band, which
        // keeps out pixels of that colour elsewhere in the picture; blended glyph edges match
        // neither colour and are ignored.
        auto rows = [](const QImage &image, const QPalette &palette) {
            const QColor band = palette.color(QPalette::Active, QPalette::Highlight);
            const QColor ink = palette.color(QPalette::Active, QPalette::HighlightedText);
            Rows r;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    if (pixel == band) {
                        if (r.bandTop < 0)
                            r.bandTop = y;
                        // Overwritten at every hit, so the scan from top to bottom leaves the last
                        // row here, while bandTop keeps the first.
                        r.bandBottom = y;
                    } else if (pixel == ink && y > 0 && image.pixelColor(x, y - 1) == band) {
                        if (r.inkTop < 0)
                            r.inkTop = y;
                    }
                }
            return r;
        };
        // The stock edit is measured while its window is active, before the activation goes back
        // to the long edit: both pictures must be taken with the focus for the active colours to
        // appear.
        const Rows expected = rows(stock.grab().toImage(), stock.palette());
        m_edit->activateWindow();
        m_edit->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(m_edit.get()));
        m_edit->setText("0123456789");
        m_edit->selectAll();
        const Rows got = rows(Render(*m_edit), m_edit->palette());
        // Without this check two pictures with no band would agree at -1 and pass.
        QVERIFY(expected.bandTop >= 0);
        QCOMPARE(got.bandTop, expected.bandTop);
        QCOMPARE(got.bandBottom, expected.bandBottom);
        QCOMPARE(got.inkTop, expected.inkTop);
    }

    // On X, selecting sets the primary selection and the middle button pastes it where it
    // is pressed, one line made of it.
    void theSelectionIsThePrimarySelectionAndTheMiddleButtonPastesIt() {
        QClipboard *clipboard = QApplication::clipboard();
        if (!clipboard->supportsSelection())
            QSKIP("this platform has no primary selection; the run on the X display checks it");
        m_edit->setText("01,02,03");
        QTest::keyClick(m_edit.get(), Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(m_edit.get(), Qt::Key_Left, Qt::ShiftModifier);
        // Two steps left from the end select "03". The check is retried, since the clipboard may
        // get the selection a little later.
        QTRY_COMPARE(clipboard->text(QClipboard::Selection), QString("03"));
        clipboard->setText("7\n8", QClipboard::Selection);
        // The foreign text has to be in place before the middle click, or the paste could still
        // find "03".
        QTRY_COMPARE(clipboard->text(QClipboard::Selection), QString("7\n8"));
        // x = 5 is one pixel past the margin of 4, so the paste lands at offset 0, in front of the
        // whole text.
        QTest::mouseClick(m_edit.get(), Qt::MiddleButton, {}, QPoint(5, 13));
        QCOMPARE(m_edit->text(), QString("7 801,02,03"));
    }

    // The selection shows only while the field has the focus, as in the stock edit, so two
    // fields never look selected at once.
    void theSelectionShowsOnlyWithTheFocus() {
        m_edit->setText("0123456789");
        m_edit->selectAll();
        // Taken before the other window gets the focus; the same text and selection are drawn
        // again afterwards.
        const QImage focused = Render(*m_edit);
        QLineEdit other;
        other.show();
        other.activateWindow();
        other.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!m_edit->hasFocus());
        const QImage unfocused = Render(*m_edit);
        // Both pictures are searched for the active highlight colour, the one the focused field
        // uses.
        const QColor highlight = m_edit->palette().color(QPalette::Active, QPalette::Highlight);
        auto count = [&](const QImage &image) {
            int pixels = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    pixels += image.pixelColor(x, y) == highlight;
            return pixels;
        };
        // Proves that the count finds the band at all; otherwise the zero below would mean
        // nothing.
        QVERIFY(count(focused) > 100);
        QCOMPARE(count(unfocused), 0);
        QVERIFY(m_edit->hasSelectedText()); // kept, only not shown
    }

    void clipboardCopyCutPaste() {
        m_edit->setText("01,02");
        // Copying keeps the selection, so the Ctrl+X that follows cuts the same "02" without
        // selecting again.
        Press(m_edit.get(), {"<Shift+Left>", "<Shift+Left>", "<Ctrl+C>"});
        QCOMPARE(QApplication::clipboard()->text(), QString("02"));
        Press(m_edit.get(), {"<Ctrl+X>"});
        QCOMPARE(m_edit->text(), QString("01,"));
        QApplication::clipboard()->setText("7\n8");
        Press(m_edit.get(), {"<Ctrl+V>"});
        QCOMPARE(m_edit->text(), QString("01,7 8")); // one line: the break is a blank
        // The whole paste is one undo step: a single Ctrl+Z goes from "01,7 8" back to "01,".
        Press(m_edit.get(), {"<Ctrl+Z>"});
        QCOMPARE(m_edit->text(), QString("01,"));
    }

    void theChangeSignalFiresAsALineEditsDoes() {
        QLineEdit line;
        int lineChanges = 0, ourChanges = 0;
        connect(&line, &QLineEdit::textChanged, [&] { ++lineChanges; });
        connect(m_edit.get(), &LongLineEdit::changed, [&] { ++ourChanges; });
        // Both edits get the same keys: two changes for "ab", one for Backspace, none for Left,
        // one for the first Delete, none for the second on an empty text, one for "c". The counts
        // are compared with each other, so the stock edit sets the standard.
        for (QWidget *w : {static_cast<QWidget *>(&line), static_cast<QWidget *>(m_edit.get())}) {
            w->show();
            w->activateWindow();
            w->setFocus();
            QVERIFY(QTest::qWaitForWindowActive(w));
            Press(w, {"ab", "<Backspace>", "<Left>", "<Delete>", "<Delete>", "c"});
        }
        line.setText("c");
        m_edit->setText("c"); // an equal text: no signal
        line.setText("d");
        m_edit->setText("d");
        QCOMPARE(ourChanges, lineChanges);
        QCOMPARE(m_edit->text(), line.text());
    }

    void theCaretBlinksOnlyWithTheFocus() {
        // The timer is reached as a child object of the edit, so the test relies on the first
        // QTimer found being the one that blinks the caret.
        auto *blink = m_edit->findChild<QTimer *>();
        QVERIFY(blink);
        QVERIFY(blink->isActive());
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!blink->isActive()); // nothing runs while the field has no focus
    }

    void theTailOfTenMillionCharactersIsDrawn() {
        const std::string text = Digits(10000000);
        m_edit->SetUtf8(text + "x");
        m_edit->clearFocus(); // no caret in either picture
        LongLineEdit tail, other;
        for (LongLineEdit *edit : {&tail, &other}) {
            edit->setFont(m_edit->font());
            edit->resize(m_edit->size());
        }
        // The last hundred digits and "x" are more than the field is wide, so a picture of the end
        // must look the same whether ten million or a hundred characters stand before it.
        tail.SetUtf8(text.substr(text.size() - 100) + "x");
        other.SetUtf8(text.substr(text.size() - 100) + "y");
        const QImage shown = Render(*m_edit);
        QCOMPARE(shown, Render(tail));
        QVERIFY(shown != Render(other)); // the picture does show the last character
        int dark = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                dark += qGray(shown.pixel(x, y)) < 100;
        QVERIFY2(dark > 100, "the field is blank");
        // A keystroke at the end of the long text shows at once.
        m_edit->setFocus();
        Press(m_edit.get(), {"<End>", "z"});
        // The text counts its digits, the "x" set above and the "z" just typed. End comes first,
        // so the key appends.
        QCOMPARE(m_edit->Model().Size(), text.size() + 2);
        QCOMPARE(m_edit->selectedText(), QString());
    }

    void screenReadersReadRanges() {
        m_edit->SetUtf8(Digits(1000000) + ",end");
        QAccessibleInterface *access = QAccessible::queryAccessibleInterface(m_edit.get());
        QVERIFY(access);
        QAccessibleTextInterface *text = access->textInterface();
        QVERIFY(text);
        // A million digits and the four characters of ",end". The comma is at offset 1000000, so
        // the word covers 1000001 up to, but not including, 1000004.
        QCOMPARE(text->characterCount(), 1000004);
        QCOMPARE(text->cursorPosition(), 1000004);
        QCOMPARE(text->text(1000001, 1000004), QString("end"));
        int start = 0, end = 0;
        QCOMPARE(text->textAtOffset(1000002, QAccessible::WordBoundary, &start, &end),
                 QString("end"));
        QCOMPARE(start, 1000001);
        QCOMPARE(text->textAtOffset(5, QAccessible::CharBoundary, &start, &end), QString("5"));
        // The first argument is the number of the selection, the others its start and end: offsets
        // 2 and 3, which hold "23".
        text->setSelection(0, 2, 4);
        QCOMPARE(m_edit->selectedText(), QString("23"));
        QVERIFY(access->text(QAccessible::Value).isEmpty()); // too long to copy at each question
        QCOMPARE(access->role(), QAccessible::EditableText);
    }

    // What a screen reader is told and can do, as with the stock edit: text inserted and
    // removed, the selection, editing through the editable-text interface, and where each
    // character is on the screen. (Qt hands the events on only while a screen reader
    // listens, which no display here has; the events are the ones it hands on.)
    void screenReadersHearEveryChangeAndCanEdit() {
        m_edit->setText("01,02");
        QTest::keyClicks(m_edit.get(), "3");
        // Asked for right after each edit, as the event describes the latest change. The type is
        // compared before the downcast that depends on it.
        auto event = m_edit->ChangeEvent();
        QCOMPARE(event->type(), QAccessible::TextInserted);
        QCOMPARE(static_cast<QAccessibleTextInsertEvent *>(event.get())->changePosition(), 5);
        QCOMPARE(static_cast<QAccessibleTextInsertEvent *>(event.get())->textInserted(),
                 QString("3"));
        QTest::keyClick(m_edit.get(), Qt::Key_Backspace);
        event = m_edit->ChangeEvent();
        QCOMPARE(event->type(), QAccessible::TextRemoved);
        QCOMPARE(static_cast<QAccessibleTextRemoveEvent *>(event.get())->textRemoved(),
                 QString("3"));
        QTest::keyClick(m_edit.get(), Qt::Key_A, Qt::ControlModifier); // as Tab's select all
        event = m_edit->SelectionEvent();
        QCOMPARE(static_cast<QAccessibleTextSelectionEvent *>(event.get())->selectionStart(), 0);
        QCOMPARE(static_cast<QAccessibleTextSelectionEvent *>(event.get())->selectionEnd(), 5);
        QTest::keyClicks(m_edit.get(), "9");
        event = m_edit->ChangeEvent();
        // Typing over a selection is told as one update with both texts, not as a removal followed
        // by an insertion.
        QCOMPARE(event->type(), QAccessible::TextUpdated);
        QCOMPARE(static_cast<QAccessibleTextUpdateEvent *>(event.get())->textRemoved(),
                 QString("01,02"));
        QCOMPARE(static_cast<QAccessibleTextUpdateEvent *>(event.get())->textInserted(),
                 QString("9"));

        QAccessibleInterface *access = QAccessible::queryAccessibleInterface(m_edit.get());
        QAccessibleEditableTextInterface *editable = access->editableTextInterface();
        QVERIFY(editable);
        // Step by step: "9" becomes "987", then "x87" by the replacement, then "x8" as offset 2 up
        // to 3 is deleted. One undo brings back the deletion alone.
        editable->insertText(1, "87");
        QCOMPARE(m_edit->text(), QString("987"));
        editable->replaceText(0, 1, "x");
        editable->deleteText(2, 3);
        QCOMPARE(m_edit->text(), QString("x8"));
        QTest::keyClick(m_edit.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m_edit->text(), QString("x87")); // each one undoable

        QAccessibleTextInterface *text = access->textInterface();
        const QRect first = text->characterRect(0), second = text->characterRect(1);
        QVERIFY(!first.isEmpty());
        // QRect::right() is the last pixel inside the rectangle, so neighbours without gap or
        // overlap differ by one.
        QCOMPARE(second.left(), first.right() + 1);
        QVERIFY(QRect(m_edit->mapToGlobal(QPoint()), m_edit->size()).contains(first)); // on screen
        // offsetAtPoint must invert characterRect, both in screen coordinates, and a point outside
        // the field gives -1.
        QCOMPARE(text->offsetAtPoint(second.center()), 1);
        QCOMPARE(text->offsetAtPoint(m_edit->mapToGlobal(QPoint(-5, -5))), -1);
    }
};

int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable has to be settled before this line, since the constructor reads it; a
    // value already in the environment is kept. Widgets can be made only once the application
    // exists.
    QApplication application(argc, argv);
    LongLineEditTest test;
    // The number of failed tests becomes the exit code, so zero means success.
    return QTest::qExec(&test, argc, argv);
}

#include "long_line_edit_test.moc"
