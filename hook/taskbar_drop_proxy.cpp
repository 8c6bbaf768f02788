/*
 * Registers no drop target: posting reports 0, revoking does nothing, and a received mapping is
 * only mapped.
 */
#include "hook/taskbar_drop_proxy.h"

#include "hook/received_mapping.h"

int32_t PostRegisterTaskbarDropTarget(HGLOBAL) { return 0; }
void PostRevokeTaskbarDropTarget() {}

void RegisterTaskbarProxy(HANDLE mapping) {
    ReceivedMapping received(mapping);
    received.Map(0);
}
void RevokeTaskbarProxy() {}
