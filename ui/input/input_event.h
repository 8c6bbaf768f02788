#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "ui/window/window_types.h"
// The one pending input event that the window procedures write and the main
// input loop takes, and the input state shared between them.

enum InputKind : uint32_t {
    kInputLeft = 1,
    kInputRight = 2,
    kInputButtonMask = 0xFF,
    kInputPress = 0x200,
    kInputRelease = 0x400,
    kInputHeldMove = 0x800,
    kInputKey = 0x1000,
    kInputMenu = 0x2000,
};

enum HeldButton : int32_t {
    kHeldNone = 0,
    kHeldLeft = 1,
    kHeldRight = 2,
};

// A caption right-press of a path window waiting to become a drag.
constexpr int32_t kTitleDragWaiting = 8;

// Message times and ticks are counted in these units.
constexpr uint32_t kInputTimeUnitMs = 64;

struct InputEvent {
    uint32_t time;  // in kInputTimeUnitMs units
    uint32_t kind;  // 0 = none
    int32_t x, y;   // screen point; a key or menu value in x
    WindowSerialId window;
};

// The signed client coordinates packed into a mouse message's lParam.
inline int32_t PointX(intptr_t lParam) { return static_cast<int16_t>(lParam & 0xFFFF); }
inline int32_t PointY(intptr_t lParam) { return static_cast<int16_t>((lParam >> 16) & 0xFFFF); }

extern InputEvent g_PendingInput;
// The window procedures record the input they take here, stamped with the
// message's time; the hook (null by default) sees every such event, also
// those the input loop takes while it pumps (uidemo logs them).
void RecordPendingInput(uint32_t kind, int32_t x, int32_t y, WindowSerialId window);
extern void (*g_InputRecordedHook)(const InputEvent& event);
extern int32_t g_HeldButton;
extern int32_t g_TitleDragState;
// The waiting title drag: when the caption was pressed, the path and
// whether it names a directory.
extern uint32_t g_TitleDragTime;
extern RcString g_TitleDragPath;
extern bool g_TitleDragIsDirectory;
extern WindowSerialId g_LastActivatedWindow;
extern bool g_ActivationTaskPending;
extern bool g_ContextHelpMode;
extern int32_t g_ForwardingCount;
