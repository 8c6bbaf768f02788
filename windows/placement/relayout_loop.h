#pragma once
#include <cstdint>
// Lays windows out again one by one until none is left: a window busy with
// something else is tried again after a pause, and the retries stop when
// the program ends. Free of windows: the caller hands in the steps.

enum RelayoutOutcome : int32_t {
    kRelayoutDone = 0,  // laid out again
    kRelayoutGone = 1,  // the window no longer exists
    kRelayoutBusy = 2,  // held by another task: try again later
};

struct RelayoutSteps {
    RelayoutOutcome (*relayout)(int32_t serial);
    // The pause between two rounds (a second).
    void (*pause)();
    bool (*programEnding)();
};

// Tries the windows from the last to the first, round after round. The
// array keeps the ones still waiting in its first places; the answer is
// how many were left (0 once every window was done or gone).
int32_t RelayoutUntilDone(int32_t* serials, int32_t count, const RelayoutSteps& steps);
