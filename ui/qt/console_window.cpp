// The console window of a Create run on Linux.
#include "ui/qt/console_window.h"

#include <QScrollBar>

namespace ui::qt {

namespace {

constexpr int kPaintInterval = 40; // ms: output is shown at most this often

QFont ConsoleFont() {
    QFont font;
    font.setFamilies({"Liberation Mono", "DejaVu Sans Mono", "Courier New", "monospace"});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(14);
    return font;
}

} // namespace

ConsoleWindow::ConsoleWindow(const QString &interpreter, const QStringList &arguments,
                             QWidget *parent)
    : QPlainTextEdit(parent) {
    setWindowTitle(interpreter);
    setReadOnly(true);
    setFont(ConsoleFont());
    setMaximumBlockCount(kScrollBack);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::black);
    colours.setColor(QPalette::Text, QColor(192, 192, 192));
    setPalette(colours);
    resize(680, 340);

    m_paint.setInterval(kPaintInterval);
    m_paint.setSingleShot(true);
    connect(&m_paint, &QTimer::timeout, this, &ConsoleWindow::Show);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setInputChannelMode(QProcess::ForwardedInputChannel);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &ConsoleWindow::Read);
    connect(&m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        Read();
        Show();
        m_exitCode = status == QProcess::NormalExit ? code : -1;
        emit finished(m_exitCode);
    });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            appendPlainText(tr("The command interpreter could not be started: %1")
                                .arg(m_process.errorString()));
            emit finished(m_exitCode);
        }
    });
    m_process.start(interpreter, arguments);
}

void ConsoleWindow::Read() {
    m_pending += m_process.readAllStandardOutput();
    // Painting is coalesced: a run prints far faster than anyone reads.
    if (!m_paint.isActive())
        m_paint.start();
}

void ConsoleWindow::Show() {
    if (m_pending.isEmpty())
        return;
    QByteArray chunk;
    chunk.swap(m_pending);
    // A form feed is the scripts' cls: what came before it is cleared.
    const qsizetype formFeed = chunk.lastIndexOf('\f');
    if (formFeed >= 0) {
        clear();
        m_lineEnded = false;
        chunk.remove(0, formFeed + 1);
    }
    chunk.replace("\r\n", "\n");
    // Of a flood of lines only the last screenfuls could stay visible: drop the rest here.
    qsizetype start = chunk.size();
    for (int lines = 0; start > 0 && lines <= kScrollBack; --start)
        lines += chunk[start - 1] == '\n';
    if (start > 0)
        chunk.remove(0, start + 1);
    if (chunk.isEmpty())
        return;
    // The line break that ends the last line waits for the next text, so the view has no
    // empty line at its end.
    const bool ended = chunk.endsWith('\n');
    if (ended)
        chunk.chop(1);
    moveCursor(QTextCursor::End);
    insertPlainText((m_lineEnded ? QString("\n") : QString()) + QString::fromUtf8(chunk));
    m_lineEnded = ended;
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

} // namespace ui::qt
