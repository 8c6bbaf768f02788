// Opens a top-level window on the display it was started on and prints that
// screen's size: the private-display check starts it on displays of
// different sizes and sees whether each run landed on its own.
#include <windows.h>

#include <cstdio>

int main() {
    HWND window = CreateWindowExA(0, "STATIC", "display probe", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr) {
        printf("no window: error %lu\n", static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    ShowWindow(window, SW_SHOWNORMAL);
    printf("screen %dx%d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    DestroyWindow(window);
    return 0;
}
