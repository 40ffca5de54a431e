// velmora-console: the console window of a Create run on Linux. It starts velmora-cmd, which
// lies beside it, with its own arguments, shows what the scripts print, and ends with the
// interpreter's exit code when it ends.
#include <cstdlib>
#include <string>
#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QTimer>

#include "platform/system.h"
#include "platform/posix/interpreter_path.h"
#include "platform/run_channel.h"
#include "ui/qt/console_window.h"
#include "ui/qt/icon.h"

namespace {

// Without a display the run goes on without a window: the interpreter takes this process's
// place, streams and all.
[[noreturn]] void RunWithoutWindow(const std::string &interpreter, char **argv) {
    std::vector<char *> args{const_cast<char *>(interpreter.c_str())};
    for (char **arg = argv + 1; *arg; ++arg)
        args.push_back(*arg);
    args.push_back(nullptr);
    execv(interpreter.c_str(), args.data());
    std::_Exit(127);
}

// The run's window may outlive the run: this process, the one the program that started the
// run waits for, ends with the interpreter's exit code as soon as it is known, and the window
// lives on in a child of its own until the user closes it. Gives the pipe's writing end in the
// child; the parent never returns.
int Detach() {
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0)
        return -1; // no window of its own then: the run ends with the window
    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        return -1;
    }
    if (child == 0) {
        close(channel[0]);
        return channel[1];
    }
    close(channel[1]);
    unsigned char code = 0;
    ssize_t got;
    do
        got = read(channel[0], &code, 1);
    while (got < 0 && errno == EINTR);
    if (got == 1)
        std::_Exit(code);
    // The child ended or became the interpreter without saying: its own status tells.
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    std::_Exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

// The run channel Velmora gave this console, or -1. Neither the variable nor the socket
// reaches the interpreter.
int TakeRunChannel() {
    const char *named = std::getenv(platform::kRunChannelVariable);
    const bool given = named && std::string(named) == std::to_string(platform::kRunChannelDescriptor);
    unsetenv(platform::kRunChannelVariable);
    if (!given || fcntl(platform::kRunChannelDescriptor, F_SETFD, FD_CLOEXEC) != 0)
        return -1;
    return platform::kRunChannelDescriptor;
}

// The window may outlive the program that started the run: it keeps none of that program's
// streams open, so a caller waiting for their end does not wait for the window.
void LetGoOfStreams() {
    const int nowhere = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nowhere < 0)
        return;
    for (int stream = 0; stream <= 2; ++stream)
        dup2(nowhere, stream);
    close(nowhere);
}

} // namespace

int main(int argc, char **argv) {
    const int channel = TakeRunChannel();
    // Only the interpreter installed with this program is started.
    const std::string interpreter = platform::InterpreterPath();
    if (interpreter.empty())
        return 127;
    if (!platform::DisplayAvailable())
        RunWithoutWindow(interpreter, argv);
    const int done = Detach(); // before any thread of the toolkit starts
    // The environment may name a display that cannot be reached; trying it tells. Qt then
    // takes the next platform of the list, the window-free one, and the run goes on without a
    // window, as it does with no display at all.
    const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
    const bool windowFreeAsked = asked.startsWith("offscreen") || asked.startsWith("minimal");
    if (!windowFreeAsked)
        qputenv("QT_QPA_PLATFORM",
                (!asked.isEmpty()                  ? asked
                 : qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ? QByteArray("wayland;xcb")
                                                                : QByteArray("xcb")) +
                    ";offscreen");
    Q_INIT_RESOURCE(velmora);
    QApplication application(argc, argv);
    if (!windowFreeAsked && QGuiApplication::platformName() == QLatin1String("offscreen")) {
        if (asked.isEmpty())
            qunsetenv("QT_QPA_PLATFORM");
        else
            qputenv("QT_QPA_PLATFORM", asked);
        RunWithoutWindow(interpreter, argv);
    }
    QApplication::setWindowIcon(ui::qt::WindowIcon());
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    ui::qt::ConsoleWindow console(QString::fromStdString(interpreter), arguments);
    if (channel >= 0)
        console.WatchRun(channel);
    int code = -1;
    const bool seen = !windowFreeAsked; // on a window-free platform no one sees the window
    auto closeSoon = [&] { QTimer::singleShot(400, &application, &QApplication::quit); };
    QObject::connect(&console, &ui::qt::ConsoleWindow::finished, [&](int exitCode) {
        code = exitCode < 0 ? 1 : exitCode;
        if (done >= 0) {
            const auto byte = static_cast<unsigned char>(code);
            (void)!write(done, &byte, 1);
            close(done);
        }
        if (console.StopAsked()) {
            application.quit(); // the user closed the window and stopped the run
            return;
        }
        if (channel >= 0)
            return; // the outcome decides
        // A run that wrote errors keeps its window until the user closes it, so the user can
        // read which tests failed; another closes a moment after its last lines show.
        if (console.WroteErrors() && seen)
            console.ShowEnded();
        else
            closeSoon();
    });
    // With its outcome, a run that left a test incomplete, wrote errors or ended early keeps
    // its window; another closes by itself. On a window-free platform no one could read or
    // close a window that stays.
    QObject::connect(&console, &ui::qt::ConsoleWindow::outcomeShown, [&](bool keep) {
        if (keep && seen)
            console.ShowEnded();
        else
            closeSoon();
    });
    if (done >= 0)
        LetGoOfStreams(); // the window's own process, detached from the run's
    console.show();
    application.exec();
    return code < 0 ? 1 : code;
}
