/*
 * Pairs each tip in the window's ring with a tool in the shared control, so that tips can later be
 * removed by id or all together. The three public ways of adding end in AddToolTipEntry, which
 * records the system window that removal must name again. Ring and control change together inside
 * a no-switch region.
 */
#include <windows.h>
#include <commctrl.h>

#include "foundation/tasks/tasks.h"
#include "ui/controls/control.h"
#include "ui/window/window_base.h"

// A window's tool tips: each entry in the window's ring, each tool in the
// shared control under the window's (or the pane's) system window.

void WindowBase::AddToolTipEntry(uintptr_t toolId, const RcString& text, const char* shown, int32_t left, int32_t top,
                                 int32_t right, int32_t bottom, int32_t pane) {
    EnterNoSwitch();
    auto* entry = new ToolTipEntry;
    entry->Init(toolId, pane, text);
    const SubWindow* sub = pane == kPaneWindow ? nullptr : GetSubWindow(pane);
    // A pane without a sub-window falls back to the window's own handle.
    entry->window = sub ? sub->handle : handle_;
    toolTips_.PushFront(entry);
    // The control takes edges exclusive on the right and at the bottom.
    const RECT rect = {left, top, right + 1, bottom + 1};
    AddSharedTool(entry->window, toolId, rect, shown ? shown : entry->text.CStr());
    LeaveNoSwitch();
}

void WindowBase::AddToolTip(uintptr_t toolId, const RcString& text, int32_t left, int32_t top, int32_t right,
                            int32_t bottom, int32_t pane) {
    AddToolTipEntry(toolId, text, nullptr, left, top, right, bottom, pane);
}

void WindowBase::AddCallbackToolTip(uintptr_t toolId, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                    int32_t pane) {
    // The callback marker makes the control ask for the text when it shows the tip, so the entry's
    // own text stays empty.
    AddToolTipEntry(toolId, SharedEmptyText(), LPSTR_TEXTCALLBACKA, left, top, right, bottom, pane);
}

void WindowBase::AddControlToolTip(uintptr_t toolId, const RcString& text, int32_t controlId, int32_t pane) {
    const Control* control = FindControlById(controlId);
    if (!control) return;
    int32_t dx = 0, dy = 0;
    const SubWindow* sub = pane == kPaneWindow ? nullptr : GetSubWindow(pane);
    // Control edges are in window coordinates, but the tool's rectangle must be relative to the
    // pane: a left edge of 120 in a pane at x 100 becomes 20.
    if (sub) dx = sub->x, dy = sub->y;
    AddToolTip(toolId, text, control->GetLeft() - dx, control->GetTop() - dy, control->GetRight() - dx,
               control->GetBottom() - dy, pane);
}

void WindowBase::RemoveToolTip(uintptr_t toolId) {
    EnterNoSwitch();
    // If an id was added twice, only the newest entry goes.
    ToolTipEntry* entry = toolTips_.FindById(toolId);
    if (entry) {
        // The tool goes first, while the entry still holds its window and id.
        RemoveSharedTool(entry->window, entry->toolId);
        toolTips_.Unlink(entry);
        entry->Release();
        delete entry;
    }
    LeaveNoSwitch();
}

void WindowBase::RemoveAllToolTips() {
    EnterNoSwitch();
    while (!toolTips_.IsEmpty()) {
        // The front is read afresh each time, because Unlink clears the entry's links.
        ToolTipEntry* entry = toolTips_.head.next;
        RemoveSharedTool(entry->window, entry->toolId);
        toolTips_.Unlink(entry);
        entry->Release();
        delete entry;
    }
    LeaveNoSwitchNoYield();
}
