/*
 * Registers the window classes, creates the hidden main window and brings the shared drawing
 * resources up and down around them. StartWindowing goes from fonts and brushes through the window
 * list and the classes to the main window, which needs its class registered. StopWindowing begins
 * with the main window, because Windows refuses to unregister a class that still has windows.
 * g_Names and g_ClassRegistered carry from registration to teardown what has to be undone.
 */
#include "ui/window/window_classes.h"

#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/resources/ui_resource_ids.h"
#include "ui/window/window_list.h"
#include "ui/window/window_messages.h"

namespace {

constexpr char kChildClass[] = "VEL_CHILD";
constexpr char kSubClass[] = "VEL_SUB";
constexpr char kPopupClass[] = "VEL_POPUP";
// The hidden main window lives far off the screen.
constexpr int kOffScreen = 16000;
constexpr int kMainWindowSize = 200;
// CS_OWNDC gives each window a device context of its own that keeps its settings between uses;
// without CS_DBLCLKS no double-click messages would arrive.
constexpr UINT kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
constexpr DWORD kMainWindowStyle = WS_POPUP | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW;
// The hidden main window paints with the system's application-workspace colour.
HBRUSH const kMainBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);

UiOutsideNames g_Names;
// Slots run main, popup, child, sub; RegisterWindowClasses and the names array in
// UnregisterWindowClasses must keep the same order.
bool g_ClassRegistered[4];

bool RegisterOne(int slot, const char* name, WNDPROC procedure, int extraBytes, HICON icon, HBRUSH background) {
    WNDCLASSA windowClass = {};
    windowClass.style = kClassStyle;
    windowClass.lpfnWndProc = procedure;
    windowClass.cbWndExtra = extraBytes;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hIcon = icon;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = name;
    g_ClassRegistered[slot] = RegisterClassA(&windowClass) != 0;
    return g_ClassRegistered[slot];
}

}  // namespace

HICON ProgramIconOfModule() {
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(VEL_PROGRAM_ICON));
    return icon ? icon : LoadIconA(nullptr, IDI_APPLICATION);
}

const char* ChildWindowClassName() { return kChildClass; }
const char* SubWindowClassName() { return kSubClass; }
const char* PopupWindowClassName() { return kPopupClass; }
const UiOutsideNames& CurrentOutsideNames() { return g_Names; }

bool RegisterWindowClasses(const UiOutsideNames& names, HICON programIcon) {
    // Stored before the first registration, since UnregisterWindowClasses takes the main class
    // name from here even after a partial failure.
    g_Names = names;
    // The object pointer of a program window lives in its first extra word.
    const int objectBytes = static_cast<int>(sizeof(void*));
    // The chain stops at the first failure: if the child class fails, slots 0 and 1 are set and
    // slot 3 is not tried. A null background brush leaves erasing to the window procedure.
    return RegisterOne(0, names.mainClass, MainWindowProc, 0, programIcon, kMainBackground) &&
           RegisterOne(1, kPopupClass, PopupWindowProc, 0, programIcon, nullptr) &&
           RegisterOne(2, kChildClass, ChildWindowProc, objectBytes, programIcon, nullptr) &&
           RegisterOne(3, kSubClass, SubWindowProc, objectBytes, nullptr, nullptr);
}

void UnregisterWindowClasses() {
    const char* names[] = {g_Names.mainClass, kPopupClass, kChildClass, kSubClass};
    HINSTANCE instance = GetModuleHandleA(nullptr);
    for (int slot = 0; slot < 4; ++slot) {
        if (g_ClassRegistered[slot]) UnregisterClassA(names[slot], instance);
        g_ClassRegistered[slot] = false;
    }
}

HWND CreateMainWindow(const UiOutsideNames& names) {
    // Messages sent during creation reach MainWindowProc before g_MainWindow holds the new handle.
    g_MainWindow = CreateWindowExA(0, names.mainClass, names.mainTitle, kMainWindowStyle, kOffScreen, kOffScreen,
                                   kMainWindowSize, kMainWindowSize, nullptr, nullptr, GetModuleHandleA(nullptr),
                                   nullptr);
    return g_MainWindow;
}

bool StartWindowing(const UiOutsideNames& names) {
    if (!CreateUiFonts()) return false;
    CreateSharedBrushes();
    SetConfiguredBrush(kColourMarkedBackground, RGB(0, 0, 128));
    SetConfiguredBrush(kColourCurrentMarkedBackground, RGB(0, 128, 128));
    SetConfiguredBrush(kColourCurrentBackground, RGB(166, 202, 240));
    SetConfiguredBrush(kColourDisabledText, RGB(128, 128, 128));
    InitWindowList();
    return RegisterWindowClasses(names, ProgramIconOfModule()) && CreateMainWindow(names) != nullptr;
}

void StopWindowing() {
    // Destroying the main window also destroys the windows it owns, so this comes while the list,
    // brushes and fonts still exist.
    if (g_MainWindow) DestroyWindow(g_MainWindow);
    g_MainWindow = nullptr;
    UnregisterWindowClasses();
    FreeWindowList();
    FreeSharedBrushes();
    FreeUiFonts();
}
