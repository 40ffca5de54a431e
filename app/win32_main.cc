// Velmora's start on Windows: the main window and its event loop.
#include <windows.h>

#include "app/running_system.h"
#include "ui/win32/main_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    return ui::win32::RunProgram(instance, app::RunningSystem());
}
