#pragma once
#include <windows.h>

#include <cstdint>
// A context-menu verb on shell items, handed from Velwin to the taskbar.

// Velwin's side: builds the request and posts it to the taskbar.
void PostShellMenuRequest(int32_t csidl, const char* verb, const char* items, int32_t itemsLength);
// The taskbar's side: reads and checks a request of declaredBytes from the
// mapping and runs its verb; a request that fails a check is dropped.
void ReadShellMenuRequest(HANDLE mapping, int64_t declaredBytes);
