// The console window of a Create run on Linux.
#include "ui/qt/console_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

#include "cmdlang/console_rules.h"
#include "cmdlang/error_marks.h"
#include "core/text.h"
#include "platform/posix/child_process.h"
#include "platform/run_channel.h"

namespace ui::qt {

namespace {

constexpr int kPaintInterval = 40; // ms: output is shown at most this often
constexpr int kReadInterval = 10;  // ms: output is read at most this often
constexpr int kErrorLine = 1;      // the user state of a block the error stream wrote

// The platform's colour for errors, light enough to read on the console's black.
const QColor kErrorColour(255, 96, 96);

// A text of the protocols with Velmora and the interpreter, as the bytes the console reads.
QByteArray Bytes(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

const QByteArray kDoneMark = Bytes(cmd::kDoneMark);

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

StartedInterpreter StartInterpreter(const std::string &interpreter,
                                    const std::vector<std::string> &arguments) {
    StartedInterpreter run;
    int output[2], input[2];
    if (pipe2(output, O_CLOEXEC) != 0) {
        run.error = errno;
        return run;
    }
    if (pipe2(input, O_CLOEXEC) != 0) {
        run.error = errno;
        for (int fd : {output[0], output[1]})
            ::close(fd);
        return run;
    }
    // Room for what a run prints while the console's toolkit starts.
    fcntl(output[0], F_SETPIPE_SZ, 1 << 20);
    // The interpreter marks what goes to its error stream, and ends with the console's
    // process, however that ends.
    platform::ChildStart start;
    start.program = interpreter;
    start.argv.push_back(interpreter);
    start.argv.insert(start.argv.end(), arguments.begin(), arguments.end());
    start.environment = platform::EnvironmentWithout({cmd::kErrorMarksVariable});
    start.environment.push_back(std::string(cmd::kErrorMarksVariable) + "=1");
    start.descriptors = {{0, input[0]}, {1, output[1]}, {2, output[1]}};
    const platform::StartedChild child = platform::StartChild(start);
    for (int fd : {output[1], input[0]})
        ::close(fd);
    run.pid = child.pid;
    run.error = child.error;
    if (run.pid < 0) {
        ::close(output[0]);
        ::close(input[1]);
        return run;
    }
    run.output = output[0];
    run.input = input[1];
    fcntl(run.input, F_SETFL, O_NONBLOCK); // typing never holds the window
    return run;
}

namespace {

std::vector<std::string> Utf8(const QStringList &texts) {
    std::vector<std::string> out;
    for (const QString &text : texts)
        out.push_back(text.toStdString());
    return out;
}

} // namespace

ConsoleWindow::ConsoleWindow(const QString &interpreter, const QStringList &arguments,
                             QWidget *parent)
    : ConsoleWindow(StartInterpreter(interpreter.toStdString(), Utf8(arguments)), interpreter,
                    arguments, parent) {}

namespace {

// The console as screen readers see it: a frame named by its title, holding the run's text.
class AccessibleConsole final : public QAccessibleWidget {
public:
    explicit AccessibleConsole(ConsoleWindow *console)
        : QAccessibleWidget(console, QAccessible::Window) {}

    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(Console()->viewport()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        return child && child->object() == Console()->viewport() ? 0 : -1;
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name)
            return Console()->windowTitle();
        return QAccessibleWidget::text(kind);
    }

private:
    ConsoleWindow *Console() const { return static_cast<ConsoleWindow *>(widget()); }
};

// The run's text inside the frame: read-only, many lines, with its caret and selection.
class AccessibleConsoleText final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleConsoleText(QWidget *viewport)
        : QAccessibleWidget(viewport, QAccessible::EditableText) {}

    void *interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessibleInterface *parent() const override {
        return QAccessible::queryAccessibleInterface(Console());
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        s.focusable = true;
        s.focused = Console()->hasFocus();
        return s;
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name)
            return Console()->windowTitle();
        return QAccessibleWidget::text(kind);
    }

