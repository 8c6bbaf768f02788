/*
 * Moves a drop target from the process that owns it to the taskbar's process and registers it
 * there. One side hands the marshalled stream over and posts a request. The other side unmarshals
 * the target, registers it on the taskbar window and keeps it in g_Proxy until it is revoked.
 */
#include "hook/taskbar/taskbar_drop_proxy.h"

#include <ole2.h>

#include "hook/requests/request_forms.h"
#include "hook/shared_section.h"
#include "hook/requests/stream_request.h"
#include "hook/requests/taskbar_handover.h"

namespace {

// In the taskbar's process: the proxy of Velwin's drop target while it is
// registered on the taskbar window.
struct RegisteredProxy {
    IDropTarget* target;
    HWND window;
    bool oleStarted;
};
// A null target means nothing is registered, which makes a repeated revoke harmless.
RegisteredProxy g_Proxy;

}  // namespace

int32_t PostRegisterTaskbarDropTarget(HGLOBAL streamMemory) {
    int32_t streamBytes = 0;
    // The size travels in the head: the message's value names the form.
    const SIZE_T size = streamMemory ? GlobalSize(streamMemory) : 0;
    HANDLE handedOver = HandOverStream(streamMemory, int32_t(size), 0, &streamBytes);
    if (!handedOver) return 0;
    return PostToTaskbar(kRegisterDropTargetValue, handedOver) ? 1 : 0;
}

void PostRevokeTaskbarDropTarget() { PostToTaskbar(kRevokeDropTargetValue, nullptr); }

void RegisterTaskbarProxy(HANDLE mapping) {
    ReceivedStream received;
    if (!ReceiveStream(mapping, -1, &received)) return;
    // A window takes only one drop target, so an earlier one goes first. A stream that could not
    // be received leaves it registered.
    RevokeTaskbarProxy();
    const HRESULT ole = OleInitialize(nullptr);
    auto* target = static_cast<IDropTarget*>(UnmarshalFromStream(received.memory, IID_IDropTarget));
    HWND taskbar = FromShared<HWND>(g_ShellHookShared.taskbar);
    if (target && SUCCEEDED(RegisterDragDrop(taskbar, target))) {
        // The oleStarted flag pairs each successful OleInitialize with one OleUninitialize.
        // S_FALSE counts as success too.
        g_Proxy = {target, taskbar, SUCCEEDED(ole)};
        return;
    }
    if (target) target->Release();
    if (SUCCEEDED(ole)) OleUninitialize();
}

void RevokeTaskbarProxy() {
    if (!g_Proxy.target) return;
    RevokeDragDrop(g_Proxy.window);
    g_Proxy.target->Release();
    if (g_Proxy.oleStarted) OleUninitialize();
    g_Proxy = {};
}
