// velmora-console: the console window of a Create run on Linux. It starts velmora-cmd, which
// lies beside it, with its own arguments, shows what the scripts print, and ends with the
// interpreter's exit code when it ends.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QTimer>

#include "app/session_bus.h"
#include "platform/posix/interpreter_path.h"
#include "platform/run_channel.h"
#include "platform/system.h"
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

// The display named could not be reached after the run had started: what the run prints goes
// to this process's own output (its errors in the red the interpreter marks them with for the
// window, as a terminal shows it), and its exit code ends the run as a window's would.
[[noreturn]] void RelayWithoutWindow(const ui::qt::StartedInterpreter &run, int done) {
    int status = 1;
    if (run.pid > 0) {
        char buffer[65536];
        ssize_t got;
        while ((got = read(run.output, buffer, sizeof buffer)) != 0) {
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                break;
            for (ssize_t put = 0; put < got;) {
                const ssize_t wrote = write(1, buffer + put, static_cast<std::size_t>(got - put));
                if (wrote > 0)
                    put += wrote;
                else if (wrote == 0 || errno != EINTR)
                    break; // the output is closed: the run goes on, unseen
            }
        }
        int waited = 0;
        while (waitpid(run.pid, &waited, 0) < 0 && errno == EINTR) {
        }
        status = WIFEXITED(waited) ? WEXITSTATUS(waited) : 1;
    } else {
        status = 127;
    }
    if (done >= 0) {
        const auto byte = static_cast<unsigned char>(status);
        (void)!write(done, &byte, 1);
    }
    std::_Exit(status);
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
    // The window ended without saying how the run ended: it was killed, by a signal or through
    // its display (xkill, a window manager's force quit: the toolkit then ends the process),
    // and the interpreter with it. This process ends by the same signal, or by SIGHUP, the
    // end of a terminal gone away, so that the program that waits for the run sees that the
    // run was cut short, not that it finished.
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : SIGHUP;
    std::signal(signal, SIG_DFL);
    raise(signal);
    std::_Exit(128 + signal); // not reached
}

// The run channel Velmora gave this console, or -1. Neither the variable nor the socket
// reaches the interpreter.
int TakeRunChannel() {
    const char *named = std::getenv(platform::kRunChannelVariable);
    const bool given =
        named && std::string(named) == std::to_string(platform::kRunChannelDescriptor);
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
    int done = Detach(); // before any thread of the toolkit starts
    const bool detached = done >= 0;
    // The run starts before the toolkit, whose start takes a while; what it prints meanwhile
    // waits in its pipe.
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    const ui::qt::StartedInterpreter run = ui::qt::StartInterpreter(interpreter, arguments);
    // The environment may name a display that cannot be reached; trying it tells. Qt then
    // takes the next platform of the list, the window-free one, and the run goes on without a
    // window, as it does with no display at all.
    const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
    const bool windowFreeAsked = asked.startsWith("offscreen") || asked.startsWith("minimal");
    if (!windowFreeAsked)
        qputenv("QT_QPA_PLATFORM",
                (!asked.isEmpty()                               ? asked
                 : qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ? QByteArray("wayland;xcb")
                                                                : QByteArray("xcb")) +
                    ";offscreen");
    app::NoSessionBusOfItsOwn();
    Q_INIT_RESOURCE(velmora);
    QApplication application(argc, argv);
    if (!windowFreeAsked && QGuiApplication::platformName() == QLatin1String("offscreen"))
        RelayWithoutWindow(run, done);
    QApplication::setWindowIcon(ui::qt::WindowIcon());
    QStringList shown;
    for (const std::string &argument : arguments)
        shown << QString::fromLocal8Bit(argument.c_str());
    ui::qt::ConsoleWindow console(run, QString::fromStdString(interpreter), shown);
    if (channel >= 0)
        console.WatchRun(channel);
    int code = -1;
    const bool seen = !windowFreeAsked; // on a window-free platform no one sees the window
    auto closeSoon = [&] { QTimer::singleShot(400, &application, &QApplication::quit); };
    // The run's process ends as soon as the interpreter has, while the window shows the
    // run's last lines.
    auto tell = [&](int exitCode) {
        code = exitCode < 0 ? 1 : exitCode;
        if (done >= 0) {
            const auto byte = static_cast<unsigned char>(code);
            (void)!write(done, &byte, 1);
            close(done);
            done = -1; // told once
        }
    };
    QObject::connect(&console, &ui::qt::ConsoleWindow::exited, tell);
    QObject::connect(&console, &ui::qt::ConsoleWindow::finished, [&](int exitCode) {
        tell(exitCode);
        if (console.StopAsked()) {
            application.quit(); // the user closed the window and stopped the run
            return;
        }
        if (channel >= 0)
            return; // the outcome comes first
        if (seen)
            console.ShowEnded();
        else
            closeSoon();
    });
    // Every run's window stays with its outcome until the user presses a key or closes it, or
    // the next Create closes it. On a window-free platform no one could read or close it.
    QObject::connect(&console, &ui::qt::ConsoleWindow::outcomeShown, [&](bool) {
        if (seen)
            console.ShowEnded();
        else
            closeSoon();
    });
    QObject::connect(&console, &ui::qt::ConsoleWindow::closeAsked, &application,
                     &QApplication::quit);
    if (detached)
        LetGoOfStreams(); // the window's own process, detached from the run's
    console.show();
    application.exec();
    return code < 0 ? 1 : code;
}
