#include "hook/taskbar/drag_request.h"

#include <ole2.h>

#include "hook/taskbar/drop_source.h"
#include "hook/taskbar/forwarding_data_object.h"
#include "hook/shared_section.h"
#include "hook/requests/stream_request.h"
#include "hook/requests/taskbar_handover.h"

namespace {

constexpr DWORD kAnyDropEffect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;

void DragDataObject(IDataObject* data, int32_t kind, int32_t mode) {
    ForwardingDataObject* wrapper = new ForwardingDataObject(data);
    ShellDropSource* source = new ShellDropSource(kind, mode);
    wrapper->AddRef();
    source->AddRef();
    DWORD effect = DROPEFFECT_NONE;
    DoDragDrop(wrapper, source, kAnyDropEffect, &effect);
    source->Release();
    wrapper->Release();
}

}  // namespace

int32_t PostShellDragRequest(HGLOBAL streamMemory, const HCURSOR* cursors, int32_t kind, int32_t mode) {
    int32_t streamBytes = 0;
    HANDLE handedOver = HandOverStream(streamMemory, kind, mode, &streamBytes);
    if (!handedOver) return 0;
    StoreShellCursors(cursors);
    return PostToTaskbar(streamBytes, handedOver) ? 1 : 0;
}

void RunShellDragRequest(HANDLE mapping, int64_t streamBytes) {
    ReceivedStream received;
    if (!ReceiveStream(mapping, streamBytes, &received)) return;
    const HRESULT ole = OleInitialize(nullptr);
    auto* data = static_cast<IDataObject*>(UnmarshalFromStream(received.memory, IID_IDataObject));
    if (data) {
        DragDataObject(data, received.head0, received.head1);
        data->Release();
    }
    if (SUCCEEDED(ole)) OleUninitialize();
}
