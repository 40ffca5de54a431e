// Velmora's start: the icon, the application object, the main window and the event loop.
#include <cstdio>
#include <string>

#include <QApplication>

#include "app/running_system.h"
#include "app/session_bus.h"
#include "platform/system.h"
#include "ui/Velmora_Unit.h"
#include "ui/qt/icon.h"
#include "ui/qt/main_window.h"

int main(int argc, char **argv) {
    // Qt aborts when it cannot reach a display; say plainly what is missing instead.
    if (const std::string problem = platform::DisplayProblem(); !problem.empty()) {
        std::fprintf(stderr,
                     "velmora: no display to open its window on (%s); run it in a desktop "
                     "session, or under xvfb-run.\n",
                     problem.c_str());
        return 2;
    }
    platform::PrepareProcess();
    app::NoSessionBusOfItsOwn();
    Q_INIT_RESOURCE(velmora);
    QApplication application(argc, argv);
    QApplication::setWindowIcon(ui::qt::WindowIcon());
    ui::qt::MainWindow window(app::RunningSystem());
    frmMain = &window.Form();
    window.show();
    application.exec();
    return 0; // closing the window ends the program with exit code 0
}
