#pragma once
#include <cstdint>
// Small types shared by the window framework and the code above it.

// Given to every window at construction and never reused, so that a task
// can find a window again after a switch point or learn that it is gone.
typedef int32_t WindowSerialId;
constexpr WindowSerialId kNoWindow = -1;

enum WindowStyle : uint32_t {
    kStyleNoSystemMenu = 0x1,
    kStyleWidthResizable = 0x2,
    kStyleHeightResizable = 0x4,
    kStylePathTitle = 0x8,
    kStyleMenuBar = 0x10,
    kStyleNoMinimizeBox = 0x20,
    kStyleCreatedHidden = 0x80,
    kStyleDirectoryPath = 0x200,
    kStyleHelpItem = 0x400,
    kStyleMainProgram = 0x800,
    kStyleCreatedMinimized = 0x1000,
    kStyleAllDesktops = 0x2000,
    kStyleKeepsPlaceHidden = 0x4000,
};
constexpr uint32_t kStyleResizable = kStyleWidthResizable | kStyleHeightResizable;

enum WindowShowState : int32_t {
    kShowNormal = 0,
    kShowMinimized = 1,
    kShowHidden = 2,
};

// The id of a ControlEvent given to WindowBase::OnEvent; 1 to 255 are
// control ids and 0 is the Cancel button.
enum WindowEventId : int32_t {
    kEventCloseRequest = -2,
    kEventActivated = -3,
    kEventMousePressed = -4,
    kEventKey = -5,
    kEventMenuCommand = -6,
};

struct ControlEvent {
    int32_t value;
    int32_t value2;
    int32_t id;
    int32_t code;
};

// A pane argument: the window's own client area, or one of its sub windows.
constexpr int32_t kPaneWindow = -1;
constexpr int32_t kSubWindowSlots = 4;

// x and y of a window that is centred on the anchor (the cursor, or the
// active window after keyboard input).
constexpr int32_t kCentredPosition = static_cast<int32_t>(0x80000000u);

// The number of desktops a window can live on.
constexpr int32_t kDesktopCount = 4;

// Icon ids of the icon store used by the framework itself.
constexpr int32_t kIconDialog = 9031;
constexpr int32_t kIconMainWindow = 9001;

// No help context.
constexpr int32_t kNoHelpContext = -1;

class WindowBase;

// A window's link in the window list; the head's window is null.
struct WindowLink {
    WindowLink* next;
    WindowLink* prev;
    WindowBase* window;
};
