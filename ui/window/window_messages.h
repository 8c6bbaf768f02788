#pragma once
#include <windows.h>

#include <cstdint>

#include "ui/window/window_types.h"
// The program's private messages, the records with which the window
// procedures hand work to tasks, and the procedures themselves.

enum PrivateMessage : UINT {
    InstanceCommandLineMessage = 0x501,
    ExitRequestMessage = 0x502,
    TrayIconMessage = 0x503,
    DropWindowQuitMessage = 0x504,
    DropWindowSyncMessage = 0x505,
    AppBarNoticeMessage = 0x506,
    WakeMessage = 0x507,
    DesktopDropMessage = 0x508,
    ProgramEndedMessage = 0x509,
    FocusAgainMessage = 0x50A,
};

// The message field of a WindowTaskMessage besides the system's numbers.
enum WindowTaskKind : uint32_t {
    kTaskSize = WM_SIZE,
    kTaskActivate = WM_ACTIVATE,
    kTaskHelpAtPoint = 0x53,
    kTaskActivateTopWindow = 0x86,
    kTaskCaptionRightPress = 0xA4,
    kTaskCommand = WM_COMMAND,
    kTaskAppBarNotice = AppBarNoticeMessage,
};

// wParam of a kTaskCommand.
enum WindowCommandCode : uint32_t {
    kCommandZoom = 1,
    kCommandMinimize = 2,
    kCommandNativeControl = 4,
    kCommandHelp = 8,
    kCommandClose = 16,
    kCommandRestore = 32,
    kCommandTitleContextMenu = 64,
};

class WindowBase;

struct WindowTaskMessage {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    WindowSerialId window;
    WindowBase* object;
};

// Starts WindowMessageTask with a new record (task kind ordinary).
void StartWindowTask(uint32_t message, uintptr_t wParam, intptr_t lParam, WindowBase* window);
void WindowMessageTask(void* record);
// A task that brings the program's top window forward (the hidden main
// window was activated, from its taskbar button).
void StartActivateTopWindow();
// Brings the last window of a window's chain of modal dialogs forward.
void StartActivateWindowChain(WindowSerialId window);
void ActivateWindowChainTask(void* serialId);

LRESULT CALLBACK MainWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK PopupWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ChildWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK SubWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
