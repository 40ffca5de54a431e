// Velmora's start: the icon, the application object, the main window and the event loop.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QApplication>
#include <QIcon>

#include "platform/platform.h"
#include "ui/Velmora_Unit.h"

namespace {

// Qt aborts when it cannot reach a display; say plainly what is missing instead.
bool DisplayAvailable() {
    const char *platformName = std::getenv("QT_QPA_PLATFORM");
    if (platformName && *platformName && std::strncmp(platformName, "xcb", 3) != 0 &&
        std::strncmp(platformName, "wayland", 7) != 0)
        return true;
#if defined(_WIN32) || defined(__APPLE__)
    return true;
#else
    const char *x = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
#endif
}

} // namespace

int main(int argc, char **argv) {
    if (!DisplayAvailable()) {
        std::fputs("velmora: no display to open its window on (DISPLAY and WAYLAND_DISPLAY are "
                   "not set); run it in a desktop session, or under xvfb-run.\n",
                   stderr);
        return 2;
    }
    platform::PrepareProcess();
    Q_INIT_RESOURCE(velmora);
    QApplication application(argc, argv);
    QIcon icon(":/icons/velmora.png");
    icon.addFile(":/icons/velmora-32.png");
    QApplication::setWindowIcon(icon);
    TfrmMain window;
    frmMain = &window;
    window.show();
    application.exec();
    return 0; // closing the window ends the program with exit code 0
}
