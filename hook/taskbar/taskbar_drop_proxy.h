#pragma once
#include <windows.h>

#include <cstdint>
// Velwin's taskbar drop target, registered on the taskbar window from inside
// the taskbar's thread (another process cannot register it there). The
// target arrives marshalled in a stream, laid out as a drag request's.

// Velwin's side: 1 when the registration request was posted.
int32_t PostRegisterTaskbarDropTarget(HGLOBAL streamMemory);
void PostRevokeTaskbarDropTarget();
// The taskbar's side.
void RegisterTaskbarProxy(HANDLE mapping);
void RevokeTaskbarProxy();
