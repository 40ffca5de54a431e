// velmora-console: the console window of a Create run on Linux. It starts velmora-cmd, which
// lies beside it, with its own arguments, shows what the scripts print, and ends with the
// interpreter's exit code when it ends.
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QTimer>

#include "platform/platform.h"
#include "platform/posix/interpreter_path.h"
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

} // namespace

int main(int argc, char **argv) {
    const char *chosen = std::getenv("VELMORA_CONSOLE_INTERPRETER"); // for tests
    const std::string interpreter = chosen && *chosen ? chosen : platform::InterpreterPath();
    if (interpreter.empty())
        return 127;
    if (!platform::DisplayAvailable())
        RunWithoutWindow(interpreter, argv);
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
    int code = -1;
    QObject::connect(&console, &ui::qt::ConsoleWindow::finished, [&](int exitCode) {
        code = exitCode;
        // The last lines stay in view a moment before the window closes.
        QTimer::singleShot(400, &application, &QApplication::quit);
    });
    console.show();
    application.exec();
    return code < 0 ? 1 : code;
}
