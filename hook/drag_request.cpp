/*
 * Drops drag requests: posting returns 0, and a received section is closed without being mapped.
 */
#include "hook/drag_request.h"

#include "hook/received_mapping.h"

int32_t PostShellDragRequest(HGLOBAL, int32_t, int32_t) { return 0; }

void RunShellDragRequest(HANDLE mapping, int64_t) {
    ReceivedMapping received(mapping);
    received.Map(0);
}
