#pragma once
#include <windows.h>

#include "foundation/tasks/tasks.h"
// What the window benchmarks share: a clock in milliseconds and the wait
// that lets the tasks run and the messages go meanwhile.

// Gives up on a step that does not finish (a hang, not a slow run).
constexpr DWORD kBenchGiveUpMilliseconds = 30 * 60 * 1000;

inline double MillisecondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

// Lets the tasks run and the messages go until the condition holds; false
// after the give-up time.
template <typename Condition>
bool RunUntil(Condition condition) {
    const DWORD started = GetTickCount();
    while (!condition()) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        YieldTask();
        if (GetTickCount() - started > kBenchGiveUpMilliseconds) return false;
    }
    return true;
}
