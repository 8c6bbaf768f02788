#pragma once
// Window tests that step the main input loop by hand on a clock that stands
// still until the test moves it.
#include "tests/ui/ui_test_support.h"

#include "foundation/tasks/ticks.h"
#include "ui/input/input_loop.h"

inline uint32_t g_TestTicks;
inline uint32_t TestTicks() { return g_TestTicks; }

class LoopTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        g_TestTicks = 1000 * kInputTimeUnitMs;
        SetTickSourceForTesting(TestTicks);
        InitInputLoop();
        g_ClickTime = 7;
        g_StopAtInputTaskFault = false;
    }
    void TearDown() override {
        RunUntilQuiet();
        SetTickSourceForTesting(nullptr);
        WindowTest::TearDown();
    }

    // The window the events go to: its client origin on the screen.
    void UseWindow(WindowBase* target) {
        Settle();
        POINT origin = {0, 0};
        ClientToScreen(target->GetHandle(), &origin);
        originX = origin.x;
        originY = origin.y;
    }

    static void RunUntilQuiet() {
        for (int round = 0; round < 40; ++round) {
            const int did = MainInputLoopStep();
            for (int turn = 0; turn < 5; ++turn) YieldTask();
            if (!did && g_PendingInput.kind == 0 && TaskCount() <= 1) return;
        }
    }

    int32_t originX = 0, originY = 0;
};
