#pragma once
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>

#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/tasks/ticks.h"
#include "foundation/tasks/upcalls.h"

// A clock that only moves when a test moves it, so that time slices are
// exact; tests that want the real clock leave it off.
struct FakeClock {
    static uint32_t now;
    static uint32_t Read() { return now; }
    static void Install(uint32_t start) {
        now = start;
        SetTickSourceForTesting(Read);
        ResetTimeSlice();  // the running slice began on the real clock
    }
    static void Remove() { SetTickSourceForTesting(nullptr); }
};

// Each test runs with a fresh task system on the test's thread, which
// becomes the main task; the memory manager is started once per program.
class TaskSystemTest : public testing::Test {
protected:
    void SetUp() override {
        static bool memoryStarted = false;
        if (!memoryStarted) {
            InitMemory();
            memoryStarted = true;
        }
        ResetFoundationUpcalls();
        SetTaskError(0);
        StartTaskSystem();
    }
    void TearDown() override {
        StopTaskSystem();
        FakeClock::Remove();
        ResetFoundationUpcalls();
    }

    // Lets the other tasks run until the condition holds. With maxTurns the
    // condition must hold within that many turns; without, the tasks run
    // until a minute has passed on the real clock, which only a hang takes
    // (worker threads may start late on a loaded machine).
    template <typename Condition>
    bool RunUntil(Condition condition, int maxTurns = kUntilHang) {
        const DWORD start = GetTickCount();
        for (int turn = 0; maxTurns == kUntilHang || turn < maxTurns; ++turn) {
            if (condition()) return true;
            if (maxTurns == kUntilHang && GetTickCount() - start > kHangMs) break;
            YieldTask();
        }
        return condition();
    }
    static constexpr int kUntilHang = -1;
    static constexpr DWORD kHangMs = 60000;
};

// The order in which tasks reached their marks.
struct ExecutionLog {
    std::string marks;
    void Mark(char c) { marks.push_back(c); }
};
