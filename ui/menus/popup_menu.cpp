#include "ui/menus/popup_menu.h"

#include "foundation/tasks/tasks.h"
#include "ui/input/input_loop.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"

bool g_PopupMenuActive;

namespace {

constexpr UINT kAtCursorFlags = TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD;
constexpr UINT kCentredFlags = TPM_CENTERALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD;

// After keyboard input the cursor may be anywhere: the menu then opens in
// the middle of the window the user is typing in.
UINT PlaceMenu(HMENU menu, POINT* at) {
    WindowBase* active = LastInputWasKeyboard ? FindWindowObject(GetActiveWindow()) : nullptr;
    if (!active || active->GetShowState() != kShowNormal) {
        GetCursorPos(at);
        return kAtCursorFlags;
    }
    RECT frame;
    GetWindowRect(active->GetHandle(), &frame);
    at->x = (frame.left + frame.right) / 2;
    at->y = (frame.top + frame.bottom - GetMenuItemCount(menu) * g_UiUpcalls.menuItemHeight()) / 2;
    return kCentredFlags;
}

}  // namespace

int32_t TrackProgramPopupMenu(HMENU menu, bool bringForward) {
    EnterNoSwitch();
    POINT at = {0, 0};
    const UINT flags = PlaceMenu(menu, &at);
    if (bringForward) SetForegroundWindow(g_MainWindow);
    g_PopupMenuActive = true;
    ReleaseHeldButton();
    const int32_t chosen = TrackPopupMenu(menu, flags, at.x, at.y, 0, g_MainWindow, nullptr);
    // The menu's own loop stopped every task for as long as it ran.
    ResetTimeSlice();
    g_PopupMenuActive = false;
    LeaveNoSwitchNoYield();
    return chosen;
}

int32_t TrackIndexPopupMenu(HMENU menu, bool bringForward) {
    const int32_t chosen = TrackProgramPopupMenu(menu, bringForward);
    return chosen < kIndexMenuFirstId ? -1 : chosen - kIndexMenuFirstId;
}
