/*
 * Finds what lies under a screen point. DropAreaAtPoint builds on the other lookups: over a
 * program window it searches that window's drop areas in client coordinates, and only elsewhere
 * does it judge the innermost system window by its style and class.
 */
#include "ui/window/window_at_point.h"

#include "foundation/tasks/tasks.h"
#include "ui/controls/drop_areas.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"

HWND TopLevelOf(HWND window) {
    while (window && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD)) window = GetParent(window);
    return window;
}

WindowBase* WindowObjectAtPoint(int32_t x, int32_t y) {
    EnterNoSwitch();
    HWND window = TopLevelOf(WindowFromPoint(POINT{x, y}));
    WindowBase* found = window ? FindWindowObject(window) : nullptr;
    LeaveNoSwitchNoYield();
    return found;
}

HWND ChildWindowAtPoint(int32_t x, int32_t y) {
    HWND window = WindowFromPoint(POINT{x, y});
    if (!window) return nullptr;
    POINT client = {x, y};
    ScreenToClient(window, &client);
    // The result is the window itself where no child holds the point, and null outside the client
    // area, as on a title bar; the window then stands for itself.
    HWND child = ChildWindowFromPoint(window, client);
    return child ? child : window;
}

namespace {

// Compared over this many characters of the class name, ignoring case.
constexpr int kEditClassCompared = 18;

bool TakesFilesItself(HWND window) {
    // The accepting style may sit on a parent of the window under the point, so the whole chain is
    // searched.
    for (; window; window = GetParent(window))
        if (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) return true;
    return false;
}

bool IsTextEntryClass(HWND window) {
    char className[kEditClassCompared + 1];
    // GetClassNameA cuts longer names to the buffer; a cut name has 18 characters and cannot equal
    // either short one.
    if (GetClassNameA(window, className, sizeof(className)) <= 0) return false;
    return lstrcmpiA(className, "Edit") == 0 || lstrcmpiA(className, "ComboBox") == 0;
}

}  // namespace

HitArea* DropAreaAtPoint(int32_t x, int32_t y) {
    EnterNoSwitch();
    HitArea* found = nullptr;
    WindowBase* program = WindowObjectAtPoint(x, y);
    if (program) {
        // While a modal child is open its owner takes no drops, and the result stays null.
        if (!program->GetModalChild()) {
            POINT client = {x, y};
            ScreenToClient(program->GetHandle(), &client);
            found = program->DropAreas().FindAt(client.x, client.y);
        }
    } else {
        HWND child = ChildWindowAtPoint(x, y);
        if (child && (TakesFilesItself(child) || IsTextEntryClass(child))) found = kForeignDropTarget;
    }
    LeaveNoSwitchNoYield();
    return found;
}
