#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_platform.h"
#include "foundation/tasks/tasks.h"
#include "foundation/tasks/ticks.h"
#include "foundation/tasks/upcalls.h"

// The task tests' fixture, free of windows.h: the task ring's tests build
// from it for Windows and for the host (i386 under qemu-i386, and x86_64).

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
// becomes the main task; the memory manager is started once per program
// (the host build has none: its records come from the C library).
class TaskSystemTest : public testing::Test {
protected:
    void SetUp() override {
#if defined(_WIN32)
        static bool memoryStarted = false;
        if (!memoryStarted) {
            InitMemory();
            memoryStarted = true;
        }
#endif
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
        const uint32_t start = SystemTicks();
        for (int turn = 0; maxTurns == kUntilHang || turn < maxTurns; ++turn) {
            if (condition()) return true;
            if (maxTurns == kUntilHang && SystemTicks() - start > kHangMs) break;
            YieldTask();
        }
        return condition();
    }
    static constexpr int kUntilHang = -1;
    static constexpr uint32_t kHangMs = 60000;
};

// The order in which tasks reached their marks.
struct ExecutionLog {
    std::string marks;
    void Mark(char c) { marks.push_back(c); }
};

struct CounterCase {
    int runs = 0;
};

inline void CountOnce(void* argument) { ++static_cast<CounterCase*>(argument)->runs; }

// Waits until the flag the argument points to is set.
inline void WaitForever(void* argument) {
    volatile bool* stop = static_cast<volatile bool*>(argument);
    while (!*stop) YieldWaiting();
}
