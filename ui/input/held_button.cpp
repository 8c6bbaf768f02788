#include <windows.h>

#include "ui/input/input_event.h"
#include "ui/input/input_loop.h"

void ReleaseHeldButton() {
    if (g_HeldButton == kHeldNone) return;
    const uint32_t button = g_HeldButton == kHeldLeft ? kInputLeft : kInputRight;
    if (g_PendingInput.kind == (button | kInputPress)) {
        g_PendingInput = InputEvent{};
    } else {
        POINT cursor = {0, 0};
        GetCursorPos(&cursor);
        // The release belongs to no window: the main menu window, once it
        // exists, takes it over.
        g_PendingInput = InputEvent{InputClockNow(), button | kInputRelease, cursor.x, cursor.y, kNoWindow};
    }
    g_HeldButton = kHeldNone;
    ReleaseCapture();
}
