// Velmora's start on Windows: the main window and its event loop.
#include <windows.h>

#include <objbase.h>

#include "ui/Velmora_Unit.h"
#include "ui/win32/main_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // The window's thread is a single-threaded apartment, so screen readers in other
    // processes can reach the objects it hands out for its fields.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ui::win32::MainWindow window(instance);
    frmMain = &window.Form();
    window.Run();
    if (SUCCEEDED(com))
        CoUninitialize();
    return 0; // closing the window ends the program with exit code 0
}
