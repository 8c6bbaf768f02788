#pragma once
#include <cstdint>

// Lays every file window out again (drive bars included), as after the
// drive table changed; a busy window is tried again every second until the
// program ends. Task body.
void RelayoutAllFileWindows();
// The same for the windows of these serial ids (the array is used as the
// list of windows still waiting).
void RelayoutWindows(int32_t* serials, int32_t count);
// Starts it as a task of its own.
void StartRelayoutAllFileWindows();
