#pragma once
// Hand-off of calls that would block the GUI thread. The function runs on
// another thread while the calling task yields; it may call system functions
// and use the memory its argument points to, but nothing of the task system,
// the memory manager, strings or windows. Errors travel in the argument.

typedef void (*ThreadJobFunction)(void* argument);

// Runs the job on one of the two worker threads (slow reads, closes, device
// requests). Without a task system, or with one task only, runs it directly.
void RunOnWorkerThread(ThreadJobFunction function, void* argument);

// Runs the job on a thread of its own (modal system dialogs, program starts,
// short-path look-ups). Runs it directly without a task system, with one
// task only, or when no thread can be created.
void RunOnOwnThread(ThreadJobFunction function, void* argument);

// Started and stopped by the task system.
void StartWorkerThreads();
void StopWorkerThreads();