    void selection(int index, int *start, int *end) const override {
        const QTextCursor cursor = Console()->textCursor();
        *start = index == 0 && cursor.hasSelection() ? cursor.selectionStart() : 0;
        *end = index == 0 && cursor.hasSelection() ? cursor.selectionEnd() : 0;
    }
    int selectionCount() const override { return Console()->textCursor().hasSelection(); }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override {
        QTextCursor cursor = Console()->textCursor();
        cursor.clearSelection();
        Console()->setTextCursor(cursor);
    }
    void setSelection(int, int start, int end) override {
        QTextCursor cursor(Console()->document());
        cursor.setPosition(Clamped(start));
        cursor.setPosition(Clamped(end), QTextCursor::KeepAnchor);
        Console()->setTextCursor(cursor);
    }
    int cursorPosition() const override { return Console()->textCursor().position(); }
    void setCursorPosition(int position) override { setSelection(0, position, position); }
    QString text(int start, int end) const override {
        return Console()->toPlainText().mid(start, end - start);
    }
    int characterCount() const override { return Console()->document()->characterCount() - 1; }
    QRect characterRect(int offset) const override {
        QTextCursor cursor(Console()->document());
        cursor.setPosition(Clamped(offset));
        const QRect rect = Console()->cursorRect(cursor);
        return QRect(Console()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint &point) const override {
        const QPoint local = Console()->viewport()->mapFromGlobal(point);
        if (!Console()->viewport()->rect().contains(local))
            return -1;
        return Console()->cursorForPosition(local).position();
    }
    void scrollToSubstring(int start, int) override {
        setCursorPosition(start);
        Console()->ensureCursorVisible();
    }
    QString attributes(int offset, int *start, int *end) const override {
        *start = *end = offset;
        return {};
    }

private:
    ConsoleWindow *Console() const {
        return static_cast<ConsoleWindow *>(widget()->parentWidget());
    }
    int Clamped(int offset) const { return qBound(0, offset, characterCount()); }
};

QAccessibleInterface *ConsoleAccessibility(const QString &, QObject *object) {
    if (auto *console = qobject_cast<ConsoleWindow *>(object))
        return new AccessibleConsole(console);
    if (auto *viewport = qobject_cast<QWidget *>(object);
        viewport && qobject_cast<ConsoleWindow *>(viewport->parentWidget()) &&
        static_cast<QPlainTextEdit *>(viewport->parentWidget())->viewport() == viewport)
        return new AccessibleConsoleText(viewport);
    return nullptr;
}

} // namespace

ConsoleWindow::ConsoleWindow(StartedInterpreter run, const QString &interpreter,
                             const QStringList &arguments, QWidget *parent)
    : QPlainTextEdit(parent), m_run(run) {
    static const bool accessible = (QAccessible::installFactory(ConsoleAccessibility), true);
    (void)accessible;
    const QString title = TitleFor(arguments, QDir::currentPath());
    m_title = title.isEmpty() ? interpreter : title;
    setWindowTitle(m_title);
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setFont(ConsoleFont());
    // Lines wrap at the window's width, as in a console: no horizontal scroll bar, and a row
    // breaks at the last column whatever the word (which also lays out a line of millions of
    // characters without a blank in it in one pass, where breaking between words looks for a
    // blank again for every row).
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::black);
    colours.setColor(QPalette::Text, QColor(192, 192, 192));
    setPalette(colours);
    resize(680, 340);

    m_paint.setInterval(kPaintInterval);
    m_paint.setSingleShot(true);
    connect(&m_paint, &QTimer::timeout, this, &ConsoleWindow::Show);
    if (m_run.pid < 0) {
        // Said once whoever waits for the end is listening.
        QTimer::singleShot(0, this, [this] {
            Append(tr("The command interpreter could not be started: %1\n")
                       .arg(QString::fromLocal8Bit(std::strerror(m_run.error))),
                   true);
            m_wroteErrors = true;
            m_ended = true;
            emit finished(m_exitCode);
        });
        return;
    }
    // Both streams come through one pipe, so they show in the order they were written; the
    // interpreter marks what it writes to its error stream.
    m_outputReady = std::make_unique<QSocketNotifier>(m_run.output, QSocketNotifier::Read);
    connect(m_outputReady.get(), &QSocketNotifier::activated, this, &ConsoleWindow::Read);
    // The interpreter writes each line as it ends: the window takes what has come at most
    // every kReadInterval, all of it at once, so that a run of many short lines wakes it a
    // hundred times a second, not once a line (and the interpreter's writes wake no one).
    fcntl(m_run.output, F_SETFL, fcntl(m_run.output, F_GETFL) | O_NONBLOCK);
    m_readAgain.setInterval(kReadInterval);
    m_readAgain.setSingleShot(true);
    connect(&m_readAgain, &QTimer::timeout, this, [this] {
        if (m_outputReady)
            m_outputReady->setEnabled(true);
    });
}

