/*
 * Runs the relayout step over an array of serial ids in rounds, moving the busy ones to the front
 * for the next round.
 */
#include "windows/placement/relayout_loop.h"

int32_t RelayoutUntilDone(int32_t* serials, int32_t count, const RelayoutSteps& steps) {
    bool* busy = new bool[count > 0 ? count : 1];
    for (;;) {
        for (int32_t i = count - 1; i >= 0; --i) busy[i] = steps.relayout(serials[i]) == kRelayoutBusy;
        // With ids 5, 7, 9 and only 7 done, the array becomes 5, 9, 9 and count 2.
        int32_t waiting = 0;
        for (int32_t i = 0; i < count; ++i)
            if (busy[i]) serials[waiting++] = serials[i];
        count = waiting;
        if (count == 0 || steps.programEnding()) break;
        steps.pause();
        // Asked again because the program may have begun to end during the pause.
        if (steps.programEnding()) break;
    }
    delete[] busy;
    return count;
}
