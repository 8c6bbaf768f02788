// Two windows that another program's drag can reach, for the host checks:
// "Hook drop target" (red) takes CF_HDROP drops and logs them, "Hook second
// window" (green) overlaps it, so that a left click in the shared part can
// bring either forward. Log lines (flushed at once):
//   ! ready NAME LEFT TOP RIGHT BOTTOM    each window, once shown
//   ! enter | ! leave                     the drag comes over the target or goes
//   ! drop PATH|PATH...                   the paths of a drop
//   ! active NAME                         a window became the active one
//
//   drop_target LOG
#include <ole2.h>
#include <shellapi.h>
#include <windows.h>

#include <string>

#include "tests/hook/shell/driver_log.h"

namespace {

const char kTargetClass[] = "VelHookDropTarget";
const char kSecondClass[] = "VelHookSecondWindow";
const char kTargetName[] = "target";
const char kSecondName[] = "second";

struct WindowPlace {
    int left, top, width, height;
};
// The two overlap in a square of 160 pixels around (440, 330).
constexpr WindowPlace kTargetPlace = {200, 150, 320, 240};
constexpr WindowPlace kSecondPlace = {360, 250, 320, 240};

bool OffersPaths(IDataObject* data) {
    FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return data && data->QueryGetData(&format) == S_OK;
}

std::string DroppedPaths(IDataObject* data) {
    FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    if (FAILED(data->GetData(&format, &medium))) return "(no data)";
    std::string paths;
    auto drop = static_cast<HDROP>(GlobalLock(medium.hGlobal));
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        char path[MAX_PATH * 2];
        DragQueryFileA(drop, i, path, sizeof(path));
        if (i) paths += '|';
        paths += path;
    }
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    return paths;
}

class PathDropTarget final : public IDropTarget {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDropTarget) {
            *out = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return --references_; }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        accepts_ = OffersPaths(data);
        LogLine("! enter %d", accepts_ ? 1 : 0);
        *effect = accepts_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
        *effect = accepts_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        LogLine("! leave");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        LogLine("! drop %s", DroppedPaths(data).c_str());
        *effect = accepts_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        return S_OK;
    }

private:
    ULONG references_ = 1;
    bool accepts_ = false;
};

PathDropTarget g_dropTarget;

LRESULT CALLBACK ColouredWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) {
        char name[32];
        GetClassNameA(window, name, sizeof(name));
        LogLine("! active %s", lstrcmpA(name, kTargetClass) == 0 ? kTargetName : kSecondName);
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeWindow(const char* windowClass, const char* title, COLORREF colour, const WindowPlace& place) {
    WNDCLASSA definition = {};
    definition.lpfnWndProc = ColouredWindowProc;
    definition.hInstance = GetModuleHandleA(nullptr);
    definition.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    definition.hbrBackground = CreateSolidBrush(colour);
    definition.lpszClassName = windowClass;
    RegisterClassA(&definition);
    return CreateWindowA(windowClass, title, WS_POPUP | WS_BORDER | WS_VISIBLE, place.left, place.top, place.width,
                         place.height, nullptr, nullptr, definition.hInstance, nullptr);
}

void LogPlace(const char* name, HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    LogLine("! ready %s %ld %ld %ld %ld", name, rect.left, rect.top, rect.right, rect.bottom);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || !OpenDriverLog(argv[1])) return 2;
    if (FAILED(OleInitialize(nullptr))) return 3;
    HWND second = MakeWindow(kSecondClass, "Hook second window", RGB(0, 160, 0), kSecondPlace);
    HWND target = MakeWindow(kTargetClass, "Hook drop target", RGB(220, 0, 0), kTargetPlace);
    if (!second || !target || FAILED(RegisterDragDrop(target, &g_dropTarget))) return 4;
    SetForegroundWindow(target);
    UpdateWindow(second);
    UpdateWindow(target);
    LogPlace(kSecondName, second);
    LogPlace(kTargetName, target);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    RevokeDragDrop(target);
    OleUninitialize();
    return 0;
}
