#include "ui/window/window_classes.h"

#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/window/window_list.h"
#include "ui/window/window_messages.h"

namespace {

constexpr char kChildClass[] = "VEL_CHILD";
constexpr char kSubClass[] = "VEL_SUB";
constexpr char kPopupClass[] = "VEL_POPUP";
// The hidden main window lives far off the screen.
constexpr int kOffScreen = 16000;

const char* g_MainClass;

bool RegisterClassWithExtra(const char* name, WNDPROC procedure, UINT style, int extraBytes, HICON icon) {
    WNDCLASSA windowClass = {};
    windowClass.style = style;
    windowClass.lpfnWndProc = procedure;
    windowClass.cbWndExtra = extraBytes;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hIcon = icon;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = name;
    return RegisterClassA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

const char* ChildWindowClassName() { return kChildClass; }
const char* SubWindowClassName() { return kSubClass; }
const char* PopupWindowClassName() { return kPopupClass; }

bool StartWindowing(const UiOutsideNames& names) {
    if (!CreateUiFonts()) return false;
    CreateSharedBrushes();
    SetConfiguredBrush(kColourMarkedBackground, RGB(0, 0, 128));
    SetConfiguredBrush(kColourCurrentMarkedBackground, RGB(0, 128, 128));
    SetConfiguredBrush(kColourCurrentBackground, RGB(166, 202, 240));
    SetConfiguredBrush(kColourDisabledText, RGB(128, 128, 128));
    InitWindowList();
    // The object pointer of a program window lives in its first extra word.
    const int objectBytes = static_cast<int>(sizeof(void*));
    HICON appIcon = LoadIconA(nullptr, IDI_APPLICATION);
    if (!RegisterClassWithExtra(names.mainClass, MainWindowProc, 0, 0, appIcon) ||
        !RegisterClassWithExtra(kPopupClass, PopupWindowProc, 0, 0, nullptr) ||
        !RegisterClassWithExtra(kChildClass, ChildWindowProc, CS_OWNDC | CS_DBLCLKS, objectBytes, appIcon) ||
        !RegisterClassWithExtra(kSubClass, SubWindowProc, CS_OWNDC | CS_DBLCLKS, objectBytes, nullptr))
        return false;
    g_MainClass = names.mainClass;
    g_MainWindow = CreateWindowExA(0, names.mainClass, names.mainTitle, WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX,
                                   kOffScreen, kOffScreen, 0, 0, nullptr, nullptr, GetModuleHandleA(nullptr),
                                   nullptr);
    return g_MainWindow != nullptr;
}

void StopWindowing() {
    if (g_MainWindow) DestroyWindow(g_MainWindow);
    g_MainWindow = nullptr;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (g_MainClass) UnregisterClassA(g_MainClass, instance);
    UnregisterClassA(kChildClass, instance);
    UnregisterClassA(kSubClass, instance);
    UnregisterClassA(kPopupClass, instance);
    g_MainClass = nullptr;
    FreeWindowList();
    FreeSharedBrushes();
    FreeUiFonts();
}
