#include "foundation/tasks/task_platform.h"

#include <windows.h>

// The task ring's system calls on Windows.

uint32_t SystemTicks() { return GetTickCount(); }

uintptr_t CurrentThreadKey() { return GetCurrentThreadId(); }

void IdleWait(uint32_t milliseconds) { Sleep(milliseconds); }
