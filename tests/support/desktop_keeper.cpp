// Holds the Wine prefix's default desktop open for a whole test run.
//
// Wine starts the default desktop's process when a program first asks for
// the desktop window, and ends it once no program uses the desktop. That
// process inherits the standard error of the program that started it, lives
// on that program's X display and mirrors the clipboard to that display
// only. Started by a check, it would hold the check's output pipe open for
// as long as any other test uses the desktop, and a check on a display of
// its own would take the clipboard away from the run's display. The test
// runner starts this program first, with its output going nowhere, on the
// run's display; it prints "desktop ready" once the desktop window exists
// and keeps the desktop in use until its standard input ends.
#include <windows.h>

#include <cstdio>

namespace {

void WaitForEndOfInput() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char buffer[64];
    DWORD read = 0;
    while (ReadFile(input, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    }
}

}  // namespace

int main() {
    if (GetDesktopWindow() == nullptr) {
        printf("no desktop window: error %lu\n", static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    printf("desktop ready\n");
    fflush(stdout);
    WaitForEndOfInput();
    return 0;
}