ConsoleWindow::~ConsoleWindow() {
    // Nothing reads its output any more: one still writing would never take the signal.
    if (Running())
        platform::EndChild(m_run.pid, kKillGraceMs);
    for (int fd : {m_run.output, m_run.input})
        if (fd >= 0)
            ::close(fd);
}

// The interpreter writes what it has printed and then ends by the signal; one that has not
// ended a moment later is killed.
void ConsoleWindow::Kill() {
    if (!Running())
        return;
    const pid_t pid = m_run.pid;
    platform::AskToEnd(pid);
    QTimer::singleShot(kKillGraceMs, this, [this, pid] {
        if (Running() && m_run.pid == pid)
            platform::ForceEnd(pid);
    });
}

void ConsoleWindow::Ended() {
    m_outputReady.reset();
    ::close(m_run.output);
    m_run.output = -1;
    // Its output ends when it does: its status follows at once.
    const platform::ChildEnd ended = platform::WaitForChild(m_run.pid);
    const bool normal = ended.exited;
    m_exitCode = normal ? ended.code : -1;
    platform::RunEnd end = normal ? platform::RunEnd::Finished : platform::RunEnd::Stopped;
    if (m_stopAsked)
        end = platform::RunEnd::ConsoleClosed;
    m_endedEarly = m_ownerGone || end != platform::RunEnd::Finished;
    if (m_channel >= 0 && !m_ownerGone) {
        const std::string line =
            std::string(platform::kEndLine) + std::string(platform::EndWord(end)) + "\n";
        if (send(m_channel, line.data(), line.size(), MSG_NOSIGNAL) < 0)
            m_ownerGone = true;
    }
    // How it ended is told first; the last lines it printed show after.
    emit exited(m_exitCode);
    Show();
    EndCutLine();
    m_ended = true;
    UpdateTitle();
    // A question whether to stop the run has nothing left to ask.
    if (m_stopQuestion)
        m_stopQuestion->reject();
    emit finished(m_exitCode);
    if (m_ownerGone) {
        // No outcome comes: the program that started the run is gone.
        Append("\n" + QString::fromUtf8(cmd::kVelmoraEnded.data(), cmd::kVelmoraEnded.size()) +
                   "\n",
               false);
        m_endedEarly = true;
        emit outcomeShown(true);
    }
    // Otherwise the outcome comes over the channel, whose notifier is still listening.
}

void ConsoleWindow::WatchRun(int channel) {
    m_channel = channel;
    m_channelReady = std::make_unique<QSocketNotifier>(channel, QSocketNotifier::Read);
    connect(m_channelReady.get(), &QSocketNotifier::activated, this, &ConsoleWindow::ReadChannel);
}

