#pragma once
// Input played to the main input loop on the test clock: a script of
// presses, moves and releases at driver steps of one time unit each, placed
// as pending input events while the loop and a holding control run.
#include "tests/ui/loop_test_support.h"

#include <vector>

#include "foundation/tasks/tasks.h"
#include "ui/input/input_event.h"

inline uint32_t Unit() { return g_TestTicks / kInputTimeUnitMs; }

struct Placed {
    uint32_t step;  // driver steps: one time unit each
    uint32_t kind;
    int32_t x, y;   // client coordinates
};

struct Script {
    std::vector<Placed> events;
    uint32_t steps;
    WindowSerialId window;
    int32_t originX, originY;
    bool done;
    // Sets g_HeldButton as the window procedure does for real presses.
    bool holdsButtons = false;
};

// Runs beside the loop: moves the clock a unit per step and places the
// script's events, giving the loop and a holding control turns between.
inline void DriveScript(void* record) {
    auto* script = static_cast<Script*>(record);
    size_t next = 0;
    for (uint32_t step = 0; step <= script->steps; ++step) {
        if (step > 0) g_TestTicks += kInputTimeUnitMs;
        while (next < script->events.size() && script->events[next].step == step) {
            while (g_PendingInput.kind != 0) YieldTask();
            const Placed& p = script->events[next++];
            if (script->holdsButtons && (p.kind & kInputPress))
                g_HeldButton = (p.kind & kInputLeft) ? kHeldLeft : kHeldRight;
            if (script->holdsButtons && (p.kind & kInputRelease)) g_HeldButton = kHeldNone;
            g_PendingInput = InputEvent{Unit(), p.kind, script->originX + p.x, script->originY + p.y, script->window};
            for (int turn = 0; turn < 30; ++turn) YieldTask();
        }
        for (int turn = 0; turn < 30; ++turn) YieldTask();
    }
    script->done = true;
}

constexpr uint32_t kLP = kInputLeft | kInputPress;
constexpr uint32_t kLR = kInputLeft | kInputRelease;
constexpr uint32_t kLM = kInputLeft | kInputHeldMove;
constexpr uint32_t kRP = kInputRight | kInputPress;
constexpr uint32_t kRR = kInputRight | kInputRelease;

class ScriptedLoopTest : public LoopTest {
protected:
    // Plays the script to the window while the loop runs; the cursor sits
    // where the first event happens, as it does when the user presses there.
    void PlayTo(WindowBase* window, const std::vector<Placed>& events, uint32_t steps) {
        if (!events.empty()) SetCursorPos(originX + events[0].x, originY + events[0].y);
        Script script = {events, steps, window->GetId(), originX, originY, false};
        CreateTask(DriveScript, &script, kTaskOrdinary);
        while (!script.done) {
            MainInputLoopStep();
            YieldTask();
        }
        RunUntilQuiet();
    }

    void PressKeyIn(WindowBase* window, int32_t key) {
        g_PendingInput = InputEvent{Unit(), kInputKey, key, 0, window->GetId()};
        RunUntilQuiet();
    }
};
