// The console window of a Create run on Linux.
#include "ui/qt/console_window.h"

#include <QDir>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>

#include "platform/error_marks.h"

namespace ui::qt {

namespace {

constexpr int kPaintInterval = 40; // ms: output is shown at most this often
constexpr int kErrorLine = 1;      // the user state of a block the error stream wrote

QFont ConsoleFont() {
    QFont font;
    font.setFamilies({"Liberation Mono", "DejaVu Sans Mono", "Courier New", "monospace"});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(14);
    return font;
}

} // namespace

QString ConsoleWindow::TitleFor(const QStringList &arguments, const QString &folder) {
    const qsizetype command = arguments.indexOf(QRegularExpression("^/[cC]$"));
    if (command < 0 || command + 1 >= arguments.size())
        return {};
    // The script is the first word of the line, quoted or not.
    const QString line = arguments[command + 1].trimmed();
    QString script;
    if (line.startsWith('"'))
        script = line.mid(1, line.indexOf('"', 1) < 0 ? -1 : line.indexOf('"', 1) - 1);
    else
        script = line.section(' ', 0, 0);
    if (script.isEmpty())
        return {};
    return QDir::isAbsolutePath(script) ? script : QDir(folder).filePath(script);
}

ConsoleWindow::ConsoleWindow(const QString &interpreter, const QStringList &arguments,
                             QWidget *parent)
    : QPlainTextEdit(parent) {
    const QString title = TitleFor(arguments, QDir::currentPath());
    setWindowTitle(title.isEmpty() ? interpreter : title);
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setFont(ConsoleFont());
    // Lines wrap at the window's width, as in a console: no horizontal scroll bar.
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::black);
    colours.setColor(QPalette::Text, QColor(192, 192, 192));
    setPalette(colours);
    resize(680, 340);

    m_paint.setInterval(kPaintInterval);
    m_paint.setSingleShot(true);
    connect(&m_paint, &QTimer::timeout, this, &ConsoleWindow::Show);
    // Both streams come through one pipe, so they show in the order they were written; the
    // interpreter marks what it writes to its error stream.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(platform::kErrorMarksVariable, "1");
    m_process.setProcessEnvironment(environment);
    // The interpreter reads what is typed here, never the standard input of the program that
    // started the run.
    m_process.setInputChannelMode(QProcess::ManagedInputChannel);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &ConsoleWindow::Read);
    connect(&m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        Read();
        Show();
        m_exitCode = status == QProcess::NormalExit ? code : -1;
        emit finished(m_exitCode);
    });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            Append(tr("The command interpreter could not be started: %1\n")
                       .arg(m_process.errorString()),
                   true);
            m_wroteErrors = true;
            emit finished(m_exitCode);
        }
    });
    m_process.start(interpreter, arguments);
}

void ConsoleWindow::ShowEnded() {
    setWindowTitle(tr("%1 (finished)").arg(windowTitle()));
}

int ConsoleWindow::ErrorLines() const {
    int count = 0;
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next())
        count += block.userState() == kErrorLine;
    return count;
}

void ConsoleWindow::Read() {
    m_pending += m_process.readAllStandardOutput();
    // Painting is coalesced: a run prints far faster than anyone reads.
    if (!m_paint.isActive())
        m_paint.start();
}

