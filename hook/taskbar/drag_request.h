#pragma once
#include <windows.h>

#include <cstdint>
// An OLE drag that starts at a taskbar icon, run in the taskbar's thread:
// Velwin's data object arrives marshalled in a stream behind the drag kind
// and mode.

// Velwin's side: 1 when the request was posted (the cursor table is then
// stored); on 0 the caller releases the marshalled data.
int32_t PostShellDragRequest(HGLOBAL streamMemory, const HCURSOR* cursors, int32_t kind, int32_t mode);
// The taskbar's side: runs the drag of a request with streamBytes of stream.
void RunShellDragRequest(HANDLE mapping, int64_t streamBytes);
