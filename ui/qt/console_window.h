// The console window of a Create run on Linux: it runs the command interpreter and shows what
// the scripts print as it comes, as Windows shows a batch file's console, and takes what the
// user types as the interpreter's input.
#pragma once

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ui::qt {

/// The command interpreter of a run, started with both its output streams in one pipe and its
/// input in another, and ending with the process that started it.
struct StartedInterpreter {
    pid_t pid = -1;
    int output = -1; // what it prints, both streams in the order written
    int input = -1;  // what it reads
    int error = 0;   // errno when it could not be started
};
/// Starts interpreter with arguments in the current folder. Needs no toolkit, so a console
/// can start its run before the toolkit is ready: what the run prints waits in the pipe.
StartedInterpreter StartInterpreter(const std::string &interpreter,
                                    const std::vector<std::string> &arguments);

class ConsoleWindow : public QPlainTextEdit {
    Q_OBJECT

public:
    /// The lines of standard output the window keeps at least; older ones scroll away. Lines
    /// of the error stream are all kept, whatever their count.
    static constexpr int kScrollBack = 100000;
    /// The characters of a line the window shows; of a longer one it says how many more there
    /// were. A console neither lays out nor holds a line of millions of characters in time.
    static constexpr qsizetype kLongestLine = 65536;

    /// Starts interpreter with arguments at once in the current folder.
    ConsoleWindow(const QString &interpreter, const QStringList &arguments,
                  QWidget *parent = nullptr);
    /// Shows the run of an interpreter started already (named interpreter, with arguments).
    ConsoleWindow(StartedInterpreter run, const QString &interpreter, const QStringList &arguments,
                  QWidget *parent = nullptr);
    ~ConsoleWindow() override;

    /// Follows the run of the program that started this console over its run channel: says
    /// there how the interpreter ended, shows the outcome it answers with, and stops the run
    /// when that program ends first. Call before the interpreter can end.
    void WatchRun(int channel);
    /// The interpreter's exit code once it has ended (-1 until then, or when it could not run).
    int ExitCode() const { return m_exitCode; }
    /// True when the user closed the window during the run and agreed to stop it.
    bool StopAsked() const { return m_stopAsked; }
    /// True when the run ended before the end of its scripts: stopped from outside, or its
    /// program ended.
    bool EndedEarly() const { return m_endedEarly; }
    /// Moves the cursor to the next (or previous) line of the error stream and shows it.
    bool GoToError(bool forward);
    /// True when the run wrote anything to its error stream.
    bool WroteErrors() const { return m_wroteErrors; }
    /// The lines of the error stream shown now.
    int ErrorLines() const;
    /// The window's title for a run: the script's path in the folder, as the system's console
    /// shows the batch file it runs ("/C" and the script's line are the arguments).
    static QString TitleFor(const QStringList &arguments, const QString &folder);
    /// Says that the run is over, for the window that stays open after it: in the title, and
    /// in its last lines, which end in kPressAnyKey; a key then closes it.
    void ShowEnded();

signals:
    /// The interpreter has ended, with this exit code (-1 when a signal ended it), before what
    /// it printed last is shown.
    void exited(int exitCode);
    /// The interpreter has ended and everything it printed is shown.
    void finished(int exitCode);
    /// The outcome of a watched run is shown; keep says the window should stay open (some
    /// test is incomplete, the run wrote errors or ended early).
    void outcomeShown(bool keep);
    /// The program that started the run has started another: this console is to close.
    void closeAsked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void Read();
    bool ReadSome(); // one read; false when nothing more has come, or at the end
    void Ended();    // the interpreter's output has ended: collects its end and tells
    bool Running() const { return m_run.pid > 0 && !m_ended; }
    void Kill();
    static constexpr int kKillGraceMs = 1000;
    void Show(); // puts what was read since the last time into the view, in one step
    void Append(const QString &text, bool error);
    /// Appends what the error stream wrote, a line each: an error, or a plain notice.
    void AppendErrors(const QByteArray &part);
    /// The text with each line cut at the longest a line is shown, and where a cut line ends,
    /// how much of it was not shown.
    QString CutLongLines(const QString &text);
    /// Ends a cut line that the next text will not end: says how much of it was not shown.
    void EndCutLine();
    /// Shows the end of the text, which the view follows while the user has not scrolled away.
    void FollowEnd();
    void Trim(); // drops the oldest lines of standard output beyond the scroll-back
    void ReadChannel();
    void ShowOutcome(); // the outcome read from the channel, once it is whole
    void UpdateTitle();
    QString StopQuestionText() const;

    StartedInterpreter m_run;
    std::unique_ptr<QSocketNotifier> m_outputReady;
    QTimer m_paint;
    QTimer m_readAgain; // reads again after kReadInterval
    QByteArray m_pending;
    std::size_t m_pendingLine = 0; // bytes read of the line the run is printing
    bool m_inError = false;        // between the interpreter's error marks
    QString m_typed;               // the line being typed: echoed, and sent at Enter
    int m_exitCode = -1;
    bool m_lineEnded = false;  // the text shown so far ended with a line break
    qsizetype m_lineShown = 0; // characters of the last line shown so far
    qint64 m_lineHidden = 0;   // and of it not shown
    bool m_wroteErrors = false;
    int m_outputLines = 0; // lines of standard output in the view
    int m_errorLines = 0;  // lines of the error stream in the view
    qint64 m_testsDone = 0;
    qint64 m_testsInRun = 0;   // as Velmora tells it; 0 when not told
    QString m_title;           // the script's path
    bool m_ended = false;      // the interpreter has ended
    bool m_titleEnded = false; // the last lines say the run is over: a key closes it
    int m_channel = -1;
    std::unique_ptr<QSocketNotifier> m_channelReady;
    QByteArray m_outcome;
    bool m_outcomeShown = false;
    QMessageBox *m_stopQuestion = nullptr; // open while the user is asked to stop the run
    bool m_ownerGone = false, m_stopAsked = false, m_endedEarly = false;
};

} // namespace ui::qt
