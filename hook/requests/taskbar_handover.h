#pragma once
#include <windows.h>

#include <cstdint>
// Velwin's side of a request: its bytes go into an unnamed mapping whose
// handle is duplicated into the taskbar's process and posted to the taskbar
// window with VELShellMessage. The handle in Velwin's process is closed
// before the post.

typedef void (*FillRequestCall)(uint8_t* view, const void* context);

// The handle value in the taskbar's process of a new mapping of bytes that
// fill wrote; null when any step failed (nothing is left open then).
HANDLE HandOverToTaskbar(uint32_t bytes, FillRequestCall fill, const void* context);
// Posts VELShellMessage with a signed 32-bit value and the handed-over
// handle (or none); when the post fails the handle is closed in the
// taskbar's process. False when nothing was posted.
bool PostToTaskbar(int32_t value, HANDLE handedOver);
