// The console window of a Create run on Linux: it runs the command interpreter and shows what
// the scripts print as it comes, as Windows shows a batch file's console.
#pragma once

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTimer>

namespace ui::qt {

class ConsoleWindow : public QPlainTextEdit {
    Q_OBJECT

public:
    /// The most lines the window keeps; older ones scroll away for good.
    static constexpr int kScrollBack = 10000;

    /// Starts interpreter with arguments at once; the window's title is the interpreter's path.
    ConsoleWindow(const QString &interpreter, const QStringList &arguments,
                  QWidget *parent = nullptr);

    /// The interpreter's exit code once it has ended (-1 until then, or when it could not run).
    int ExitCode() const { return m_exitCode; }

signals:
    /// The interpreter has ended and everything it printed is shown.
    void finished(int exitCode);

private:
    void Read();
    void Show(); // puts what was read since the last time into the view, in one step

    QProcess m_process;
    QTimer m_paint;
    QByteArray m_pending;
    int m_exitCode = -1;
    bool m_lineEnded = false; // the text shown so far ended with a line break
};

} // namespace ui::qt
