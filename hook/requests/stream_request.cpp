/*
 * Moves a marshalled interface between processes as two head values followed by stream bytes.
 * HandOverStream copies a memory block into a mapping for the taskbar; ReceiveStream checks the
 * size and copies the stream into a block of its own. That block belongs to the caller until
 * UnmarshalFromStream takes it over, turning it into an interface pointer and giving up the memory
 * whether or not this succeeds.
 */
#include "hook/requests/stream_request.h"

#include <cstring>

#include "hook/requests/received_mapping.h"
#include "hook/requests/shell_requests.h"
#include "hook/requests/taskbar_handover.h"

namespace {

struct StreamSource {
    int32_t head[2];
    const void* bytes;
    int32_t streamBytes;
};

void FillStreamRequest(uint8_t* view, const void* context) {
    const auto* source = static_cast<const StreamSource*>(context);
    std::memcpy(view, source->head, kStreamRequestHeadBytes);
    std::memcpy(view + kStreamRequestHeadBytes, source->bytes, size_t(source->streamBytes));
}

// Copies the stream out of the view, so the sender cannot change it later.
HGLOBAL CopyStream(const uint8_t* view, int32_t streamBytes) {
    // CreateStreamOnHGlobal requires movable memory, so the block must be locked to get an address
    // for the copy.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, SIZE_T(streamBytes));
    if (!memory) return nullptr;
    void* bytes = GlobalLock(memory);
    if (!bytes) {
        GlobalFree(memory);
        return nullptr;
    }
    std::memcpy(bytes, view + kStreamRequestHeadBytes, size_t(streamBytes));
    GlobalUnlock(memory);
    return memory;
}

}  // namespace

HANDLE HandOverStream(HGLOBAL streamMemory, int32_t head0, int32_t head1, int32_t* streamBytes) {
    // A null block counts as size 0, which the check below refuses.
    const SIZE_T size = streamMemory ? GlobalSize(streamMemory) : 0;
    if (CheckStreamRequestSize(int64_t(size), UINT64_MAX) != kRequestAccepted) return nullptr;
    // FillStreamRequest reads through this pointer, so the block stays locked until the hand-over
    // returns.
    const void* bytes = GlobalLock(streamMemory);
    if (!bytes) return nullptr;
    const StreamSource source = {{head0, head1}, bytes, int32_t(size)};
    HANDLE handedOver = HandOverToTaskbar(uint32_t(size) + kStreamRequestHeadBytes, FillStreamRequest, &source);
    GlobalUnlock(streamMemory);
    *streamBytes = int32_t(size);
    // The size is set even when the hand-over gave null, so only the handle tells success.
    return handedOver;
}

bool ReceiveStream(HANDLE mapping, int64_t streamBytes, ReceivedStream* received) {
    ReceivedMapping request(mapping);
    uint64_t viewBytes = 0;
    const uint8_t* view;
    // A negative size means that the first head value holds the stream's size: with 100 there, the
    // view must cover at least 108 bytes.
    if (streamBytes < 0) {
        view = request.MapWhole(&viewBytes);
        if (!view || viewBytes < uint64_t(kStreamRequestHeadBytes)) return false;
        int32_t inHead;
        // Read once into a local, so the size that is checked is also the size copied, even if the
        // sender rewrites its mapping.
        std::memcpy(&inHead, view, sizeof(inHead));
        streamBytes = inHead;
    } else {
        const bool inBounds = CheckStreamRequestSize(streamBytes, UINT64_MAX) == kRequestAccepted;
        view = request.Map(inBounds ? uint64_t(streamBytes) + kStreamRequestHeadBytes : 0);
        // Map already returns null for a shorter view, so the needed size can stand for the real
        // one.
        viewBytes = uint64_t(streamBytes) + kStreamRequestHeadBytes;
    }
    if (!view || CheckStreamRequestSize(streamBytes, viewBytes) != kRequestAccepted) return false;
    std::memcpy(&received->head0, view, sizeof(int32_t));
    std::memcpy(&received->head1, view + sizeof(int32_t), sizeof(int32_t));
    received->memory = CopyStream(view, int32_t(streamBytes));
    return received->memory != nullptr;
}

void* UnmarshalFromStream(HGLOBAL memory, REFIID iid) {
    IStream* stream = nullptr;
    // TRUE ties the memory to the stream, whose final release frees it; if no stream is created,
    // it has to be freed here.
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
        GlobalFree(memory);
        return nullptr;
    }
    void* object = nullptr;
    if (FAILED(CoUnmarshalInterface(stream, iid, &object))) object = nullptr;
    stream->Release();
    return object;
}
