/*
 * Steers a left-button drag through OLE's callbacks and creates popups whose background comes from
 * their class brush, so a window procedure can leave the painting to DefWindowProc.
 */
#include "tests/hook/shell/check_windows.h"

#include "tests/hook/shell/driver_log.h"

HRESULT LeftButtonDropSource::QueryInterface(REFIID iid, void** out) {
    // No reference is counted, as AddRef and Release return constants; the object's owner must
    // keep it alive throughout the drag.
    if (iid == IID_IUnknown || iid == IID_IDropSource) {
        *out = static_cast<IDropSource*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT LeftButtonDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keys) {
    // Escape is tested first, so it cancels even if the button is already up.
    if (escapePressed) return DRAGDROP_S_CANCEL;
    return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
}

HWND MakeColouredWindow(const char* windowClass, const char* title, COLORREF colour, const WindowPlace& place,
                        WNDPROC procedure, DWORD extendedStyle) {
    WNDCLASSA definition = {};
    definition.lpfnWndProc = procedure;
    definition.hInstance = GetModuleHandleA(nullptr);
    definition.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    definition.hbrBackground = CreateSolidBrush(colour);
    definition.lpszClassName = windowClass;
    // Registering a name again fails and leaves the first brush and procedure in force, so each
    // colour needs its own class name.
    RegisterClassA(&definition);
    return CreateWindowExA(extendedStyle, windowClass, title, WS_POPUP | WS_BORDER | WS_VISIBLE, place.left,
                           place.top, place.width, place.height, nullptr, nullptr, definition.hInstance, nullptr);
}

void LogWindowPlace(const char* name, HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    LogLine("! ready %s %ld %ld %ld %ld", name, rect.left, rect.top, rect.right, rect.bottom);
}
