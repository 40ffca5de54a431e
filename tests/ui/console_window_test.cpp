// The console window of a Create run on Qt's offscreen platform, against small interpreters
// that print, clear the screen and end with an exit code.
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/qt/console_window.h"

using ui::qt::ConsoleWindow;

namespace {

// Each case writes a small bash script into its own temporary directory and hands its path to
// ConsoleWindow as the interpreter, then waits for the finished signal and compares the exit code
// and the text left in the window. The case about the display starts the velmora-console program
// as a separate process instead, since it needs an environment of its own. The directory must
// outlive the run, because its destructor deletes the script.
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
        // The quotes and the two trailing blanks are part of the argument; they must reach the
        // interpreter as they stand, which the "args:" line below shows.
        ConsoleWindow console(interpreter, {"/C", "\"cr.bat\"  "});
        QSignalSpy finished(&console, &ConsoleWindow::finished);
        console.show();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toInt(), 3);
        QCOMPARE(console.ExitCode(), 3);
        QCOMPARE(console.windowTitle(), interpreter);
        // The line before the form feed is gone, each CR LF counts as one line break, standard
        // error stands among the output, and the last break leaves no empty line.
        QCOMPARE(console.toPlainText(),
                 QString("args: /C \"cr.bat\"  \nan error\n--- Done Test01 ---"));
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
        // The two last lines must be neighbours, so trimming takes lines from the old end and
        // drops none in between.
        QVERIFY(console.toPlainText().contains("--- Done Test29999 ---\n--- Done Test30000"));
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
        QProcess console;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // main() put "offscreen" into this process's environment; inherited, it would keep the
        // child from trying the display at all.
        environment.remove("QT_QPA_PLATFORM");
        environment.remove("WAYLAND_DISPLAY");
        environment.insert("DISPLAY", ":987"); // no server there
        environment.insert("VELMORA_CONSOLE_INTERPRETER", interpreter);
        console.setProcessEnvironment(environment);
        console.setWorkingDirectory(dir.path());
        console.start(QCoreApplication::applicationDirPath() + "/velmora-console",
                      {"/C", "cr.bat"});
        QVERIFY(console.waitForFinished(30000));
        QCOMPARE(console.exitStatus(), QProcess::NormalExit);
        QCOMPARE(console.exitCode(), 3);
        QVERIFY(QFileInfo(dir.filePath("made")).isDir());
        // Without a window the output passes through byte for byte, CR LF included.
        QCOMPARE(console.readAllStandardOutput(), QByteArray("ran\r\n"));
    }

    void anInterpreterThatCannotStartIsSaidAndEnds() {
        ConsoleWindow console("/nonexistent/velmora-cmd", {});
        QSignalSpy finished(&console, &ConsoleWindow::finished);
        // wait() returns true only for an emission that comes after it is called, so a signal
        // already recorded is counted first.
        QVERIFY(finished.count() == 1 || finished.wait(10000));
        QVERIFY(console.toPlainText().startsWith("The command interpreter could not be started"));
    }
};

int main(int argc, char **argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this has to come before
    // it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ConsoleWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "console_window_test.moc"
