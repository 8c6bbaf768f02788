#include <windows.h>

#include "app/startup/velwin_start.h"
#include "windows/filewindow/file_window_hooks.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    InstallFileWindows();
    RunVelwin(kProductOutsideNames, commandLine);
    return 0;
}
