#pragma once
#include <windows.h>

#include <cstdint>

#include "ui/window/window_types.h"
// The global list of windows (newest first), the serial counter, the
// hidden-window lists of the desktops, the work area and the flags every
// window consults at creation.

class WindowBase;
struct CountedList;

extern WindowLink g_WindowList;
extern WindowSerialId g_NextWindowSerial;
extern WindowBase* g_WindowUnderConstruction;
extern CountedList* g_HiddenWindows[kDesktopCount];
extern int32_t g_CurrentDesktop;
extern bool g_ProgramShown;
extern bool LastInputWasKeyboard;
// Set while the program ends: positions are then saved relative to the work area.
extern bool g_UserInterfaceEnding;
// The hidden VEL_MAIN window, owner of every program window.
extern HWND g_MainWindow;

struct WorkArea {
    int32_t left, top, width, height;
    int32_t originLeft, originTop;
};
extern WorkArea g_WorkArea;

// An entry of a hidden-window list.
struct HiddenWindowEntry {
    HWND handle;
    WindowBase* window;
};

void InitWindowList();
// Frees the hidden-window lists; the windows must be gone.
void FreeWindowList();
void UpdateWorkArea();

WindowBase* WindowFromLink(WindowLink* link);
void LinkWindow(WindowBase* window);
void UnlinkWindow(WindowBase* window);
void AppendHiddenWindow(int32_t desktop, HWND handle, WindowBase* window);
int32_t HiddenWindowCount(int32_t desktop);
// Takes every entry of the window out of all desktops' hidden-window lists.
void RemoveHiddenWindow(WindowBase* window);

// The listed window with this id, null when it is gone. Callers that keep
// it across a switch point lock it instead.
WindowBase* FindWindowBySerial(WindowSerialId id);
// Waits for the window's lock and searches again after each wait; null
// (nothing held) when the window was destroyed meanwhile.
WindowBase* LockWindowBySerial(WindowSerialId id);
void UnlockWindowBySerial(WindowSerialId id);
// The program window of a system window, null for others.
WindowBase* FindWindowObject(HWND handle);
