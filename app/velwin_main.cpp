#include <windows.h>

#include "app/startup/velwin_start.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    RunVelwin(kProductOutsideNames, commandLine);
    return 0;
}