void ConsoleWindow::Show() {
    const QByteArray start(platform::kErrorStart.data(),
                           static_cast<qsizetype>(platform::kErrorStart.size()));
    const QByteArray end(platform::kErrorEnd.data(),
                         static_cast<qsizetype>(platform::kErrorEnd.size()));
    QByteArray text;
    text.swap(m_pending);
    // A mark cut by the pipe waits for the rest of it.
    for (const QByteArray &mark : {start, end})
        for (qsizetype keep = mark.size() - 1; keep > 0; --keep)
            if (text.endsWith(mark.left(keep))) {
                m_pending = text.right(keep);
                text.chop(keep);
                break;
            }
    // A form feed is the scripts' cls: what came before it is cleared.
    const qsizetype formFeed = text.lastIndexOf('\f');
    if (formFeed >= 0) {
        clear();
        m_lineEnded = false;
        m_outputLines = 0;
        m_typed.clear();
        text.remove(0, formFeed + 1);
    }
    text.replace("\r\n", "\n");
    while (!text.isEmpty()) {
        const QByteArray &mark = m_inError ? end : start;
        const qsizetype at = text.indexOf(mark);
        QByteArray part = text.left(at < 0 ? text.size() : at);
        text.remove(0, at < 0 ? text.size() : at + mark.size());
        const bool error = m_inError;
        if (at >= 0)
            m_inError = !m_inError;
        m_wroteErrors |= error && !part.isEmpty();
        if (!error) {
            // Of a flood of output only the last lines could stay: drop the rest here.
            qsizetype first = part.size();
            for (int lines = 0; first > 0 && lines <= kScrollBack; --first)
                lines += part[first - 1] == '\n';
            if (first > 0)
                part.remove(0, first + 1);
        }
        if (!part.isEmpty())
            Append(QString::fromUtf8(part), error);
    }
    Trim();
}

void ConsoleWindow::Append(const QString &text, bool error) {
    QScrollBar *bar = verticalScrollBar();
    const bool following = bar->value() >= bar->maximum();
    // Output goes in with a cursor of its own, so the user's selection stays.
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    QString body = text;
    // The line break that ends the last line waits for the next text, so the view has no
    // empty line at its end.
    const bool ended = body.endsWith('\n');
    if (ended)
        body.chop(1);
    if (m_lineEnded)
        end.insertBlock();
    if (error) {
        const QStringList lines = body.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                end.insertBlock();
            end.insertText(lines[i]);
            end.block().setUserState(kErrorLine);
        }
    } else {
        end.insertText(body);
        m_outputLines += static_cast<int>(body.count('\n')) + (m_lineEnded ? 1 : 0);
    }
    m_lineEnded = ended;
    if (following)
        bar->setValue(bar->maximum());
}

void ConsoleWindow::Trim() {
    int excess = m_outputLines - kScrollBack;
    if (excess < kScrollBack / 10)
        return;
    QScrollBar *bar = verticalScrollBar();
    const bool following = bar->value() >= bar->maximum();
    const int value = bar->value();
    int removed = 0;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    QTextBlock block = document()->firstBlock();
    while (excess > 0 && block.isValid()) {
        if (block.userState() == kErrorLine) {
            block = block.next();
            continue;
        }
        // A run of output lines from here, never the last line of the view.
        QTextBlock after = block.next();
        int run = 1;
        while (run < excess && after.isValid() && after.userState() != kErrorLine) {
            after = after.next();
            ++run;
        }
        if (!after.isValid())
            break;
        cursor.setPosition(block.position());
        cursor.setPosition(after.position(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        block = cursor.block();
        excess -= run;
        removed += run;
        m_outputLines -= run;
    }
    cursor.endEditBlock();
    // The lines the user looks at stay in view while the oldest go.
    bar->setValue(following ? bar->maximum() : qMax(0, value - removed));
}

void ConsoleWindow::keyPressEvent(QKeyEvent *event) {
    const bool controlShift =
        event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
    if (event == QKeySequence::Copy || (controlShift && event->key() == Qt::Key_C)) {
        copy();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    if (m_process.state() == QProcess::Running &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        // Keys go to the interpreter as a console's do: echoed, edited with Backspace, and
        // sent as a line at Enter.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            m_process.write((m_typed + '\n').toUtf8());
            m_typed.clear();
            m_lineEnded = true;
            return;
        }
        if (event->key() == Qt::Key_Backspace) {
            if (!m_typed.isEmpty()) {
                m_typed.chop(1);
                end.deletePreviousChar();
            }
            return;
        }
        const QString typed = event->text();
        if (!typed.isEmpty() && typed.at(0).isPrint()) {
            if (m_lineEnded) {
                end.insertBlock();
                m_lineEnded = false;
                ++m_outputLines;
            }
            end.insertText(typed);
            m_typed += typed;
            verticalScrollBar()->setValue(verticalScrollBar()->maximum());
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event); // scrolling and selecting keys
}

} // namespace ui::qt
