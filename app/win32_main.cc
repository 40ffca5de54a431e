// Velmora's start on Windows: the main window and its event loop.
#include <windows.h>

#include "ui/Velmora_Unit.h"
#include "ui/win32/main_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    ui::win32::MainWindow window(instance);
    frmMain = &window.Form();
    window.Run();
    return 0; // closing the window ends the program with exit code 0
}
