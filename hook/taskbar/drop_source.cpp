#include "hook/taskbar/drop_source.h"

#include "hook/taskbar/desktop_capture.h"
#include "hook/taskbar/drag_feedback.h"
#include "hook/taskbar/shell_cursors.h"

HRESULT ShellDropSource::QueryInterface(REFIID iid, void** object) {
    if (iid == IID_IUnknown || iid == IID_IDropSource) {
        *object = static_cast<IDropSource*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG ShellDropSource::AddRef() { return ULONG(InterlockedIncrement(&references_)); }

ULONG ShellDropSource::Release() {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return ULONG(left);
}

HRESULT ShellDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
    if (escapePressed) return DRAGDROP_S_CANCEL;
    if (keyState & MK_LBUTTON) {
        POINT cursor;
        if (!leftPressHandled_ && GetCursorPos(&cursor)) CycleForegroundWindow(cursor);
        leftPressHandled_ = true;
    } else {
        leftPressHandled_ = false;
    }
    return (keyState & MK_RBUTTON) ? S_OK : DRAGDROP_S_DROP;
}

HRESULT ShellDropSource::GiveFeedback(DWORD effect) {
    const int cursor = DragFeedbackCursor(kind_, mode_, effect == DROPEFFECT_NONE);
    if (cursor == kUseDefaultCursors) return DRAGDROP_S_USEDEFAULTCURSORS;
    ShowShellCursor(cursor);
    return S_OK;
}

void CycleForegroundWindow(POINT cursor) {
    HWND underCursor = TopLevelOf(WindowFromPoint(cursor));
    if (!underCursor) return;
    HWND topTwo[2];
    const int32_t found = ListTopWindows(topTwo, 2);
    if (found == 2 && topTwo[0] == underCursor) {
        SetWindowPos(underCursor, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(topTwo[1]);
    } else {
        SetForegroundWindow(underCursor);
    }
}
