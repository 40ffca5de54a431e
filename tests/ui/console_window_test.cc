// The console window of a Create run on Qt's offscreen platform, against small interpreters
// that print, clear the screen and end with an exit code.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>

#include <sys/socket.h>
#include <unistd.h>

#include "cmdlang/console_rules.h"
#include "ui/qt/console_window.h"

using ui::qt::ConsoleWindow;

namespace {

QString Interpreter(QTemporaryDir &dir, const QByteArray &script) {
    const QString path = dir.filePath("interpreter.sh");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write("#!/bin/bash\n" + script);
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

} // namespace

class ConsoleWindowTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheOutputClearsOnClsAndEndsWithTheExitCode() {
        QTemporaryDir dir;
        const QString interpreter = Interpreter(dir, R"(
printf 'before the clear\r\n'
printf '\f'
printf 'args: %s\r\n' "$*"
printf 'an error\r\n' >&2
printf -- '--- Done Test01 ---\r\n'
exit 3
)");
        ConsoleWindow console(interpreter, {"/C", "\"cr.bat\"  "});
        QSignalSpy finished(&console, &ConsoleWindow::finished);
        console.show();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toInt(), 3);
        QCOMPARE(console.ExitCode(), 3);
        // The script's path, as Windows shows it, and how the run ended.
        QCOMPARE(console.windowTitle(), QDir::current().filePath("cr.bat") + " (finished)");
        QCOMPARE(console.toPlainText(),
                 QString("args: /C \"cr.bat\"  \nan error\n--- Done Test01 ---"));
    }

    // To screen readers the console is a frame named by its title, holding the run's text,
    // which they read through the text interface.
    void theConsoleIsAFrameHoldingItsText() {
        QTemporaryDir dir;
        const QString interpreter =
            Interpreter(dir, "printf 'first line\\r\\nsecond line\\r\\n'\n");
        ConsoleWindow console(interpreter, {"/C", "\"cr.bat\"  "});
        QSignalSpy finished(&console, &ConsoleWindow::finished);
        console.show();
        QVERIFY(finished.wait(10000));
        QAccessibleInterface *frame = QAccessible::queryAccessibleInterface(&console);
        QVERIFY(frame);
        QCOMPARE(frame->role(), QAccessible::Window);
        QCOMPARE(frame->text(QAccessible::Name), console.windowTitle());
        QCOMPARE(frame->childCount(), 1);
        QAccessibleInterface *text = frame->child(0);
        QVERIFY(text);
        QCOMPARE(text->parent()->object(), &console);
        QCOMPARE(frame->indexOfChild(text), 0);
        QVERIFY(text->state().readOnly);
        QVERIFY(text->state().multiLine);
        QAccessibleTextInterface *reading = text->textInterface();
        QVERIFY(reading);
        QCOMPARE(reading->characterCount(), console.toPlainText().size());
        QCOMPARE(reading->text(0, reading->characterCount()), QString("first line\nsecond line"));
        reading->setSelection(0, 0, 5);
        QCOMPARE(console.textCursor().selectedText(), QString("first"));
    }

    void aFloodOfLinesKeepsTheLastOnesWithinTheScrollBack() {
        QTemporaryDir dir;
        const QString interpreter = Interpreter(dir, R"(
for i in $(seq 1 30000); do printf -- '--- Done Test%05d ---\r\n' "$i"; done
exit 0
)");
        ConsoleWindow console(interpreter, {});
        QSignalSpy finished(&console, &ConsoleWindow::finished);
        console.show();
        QVERIFY(finished.wait(60000));
        QVERIFY(console.document()->blockCount() <= ConsoleWindow::kScrollBack);
        QVERIFY(console.toPlainText().endsWith("--- Done Test30000 ---"));
        QVERIFY(console.toPlainText().contains("--- Done Test29999 ---\n--- Done Test30000"));
    }

    // A line longer than the window shows is cut there, and says how much more it had: a
    // line of a million characters does not stop the window for minutes, nor takes its
    // weight in memory. It is cut the same when it comes in several reads, when it is read
    // on while it grows, and when it is the last and has no line end.
    void aLineLongerThanTheLongestIsCutAndSaysHowMuchMoreItHad() {
        QTemporaryDir dir;
        const QString interpreter = Interpreter(dir, R"(
line() { head -c "$2" /dev/zero | tr '\0' "$1"; }
line a 65536; printf '\r\n'
line b 1000000; sleep 0.3; line b 1000000; printf ' end\r\n'
printf 'after\r\n'
line c 100000
exit 0
)");
        ConsoleWindow console(interpreter, {});
        QSignalSpy finished(&console, &ConsoleWindow::finished);
        console.show();
        QVERIFY(finished.wait(60000));
        const qsizetype longest = ConsoleWindow::kLongestLine;
        QCOMPARE(longest, 65536);
        const QString expected = QString(longest, 'a') + "\n" + QString(longest, 'b') +
                                 " [and 1,934,468 more characters]\nafter\n" +
                                 QString(longest, 'c') + " [and 34,464 more characters]";
        QCOMPARE(console.toPlainText(), expected);
    }

    // A display named by the environment that cannot be reached: the run goes on without a
    // window, as with no display, instead of the console ending before the interpreter ran.
    void anUnreachableDisplayRunsWithoutAWindow() {
        QTemporaryDir dir;
        const QString interpreter = Interpreter(dir, R"(
mkdir "$PWD/made"
printf 'ran\r\n'
exit 3
)");
        // The console starts the interpreter installed beside it: a copy of the console
        // finds the stand-in there.
        const QString console_ = dir.filePath("velmora-console");
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + "/velmora-console", console_));
        QVERIFY(QFile::rename(interpreter, dir.filePath("velmora-cmd")));
        QProcess console;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("QT_QPA_PLATFORM");
        environment.remove("WAYLAND_DISPLAY");
        environment.insert("DISPLAY", ":987"); // no server there
        console.setProcessEnvironment(environment);
        console.setWorkingDirectory(dir.path());
        console.start(console_, {"/C", "cr.bat"});
        QVERIFY(console.waitForFinished(30000));
        QCOMPARE(console.exitStatus(), QProcess::NormalExit);
        QCOMPARE(console.exitCode(), 3);
        QVERIFY(QFileInfo(dir.filePath("made")).isDir());
        QCOMPARE(console.readAllStandardOutput(), QByteArray("ran\r\n"));
    }

    // Every line of the error stream stays, however many lines come after it; of the others
    // at least the last kScrollBack. (The interpreter marks its error texts, as velmora-cmd
    // does when the window asks it to.)
    void theScrollBackKeepsEveryErrorLine() {
        QTemporaryDir dir;
        const QString interpreter = Interpreter(dir, R"(
printf '\033[31mThe system cannot find the file specified.\r\n\033[0m' >&2
for i in $(seq 1 130000); do printf -- '--- Done Test%06d ---\r\n' "$i"; done
printf '\033[31mThe system cannot find the path specified.\r\n\033[0m' >&2
for i in $(seq 1 20); do printf -- 'more %d\r\n' "$i"; done
exit 1
)");
        ConsoleWindow console(interpreter, {});
        QSignalSpy finished(&console, &ConsoleWindow::finished);
        console.show();
        QVERIFY(finished.wait(120000));
        QVERIFY(console.WroteErrors());
        QCOMPARE(console.ErrorLines(), 2);
        const QString text = console.toPlainText();
        QVERIFY(text.startsWith("The system cannot find the file specified.\n"));
        QVERIFY(text.contains("cannot find the path specified."));
        QVERIFY(text.endsWith("more 20"));
        // The last 100,000 of the 130,020 other lines at least, whenever the trims came: from
        // the 30,021st on (the 30,001st stays only when the last trim came early enough).
        QVERIFY(text.contains("--- Done Test030021 ---"));
        QVERIFY(console.document()->blockCount() >= ConsoleWindow::kScrollBack);
    }

    // Scrolled up, the view stays while output goes on, and a selection survives it; back at
    // the bottom it follows again. Ctrl+C and Ctrl+Shift+C copy, Ctrl+A selects all.
    void scrollingAndSelectingSurviveNewOutput() {
        QTemporaryDir dir;
        const QString interpreter = Interpreter(dir, R"(
for i in $(seq 1 200); do printf -- 'line %d\r\n' "$i"; done
printf '%0300d\r\n' 0
read -r go
for i in $(seq 201 400); do printf -- 'line %d\r\n' "$i"; done
read -r go
exit 0
)");
        ConsoleWindow console(interpreter, {});
        QSignalSpy finished(&console, &ConsoleWindow::finished);
        console.show();
        QScrollBar *bar = console.verticalScrollBar();
        QTRY_VERIFY(console.toPlainText().contains("line 200"));
        QTRY_COMPARE(bar->value(), bar->maximum()); // followed the output
        bar->setValue(10);
        QTextCursor selection(console.document()->findBlockByNumber(12));
        selection.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        console.setTextCursor(selection);
        QCOMPARE(console.textCursor().selectedText(), QString("line 13"));
        QTest::keyClick(&console, Qt::Key_Return); // the first read goes on
        QTRY_VERIFY(console.toPlainText().contains("line 400"));
        // Whatever the new lines set in motion (layout, scrolling) is handled before the look.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), 10);
        QCOMPARE(console.textCursor().selectedText(), QString("line 13"));
        QApplication::clipboard()->clear();
        QTest::keyClick(&console, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("line 13"));
        QApplication::clipboard()->clear();
        QTest::keyClick(&console, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("line 13"));
        bar->setValue(bar->maximum());
        QTest::keyClick(&console, Qt::Key_Return);
        QVERIFY(finished.wait(10000));
        QCOMPARE(bar->value(), bar->maximum());
        QTest::keyClick(&console, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(console.textCursor().selectedText().startsWith("line 1"));
        // A long line wraps as in a console: no scroll bar strip along the bottom.
        QVERIFY(!console.horizontalScrollBar()->isVisible());
    }

    // What the user types goes to the interpreter, echoed, so a prompt can be answered; the
    // standard input of the program that started the run is never handed on.
    void typedKeysAnswerThePrompt() {
        QTemporaryDir dir;
        const QString interpreter = Interpreter(dir, R"(
printf 'Overwrite test.in? (Yes/No/All): '
read -r answer
printf 'answered [%s]\r\n' "$answer"
exit 0
)");
        ConsoleWindow console(interpreter, {});
        QSignalSpy finished(&console, &ConsoleWindow::finished);
        console.show();
        QTRY_VERIFY(console.toPlainText().endsWith("(Yes/No/All): "));
        // Had it been handed our own input, read would have ended at once with nothing:
        // "answered []" in the text compared below.
        QCOMPARE(finished.count(), 0);
        QTest::keyClicks(&console, "Yex");
        QTest::keyClick(&console, Qt::Key_Backspace);
        QTest::keyClicks(&console, "s");
        QCOMPARE(console.toPlainText(), QString("Overwrite test.in? (Yes/No/All): Yes"));
        QTest::keyClick(&console, Qt::Key_Return);
        QVERIFY(finished.wait(10000));
        QCOMPARE(console.toPlainText(),
                 QString("Overwrite test.in? (Yes/No/All): Yes\nanswered [Yes]"));
    }

    // A folder that is there already is a plain line: not red, not counted, no stop of F8.
    // Once the run is over, its last lines count the error lines and say how the window
    // goes, which a key then does; the title's count is grouped.
    void aFolderThereIsNoErrorAndTheEndSaysHowToClose() {
        QTemporaryDir dir;
        const QString interpreter = Interpreter(dir, R"(
printf '\033[31mA subdirectory or file Test01 already exists.\r\n\033[0m' >&2
printf -- '--- Done Test01 ---\r\n'
printf '\033[31mThe system cannot find the file specified.\r\n\033[0m' >&2
printf '\033[31mA subdirectory or file Test02 already exists.\r\n\033[0m' >&2
exit 0
)");
        ConsoleWindow console(interpreter, {"/C", "\"cr.bat\"  "});
        QSignalSpy finished(&console, &ConsoleWindow::finished);
        console.show();
        QVERIFY(finished.wait(10000));
        QCOMPARE(console.ErrorLines(), 1);
        QVERIFY(console.WroteErrors());
        const QTextBlock first = console.document()->firstBlock();
        QCOMPARE(first.text(), QString("A subdirectory or file Test01 already exists."));
        QVERIFY(first.userState() != 1);
        QTextCursor start(console.document());
        console.setTextCursor(start);
        QVERIFY(console.GoToError(true));
        QCOMPARE(console.textCursor().block().text(),
                 QString("The system cannot find the file specified."));
        QVERIFY(!console.GoToError(true)); // the second notice is no stop either
        QCOMPARE(console.windowTitle(),
                 QDir::current().filePath("cr.bat") + " (finished, 1 error)");
        console.ShowEnded();
        QVERIFY(console.toPlainText().endsWith(
            "already exists.\nThe run showed 1 error line.\nPress any key to close this window."));
        QCOMPARE(console.windowTitle(),
                 QDir::current().filePath("cr.bat") + " (finished, 1 error)");
        QTest::keyClick(&console, Qt::Key_PageUp); // reading keys keep it
        QVERIFY(console.isVisible());
        QTest::keyClick(&console, Qt::Key_Space);
        QVERIFY(!console.isVisible());
        QCOMPARE(QString::fromStdString(cmd::ErrorCount(97235)), QString("97,235 errors"));
    }

    // A watched run's console shows the outcome that follows its end, stays after it when the
    // program that started it ends, and closes when that program starts its next run.
    void theOutcomeStaysUntilTheNextRunClosesIt() {
        QTemporaryDir dir;
        const QString interpreter = Interpreter(dir, "printf 'ran\\r\\n'\n");
        int pair[2];
        QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        ConsoleWindow console(interpreter, {"/C", "\"cr.bat\"  "});
        console.WatchRun(pair[1]);
        QSignalSpy shown(&console, &ConsoleWindow::outcomeShown);
        QSignalSpy closing(&console, &ConsoleWindow::closeAsked);
        QSignalSpy finished(&console, &ConsoleWindow::finished);
        console.show();
        QVERIFY(finished.wait(10000));
        char end[64] = {};
        QCOMPARE(recv(pair[0], end, sizeof end - 1, MSG_DONTWAIT), ssize_t(13));
        QCOMPARE(QByteArray(end), QByteArray("end finished\n"));
        const QByteArray outcome = "outcome complete\n1 of 1 test is complete.\noutcome end\n";
        QCOMPARE(write(pair[0], outcome.constData(), static_cast<size_t>(outcome.size())),
                 static_cast<ssize_t>(outcome.size()));
        QVERIFY(shown.wait(10000));
        QVERIFY(console.toPlainText().endsWith("ran\n1 of 1 test is complete."));
        // Whatever the outcome set going is handled: the console stays until told to close.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(closing.count(), 0);
        QCOMPARE(write(pair[0], "close\n", 6), ssize_t(6));
        QVERIFY(closing.wait(10000));
        ::close(pair[0]);
    }

    // The title shows how far the run is, of the count Velmora told; Velmora's stop ends the
    // interpreter, the console tells it was stopped, and the title says so once the outcome
    // has come.
    void theTitleFollowsTheRunAndVelmorasStopEndsIt() {
        QTemporaryDir dir;
        const QString interpreter = Interpreter(dir, R"(
printf -- '--- Done Test01 ---\r\n'
while :; do sleep 0.05; done
)");
        int pair[2];
        QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        QCOMPARE(write(pair[0], "tests 3000\n", 11), ssize_t(11));
        ConsoleWindow console(interpreter, {"/C", "\"cr.bat\"  "});
        console.WatchRun(pair[1]);
        QSignalSpy shown(&console, &ConsoleWindow::outcomeShown);
        QSignalSpy finished(&console, &ConsoleWindow::finished);
        console.show();
        const QString script = QDir::current().filePath("cr.bat");
        QTRY_COMPARE_WITH_TIMEOUT(console.windowTitle(), script + " (running: 1 of 3,000)", 10000);
        QCOMPARE(write(pair[0], "stop\n", 5), ssize_t(5));
        QVERIFY(finished.wait(10000));
        char end[64] = {};
        QCOMPARE(recv(pair[0], end, sizeof end - 1, MSG_DONTWAIT), ssize_t(12));
        QCOMPARE(QByteArray(end), QByteArray("end stopped\n"));
        const QByteArray outcome =
            "outcome incomplete\n1 of 3,000 tests are complete.\noutcome end\n";
        QCOMPARE(write(pair[0], outcome.constData(), static_cast<size_t>(outcome.size())),
                 static_cast<ssize_t>(outcome.size()));
        QVERIFY(shown.wait(10000));
        console.ShowEnded();
        QCOMPARE(console.windowTitle(), script + " (stopped)");
        ::close(pair[0]);
    }

    // Closing the window during the run asks whether to stop it; the question follows the
    // run's count, and goes by itself when the run ends meanwhile, which it does not stop.
    void theStopQuestionGoesWhenTheRunEnds() {
        QTemporaryDir dir;
        const QString interpreter = Interpreter(dir, R"(
printf -- '--- Done Test01 ---\r\n'
sleep 2
printf -- '--- Done Test02 ---\r\n'
sleep 2
exit 0
)");
        ConsoleWindow console(interpreter, {"/C", "\"cr.bat\"  "});
        QSignalSpy finished(&console, &ConsoleWindow::finished);
        console.show();
        // The title counts the first test done, as the user sees it.
        QTRY_VERIFY2(console.windowTitle().contains("running: 1 done"),
                     qPrintable(console.windowTitle()));
        QString first, second;
        QTimer::singleShot(100, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box)
                first = box->text();
        });
        QTimer::singleShot(3000, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box)
                second = box->text();
        });
        console.close(); // returns when the question has gone
        QCOMPARE(first, QString("Stop the run?\n1 test is done so far."));
        QCOMPARE(second, QString("Stop the run?\n2 tests are done so far."));
        QVERIFY(finished.count() == 1 || finished.wait(10000));
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!console.StopAsked());
        QCOMPARE(console.ExitCode(), 0);
    }

    void theTitleIsTheScriptInTheFolder() {
        QCOMPARE(ConsoleWindow::TitleFor({"/C", "\"cr.bat\"  "}, "/data/tests"),
                 QString("/data/tests/cr.bat"));
        QCOMPARE(ConsoleWindow::TitleFor({"/c", "creach.bat 01"}, "/d"), QString("/d/creach.bat"));
        QCOMPARE(ConsoleWindow::TitleFor({"/C", "\"/x/my dir/cr.bat\""}, "/d"),
                 QString("/x/my dir/cr.bat"));
        QCOMPARE(ConsoleWindow::TitleFor({}, "/d"), QString());
    }

    void anInterpreterThatCannotStartIsSaidAndEnds() {
        ConsoleWindow console("/nonexistent/velmora-cmd", {});
        QSignalSpy finished(&console, &ConsoleWindow::finished);
        QVERIFY(finished.count() == 1 || finished.wait(10000));
        QVERIFY(console.toPlainText().startsWith("The command interpreter could not be started"));
    }
};

int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ConsoleWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "console_window_test.moc"
