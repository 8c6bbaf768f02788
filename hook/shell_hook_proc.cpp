#include <cstdint>

#include "hook/taskbar/desktop_capture.h"
#include "hook/taskbar/drag_request.h"
#include "hook/hook_install.h"
#include "hook/requests/menu_request.h"
#include "hook/requests/request_forms.h"
#include "hook/shared_section.h"
#include "hook/taskbar/taskbar_drop_proxy.h"
#include "hook/velwin32.h"

namespace {

// Registered in this process on first use: the shared section's copy is
// writable by every process that loads the library.
UINT ShellMessageId() {
    static UINT id;
    if (!id) id = RegisterWindowMessageA(kShellMessageName);
    return id;
}

void RunShellRequest(const MSG& message) {
    // Sizes travel in the low 32 bits with their sign.
    const int32_t value = int32_t(message.wParam);
    HANDLE mapping = reinterpret_cast<HANDLE>(message.lParam);
    switch (ClassifyShellRequest(value, mapping != nullptr)) {
    case kShellRequestMenu:
        ReadShellMenuRequest(mapping, -int64_t(value));
        break;
    case kShellRequestDrag:
        RunShellDragRequest(mapping, value);
        break;
    case kShellRequestCapture:
        StartDesktopCapture();
        break;
    case kShellRequestRegisterDropTarget:
        RegisterTaskbarProxy(mapping);
        break;
    case kShellRequestRevokeDropTarget:
        RevokeTaskbarProxy();
        break;
    case kShellRequestNone:
        break;
    }
}

void LookAtRetrievedMessage(MSG* message) {
    // A hook whose installer ended can stay in the chain; with no hook
    // recorded, no request is running.
    if (!g_ShellHookShared.hook) return;
    OnCaptureMouseMessage(message);
    if (message->message != ShellMessageId() || message->hwnd != FromShared<HWND>(g_ShellHookShared.taskbar)) return;
    RunShellRequest(*message);
    // Another copy of the hook further down the chain sees nothing to run.
    message->message = WM_NULL;
    message->wParam = 0;
    message->lParam = 0;
}

}  // namespace

LRESULT CALLBACK ShellHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == PM_REMOVE) LookAtRetrievedMessage(reinterpret_cast<MSG*>(lParam));
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
