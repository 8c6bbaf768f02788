#pragma once
#include <cstdint>
// What the task ring (tasks.cpp) needs from the system besides stacks, which
// come through task_switch.h. The ring itself includes no platform header, so
// that its switch and order logic builds for the host too.
//
// The Windows build fills this from the kernel (task_platform_windows.cpp)
// and from the rest of the foundation; the host build of the task tests
// fills it, and the declarations the ring shares with the foundation
// (OperatorNew, OperatorDelete and FatalOutOfMemory of the memory manager,
// AssertionFailed, g_Upcalls, ActivityRecord::Clear), from the C library in
// task_platform_portable.cpp, on the switch of our own.

// The system's millisecond counter; wraps after 49.7 days.
uint32_t SystemTicks();

// A value that differs between any two threads alive at the same time.
uintptr_t CurrentThreadKey();

// Blocks the thread for about the given time; taken when no other task can run.
void IdleWait(uint32_t milliseconds);

// What runs beside the ring: started once the main task exists, stopped
// after every other task has ended (the modal-activity list and the worker
// threads on Windows).
void StartTaskServices();
void StopTaskServices();
