#pragma once
// Lays every file window out again (drive bars included), as after the
// drive table changed; a busy window is tried again every second until the
// program ends. Task body.
void RelayoutAllFileWindows();
// Starts it as a task of its own.
void StartRelayoutAllFileWindows();
