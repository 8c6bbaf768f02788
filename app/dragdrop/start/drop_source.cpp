/*
 * Supplies the source side of an OLE drag and the window cycling available during it. OLE calls
 * QueryContinueDrag with the current button state, which continues, drops or cancels the drag, and
 * GiveFeedback with the target's effect, which turns the dragged kind into an entry of the drag
 * cursor table. A press of the button that is not dragging goes on to CycleWorkAreaWindows, which
 * picks the window to raise from a z-order listing of the work area. The cursor table has to be
 * loaded first, or the system's cursors appear.
 */
#include "app/dragdrop/start/drop_source.h"

#include "app/dragdrop/formats/program_com_object.h"
#include "app/dragdrop/start/drag_cursors.h"
#include "foundation/tasks/tasks.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/window/window_at_point.h"

namespace {

class DropSource final : public ProgramComObject<IDropSource> {
public:
    DropSource(int32_t kind, int32_t mode, bool rightButtonDrag)
        : ProgramComObject(IID_IDropSource), kind_(kind), mode_(mode), rightButtonDrag_(rightButtonDrag),
          cycleButtonHandled_(false) {}

    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keys) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

private:
    void HandleCycleButton(DWORD keys);

    int32_t kind_;
    int32_t mode_;
    bool rightButtonDrag_;
    // Set once a press has been acted on and cleared when the button is seen up, because OLE calls
    // QueryContinueDrag many times during one press.
    bool cycleButtonHandled_;
};

void DropSource::HandleCycleButton(DWORD keys) {
    const DWORD cycleButton = rightButtonDrag_ ? MK_LBUTTON : MK_RBUTTON;
    if (!(keys & cycleButton)) {
        cycleButtonHandled_ = false;
        return;
    }
    if (cycleButtonHandled_) return;
    cycleButtonHandled_ = true;
    POINT point;
    if (!GetCursorPos(&point)) return;
    const HWND under = WindowFromPoint(point);
    if (under) CycleWorkAreaWindows(TopLevelOf(under));
}

HRESULT DropSource::QueryContinueDrag(BOOL escapePressed, DWORD keys) {
    if (escapePressed) return DRAGDROP_S_CANCEL;
    HandleCycleButton(keys);
    const DWORD dragButton = rightButtonDrag_ ? MK_RBUTTON : MK_LBUTTON;
    return (keys & dragButton) ? S_OK : DRAGDROP_S_DROP;
}

HRESULT DropSource::GiveFeedback(DWORD effect) {
    const int32_t index = DropSourceCursorIndex(kind_, mode_, effect);
    // Both fallbacks leave the drawing to OLE: a kind without a cursor of its own, and a table
    // entry whose handle is null.
    if (index < 0) return DRAGDROP_S_USEDEFAULTCURSORS;
    const HCURSOR cursor = DragCursorTable()[index];
    if (!cursor) return DRAGDROP_S_USEDEFAULTCURSORS;
    SetCursor(cursor);
    return S_OK;
}

struct TopWindowSearch {
    RECT workArea;
    HWND* windows;
    int32_t count;
    int32_t found;
};

bool Overlap(const RECT& a, const RECT& b) {
    // The comparisons are strict, so rectangles that merely share an edge do not overlap.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

BOOL CALLBACK CollectTopWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<TopWindowSearch*>(parameter);
    if (!IsWindowVisible(window)) return TRUE;
    if (GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) return TRUE;
    RECT frame;
    if (!GetWindowRect(window, &frame) || !Overlap(frame, search->workArea)) return TRUE;
    search->windows[search->found++] = window;
    // FALSE ends the enumeration once the array is full. The check comes after the store, so count
    // must be at least 1, which ListTopWindowsInWorkArea ensures.
    return search->found < search->count;
}

}  // namespace

IDropSource* NewDropSource(int32_t kind, int32_t mode, bool rightButtonDrag) {
    auto* source = new DropSource(kind, mode, rightButtonDrag);
    source->AddRef();
    return source;
}

int32_t DropSourceCursorIndex(int32_t kind, int32_t mode, DWORD effect) {
    if (effect == DROPEFFECT_NONE) return kDragCursorNoDrop;
    switch (kind) {
    case kDragFile: return kDragCursorFile;
    case kDragDirectory:
        // Tested before the sign of mode, so a drive root gets its own cursor whatever the
        // constant's sign.
        if (mode == kPathIsDriveRoot) return kDragCursorDriveRoot;
        return mode < 0 ? kDragCursorDirectory : kDragCursorWindowDirectory;
    case kDragTextLines: return kDragCursorText;
    case kDragCommands: return kDragCursorCommands;
    default: return -1;
    }
}

int32_t ListTopWindowsInWorkArea(HWND* windows, int32_t count) {
    if (count <= 0) return 0;
    TopWindowSearch search = {{0, 0, 0, 0}, windows, count, 0};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &search.workArea, 0))
        search.workArea = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EnumWindows(CollectTopWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void CycleWorkAreaWindows(HWND underCursor) {
    HWND topTwo[2] = {nullptr, nullptr};
    const int32_t found = ListTopWindowsInWorkArea(topTwo, 2);
    // With fewer than two windows nothing can take the first one's place, so the window under the
    // cursor is raised instead.
    if (found == 2 && underCursor == topTwo[0]) {
        SetWindowPos(topTwo[0], HWND_BOTTOM, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(topTwo[1]);
        return;
    }
    SetForegroundWindow(underCursor);
}