void ConsoleWindow::ReadChannel() {
    if (m_channel < 0)
        return;
    char buffer[4096];
    ssize_t got;
    while ((got = recv(m_channel, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
        m_outcome.append(buffer, got);
    const bool open = got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
    const QByteArray end = '\n' + Bytes(platform::kOutcomeEnd) + '\n';
    // During the run, Velmora's window may stop it, as a close of this window does when the
    // user says Yes; this window stays with the outcome then.
    const QByteArray stop = Bytes(platform::kStopLine) + '\n';
    if (!m_ended && m_outcome.startsWith(stop)) {
        m_outcome.remove(0, stop.size());
        Kill();
    }
    // Before the run's output, how many tests it makes, for the title.
    const QByteArray tests = Bytes(platform::kTestsLine);
    if (m_outcome.startsWith(tests) && m_outcome.contains('\n')) {
        const qsizetype end = m_outcome.indexOf('\n');
        m_testsInRun = m_outcome.mid(tests.size(), end - tests.size()).toLongLong();
        m_outcome.remove(0, end + 1);
        UpdateTitle();
    }
    const qsizetype outcomeEnd = m_outcome.indexOf(end);
    if (outcomeEnd >= 0 && !m_outcomeShown && m_ended) {
        m_outcomeShown = true;
        const QByteArray after = m_outcome.mid(outcomeEnd + end.size());
        m_outcome.truncate(outcomeEnd);
        ShowOutcome();
        m_outcome = after;
    }
    // After the outcome, Velmora's next run closes this console.
    if (m_outcomeShown && m_outcome.startsWith(Bytes(platform::kCloseLine) + '\n')) {
        emit closeAsked();
        return;
    }
    if (open)
        return;
    // The end of the stream: during the run, the program that started it has ended, and the
    // run ends with it; after it, what came of the outcome is all there is.
    m_channelReady.reset();
    ::close(m_channel);
    m_channel = -1;
    if (!m_ended) {
        m_ownerGone = true;
        Kill();
        return;
    }
    if (!m_outcomeShown) {
        m_outcomeShown = true;
        ShowOutcome();
    }
}

void ConsoleWindow::ShowOutcome() {
    const QList<QByteArray> lines = m_outcome.split('\n');
    const bool incomplete =
        !lines.isEmpty() && lines.first() == Bytes(platform::kOutcomeIncomplete);
    QString text;
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (!lines[i].isEmpty())
            text += QString::fromUtf8(lines[i]) + '\n';
    if (!text.isEmpty())
        Append((m_lineEnded || document()->isEmpty() ? QString() : QString("\n")) + text, false);
    emit outcomeShown(incomplete || m_wroteErrors || m_endedEarly);
}

void ConsoleWindow::ShowEnded() {
    if (m_titleEnded)
        return;
    m_titleEnded = true;
    UpdateTitle();
    // The run is over: how many error lines it showed, for one whose errors scrolled away,
    // and how the window goes.
    const QString last = m_lineEnded || document()->isEmpty() ? QString() : QString("\n");
    Append(last + QString::fromStdString(
                      cmd::EndLines(static_cast<std::uint64_t>(m_errorLines), "\n")),
           false);
}

void ConsoleWindow::UpdateTitle() {
    setWindowTitle(QString::fromStdString(cmd::ConsoleTitle(
        m_title.toStdString(), !m_ended, m_endedEarly, static_cast<std::uint64_t>(m_testsDone),
        static_cast<std::uint64_t>(m_testsInRun), static_cast<std::uint64_t>(m_errorLines))));
}

int ConsoleWindow::ErrorLines() const {
    return m_errorLines;
}

bool ConsoleWindow::GoToError(bool forward) {
    QTextBlock block = textCursor().block();
    if (!block.isValid())
        return false;
    for (block = forward ? block.next() : block.previous(); block.isValid();
         block = forward ? block.next() : block.previous())
        if (block.userState() == kErrorLine) {
            QTextCursor cursor(block);
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            setTextCursor(cursor);
            ensureCursorVisible();
            return true;
        }
    return false;
}

void ConsoleWindow::closeEvent(QCloseEvent *event) {
    if (!Running()) {
        event->accept();
        return;
    }
    // Closing the window would stop the run: the user says first. The question follows the
    // run's count, and goes by itself when the run ends meanwhile.
    event->ignore();
    if (m_stopQuestion)
        return;
    QMessageBox question(QMessageBox::Question, m_title, StopQuestionText(),
                         QMessageBox::Yes | QMessageBox::No, this);
    question.setDefaultButton(QMessageBox::No);
    m_stopQuestion = &question;
    const int answer = question.exec();
    m_stopQuestion = nullptr;
    if (answer != QMessageBox::Yes || !Running())
        return;
    m_stopAsked = true;
    hide();
    Kill();
}

// The count the scripts' lines give, as the console has always said it.
QString ConsoleWindow::StopQuestionText() const {
    return QString::fromUtf8(cmd::kStopQuestion) + "\n" +
           QString::fromStdString(cmd::StopCount(static_cast<std::uint64_t>(m_testsDone), 0));
}

void ConsoleWindow::contextMenuEvent(QContextMenuEvent *event) {
    std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    menu->addSeparator();
    QAction *next = menu->addAction(tr("Next Error"), [this] { GoToError(true); });
    next->setShortcut(Qt::Key_F8);
    QAction *previous = menu->addAction(tr("Previous Error"), [this] { GoToError(false); });
    previous->setShortcut(Qt::SHIFT | Qt::Key_F8);
    next->setEnabled(m_errorLines > 0);
    previous->setEnabled(m_errorLines > 0);
    menu->exec(event->globalPos());
}

void ConsoleWindow::Read() {
    // What has come in one go, up to a pipe's worth: more waits for the next read.
    for (int reads = 0; reads < 16 && m_run.output >= 0; ++reads)
        if (!ReadSome())
            return;
    if (m_outputReady) {
        m_outputReady->setEnabled(false);
        m_readAgain.start();
    }
}

bool ConsoleWindow::ReadSome() {
    char buffer[65536];
    ssize_t got;
    while ((got = read(m_run.output, buffer, sizeof buffer)) < 0 && errno == EINTR) {
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return false; // all that has come is read
    if (got <= 0) {
        Ended();
        return false;
    }
    m_pending.append(buffer, got);
    const std::string_view read(buffer, static_cast<std::size_t>(got));
    const std::size_t lineEnd = read.rfind('\n');
    m_pendingLine =
        lineEnd == std::string_view::npos ? m_pendingLine + read.size() : read.size() - lineEnd - 1;
    // A line far longer than is shown goes in at once, cut, so it is never held whole.
    if (m_pendingLine > kLongestLine * 16) {
        m_pendingLine = 0;
        m_paint.stop();
        Show();
        return true;
    }
    // Painting is coalesced: a run prints far faster than anyone reads.
    if (!m_paint.isActive())
        m_paint.start();
    return true;
}

void ConsoleWindow::Show() {
    const QByteArray start = Bytes(cmd::kErrorStart), end = Bytes(cmd::kErrorEnd);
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
        m_lineShown = 0;
        m_lineHidden = 0;
        m_outputLines = 0;
        m_errorLines = 0;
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
        if (error) {
            AppendErrors(part);
            continue;
        }
        m_testsDone += part.count(kDoneMark);
        // Of a flood of output only the last lines could stay: drop the rest here.
        qsizetype first = part.size();
        for (int lines = 0; first > 0 && lines <= kScrollBack; --first)
            lines += part[first - 1] == '\n';
        if (first > 0)
            part.remove(0, first + 1);
        if (!part.isEmpty())
            Append(QString::fromUtf8(part), false);
    }
    Trim();
    UpdateTitle();
    if (m_stopQuestion)
        m_stopQuestion->setText(StopQuestionText());
}

void ConsoleWindow::AppendErrors(const QByteArray &part) {
    // A line that a folder is there already is a plain line: a Create over its own folders.
    for (qsizetype from = 0; from < part.size();) {
        const qsizetype end = part.indexOf('\n', from);
        const qsizetype next = end < 0 ? part.size() : end + 1;
        const QByteArray line = part.mid(from, next - from);
        const bool notice = cmd::IsFolderThereNotice(
            std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
        m_wroteErrors |= !notice;
        Append(QString::fromUtf8(line), !notice);
        from = next;
    }
}

namespace {

QString NotShown(qint64 characters) {
    return ConsoleWindow::tr(" [and %1 more characters]")
        .arg(QString::fromStdString(core::Grouped(static_cast<std::uint64_t>(characters))));
}

} // namespace

QString ConsoleWindow::CutLongLines(const QString &text) {
    // Most texts have no line that goes past the longest: they go in as they are.
    qsizetype shown = m_lineShown, from = 0;
    bool fits = m_lineHidden == 0;
    for (qsizetype at; fits && (at = text.indexOf('\n', from)) >= 0; from = at + 1, shown = 0)
        fits = shown + (at - from) <= kLongestLine;
    if (fits && shown + (text.size() - from) <= kLongestLine) {
        m_lineShown = shown + (text.size() - from);
        return text;
    }
    QString out;
    for (from = 0; from <= text.size();) {
        qsizetype at = text.indexOf('\n', from);
        const qsizetype end = at < 0 ? text.size() : at;
        qsizetype take = std::min(end - from, kLongestLine - m_lineShown);
        if (take > 0 && take < end - from && text.at(from + take - 1).isHighSurrogate())
            --take; // a character is never cut in two
        out += QStringView(text).mid(from, take);
        m_lineShown += take;
        m_lineHidden += end - from - take;
        if (at < 0)
            break;
        if (m_lineHidden > 0)
            out += NotShown(m_lineHidden);
        out += '\n';
        m_lineShown = 0;
        m_lineHidden = 0;
        from = at + 1;
    }
    return out;
}

void ConsoleWindow::EndCutLine() {
    if (m_lineHidden > 0) {
        QScrollBar *bar = verticalScrollBar();
        const bool following = bar->value() >= bar->maximum();
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        end.insertText(NotShown(m_lineHidden));
        if (following)
            FollowEnd();
    }
    m_lineShown = 0;
    m_lineHidden = 0;
}

void ConsoleWindow::Append(const QString &text, bool error) {
    QScrollBar *bar = verticalScrollBar();
    const bool following = bar->value() >= bar->maximum();
    // Output goes in with a cursor of its own, so the user's selection stays.
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    QString body = CutLongLines(text);
    // The line break that ends the last line waits for the next text, so the view has no
    // empty line at its end.
    const bool ended = body.endsWith('\n');
    if (ended)
        body.chop(1);
    if (m_lineEnded)
        end.insertBlock();
    if (error) {
        QTextCharFormat errorText;
        errorText.setForeground(kErrorColour);
        const QStringList lines = body.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                end.insertBlock();
            end.insertText(lines[i], errorText);
            if (end.block().userState() != kErrorLine)
                ++m_errorLines;
            end.block().setUserState(kErrorLine);
        }
    } else {
        end.insertText(body, QTextCharFormat());
        m_outputLines += static_cast<int>(body.count('\n')) + (m_lineEnded ? 1 : 0);
    }
    m_lineEnded = ended;
    if (following)
        FollowEnd();
}

void ConsoleWindow::FollowEnd() {
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->maximum());
    // A line that wraps into many rows is measured once it is laid out, after this: the view
    // goes to its end again then, unless the user scrolled away meanwhile.
    QMetaObject::invokeMethod(
        this,
        [bar, at = bar->value()] {
            if (bar->value() == at)
                bar->setValue(bar->maximum());
        },
        Qt::QueuedConnection);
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

namespace {

// Once the run is over any key closes the window, as in a console, but for the keys that
// read it: scrolling, and the modifiers of a copy.
bool ClosesTheWindow(const QKeyEvent &event) {
    switch (event.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return false;
    default:
        return !event.text().isEmpty() || event.key() == Qt::Key_Escape;
    }
}

} // namespace

void ConsoleWindow::keyPressEvent(QKeyEvent *event) {
    const bool controlShift = event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
    if (event == QKeySequence::Copy || (controlShift && event->key() == Qt::Key_C)) {
        copy();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    if (event->key() == Qt::Key_F8 && !(event->modifiers() & ~Qt::ShiftModifier)) {
        GoToError(!(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    if (m_titleEnded && !Running() && ClosesTheWindow(*event)) {
        close();
        return;
    }
    if (Running() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        // Keys go to the interpreter as a console's do: echoed, edited with Backspace, and
        // sent as a line at Enter.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            const QByteArray line = (m_typed + '\n').toUtf8();
            (void)!write(m_run.input, line.constData(), static_cast<std::size_t>(line.size()));
            m_typed.clear();
            EndCutLine();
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
