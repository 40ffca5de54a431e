// The window suite's build of the program: velmora.exe with an event log, written line by line
// to the file VELMORA_EVENT_LOG names (the shipped program has no log at all).
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "app/running_system.h"
#include "ui/win32/main_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    std::FILE *file = nullptr;
    if (const wchar_t *name = _wgetenv(L"VELMORA_EVENT_LOG"))
        file = _wfopen(name, L"ab");
    ui::win32::MainWindow::EventLog log;
    if (file)
        log = [file](const std::string &line) {
            std::fputs((line + "\n").c_str(), file);
            std::fflush(file);
        };
    const int code = ui::win32::RunProgram(instance, app::RunningSystem(), std::move(log));
    if (file)
        std::fclose(file);
    return code;
}
