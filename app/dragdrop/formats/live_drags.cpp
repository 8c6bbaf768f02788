/*
 * Keeps a linked list of running drags and translates the blocks that name them back to items.
 * StartLiveDrag adds an entry under a new serial, LiveDragBlock packs that serial with the run's
 * token, and FindLiveDrag answers the item only while the entry is in the list. The list does not
 * own the items.
 */
#include "app/dragdrop/formats/live_drags.h"

#include <cstring>

#include "foundation/system/system_random.h"

namespace {

struct LiveDrag {
    uint32_t serial;
    bool local;
    DragItem* item;
    LiveDrag* next;
};

LiveDrag* g_LiveDrags = nullptr;
uint32_t g_LastSerial = 0;
uint64_t g_RunToken = 0;

// Drawn once per run; 0 is never a token, so a zeroed block names nothing.
uint64_t RunToken() {
    // Draws again if the result happens to be 0; the second source joins two 32-bit values when
    // the first fails.
    while (g_RunToken == 0) {
        uint64_t token = 0;
        if (!FillSystemRandom(&token, int32_t(sizeof(token)))) {
            token = uint64_t(SystemRandom32()) << 32 | SystemRandom32();
        }
        g_RunToken = token;
    }
    return g_RunToken;
}

}  // namespace

uint32_t StartLiveDrag(DragItem* item, bool local) {
    // Draws the token before the first entry exists, so FindLiveDrag can take a token of 0 to mean
    // that no drag was started.
    RunToken();
    // After 0xFFFFFFFF the counter wraps to 0 and is stepped on to 1, since 0 stands for no drag.
    if (++g_LastSerial == 0) ++g_LastSerial;
    g_LiveDrags = new LiveDrag{g_LastSerial, local, item, g_LiveDrags};
    return g_LastSerial;
}

void EndLiveDrag(uint32_t serial) {
    // Walks the links rather than the entries, so the first entry is unhooked in the same way as a
    // later one.
    for (LiveDrag** link = &g_LiveDrags; *link; link = &(*link)->next) {
        if ((*link)->serial == serial) {
            LiveDrag* ended = *link;
            *link = ended->next;
            delete ended;
            return;
        }
    }
}

DragBlock LiveDragBlock(uint32_t serial, bool local) { return DragBlock{RunToken(), serial, local ? 1u : 0u}; }

DragItem* FindLiveDrag(const void* block, size_t size, bool* local) {
    if (local) *local = false;
    if (!block || size < kDragBlockSize || g_RunToken == 0) return nullptr;
    DragBlock named;
    // Copied out because the block may lie at an address not aligned for a 64-bit read.
    memcpy(&named, block, sizeof(named));
    if (named.token != g_RunToken || named.serial == 0) return nullptr;
    for (const LiveDrag* drag = g_LiveDrags; drag; drag = drag->next) {
        if (drag->serial != named.serial) continue;
        // A block whose flag differs from the drag's was not made by it.
        if (named.local != (drag->local ? 1u : 0u)) return nullptr;
        if (local) *local = drag->local;
        return drag->item;
    }
    return nullptr;
}
