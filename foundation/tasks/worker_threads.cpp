#include "foundation/tasks/worker_threads.h"

#include <windows.h>

#include "foundation/tasks/assert.h"
#include "foundation/tasks/tasks.h"
#include "foundation/tasks/upcalls.h"

namespace {

// Lives on the stack of the task that handed it over; that task stays
// suspended in its wait until the thread sets done.
struct WorkerJob {
    ThreadJobFunction function;
    void* argument;
    volatile LONG done;
};

constexpr int kWorkerThreads = 2;
constexpr int kJobSlots = 64;

HANDLE g_WorkerThreads[kWorkerThreads];
HANDLE g_JobSemaphore = nullptr;
CRITICAL_SECTION g_JobTableLock;
WorkerJob* g_JobTable[kJobSlots];
volatile LONG g_WorkersRunning = 0;

bool JobDone(WorkerJob* job) { return InterlockedCompareExchange(&job->done, 0, 0) != 0; }

DWORD WINAPI WorkerThreadMain(void*) {
    for (;;) {
        WaitForSingleObject(g_JobSemaphore, INFINITE);
        if (InterlockedCompareExchange(&g_WorkersRunning, 0, 0) == 0) return 0;
        WorkerJob* job = nullptr;
        EnterCriticalSection(&g_JobTableLock);
        for (WorkerJob*& slot : g_JobTable) {
            if (slot) {
                job = slot;
                slot = nullptr;
                break;
            }
        }
        LeaveCriticalSection(&g_JobTableLock);
        if (!job) continue;
        job->function(job->argument);
        InterlockedExchange(&job->done, 1);
        // The job may be gone from here on: its task can resume at any moment.
        g_Upcalls.wakeMainLoop();
    }
}

DWORD WINAPI OwnThreadMain(void* parameter) {
    WorkerJob* job = static_cast<WorkerJob*>(parameter);
    job->function(job->argument);
    InterlockedExchange(&job->done, 1);
    // The job may be gone from here on: its task can resume at any moment.
    g_Upcalls.wakeMainLoop();
    return 0;
}

}  // namespace

void StartWorkerThreads() {
    InitializeCriticalSection(&g_JobTableLock);
    for (WorkerJob*& slot : g_JobTable) slot = nullptr;
    g_JobSemaphore = CreateSemaphoreA(nullptr, 0, kJobSlots, nullptr);
    VEL_ASSERT(g_JobSemaphore != nullptr);
    InterlockedExchange(&g_WorkersRunning, 1);
    for (HANDLE& thread : g_WorkerThreads) {
        DWORD threadId;  // Windows 95 makes no thread without a place for its id
        thread = CreateThread(nullptr, kTaskStackSize, WorkerThreadMain, nullptr, CREATE_SUSPENDED,
                              &threadId);
        VEL_ASSERT(thread != nullptr);
        SetThreadPriority(thread, THREAD_PRIORITY_ABOVE_NORMAL);
        ResumeThread(thread);
    }
}

void StopWorkerThreads() {
    InterlockedExchange(&g_WorkersRunning, 0);
    ReleaseSemaphore(g_JobSemaphore, kWorkerThreads, nullptr);
    WaitForMultipleObjects(kWorkerThreads, g_WorkerThreads, TRUE, INFINITE);
    for (HANDLE& thread : g_WorkerThreads) {
        CloseHandle(thread);
        thread = nullptr;
    }
    CloseHandle(g_JobSemaphore);
    g_JobSemaphore = nullptr;
    DeleteCriticalSection(&g_JobTableLock);
}

void RunOnWorkerThread(ThreadJobFunction function, void* argument) {
    if (!TaskSystemRunning() || TaskCount() <= 1) {
        function(argument);
        return;
    }
    WorkerJob job = {function, argument, 0};
    EnterCriticalSection(&g_JobTableLock);
    bool placed = false;
    for (WorkerJob*& slot : g_JobTable) {
        if (!slot) {
            slot = &job;
            placed = true;
            break;
        }
    }
    LeaveCriticalSection(&g_JobTableLock);
    // One pending job per task and at most 63 tasks: a slot is always free.
    VEL_ASSERT(placed);
    ReleaseSemaphore(g_JobSemaphore, 1, nullptr);
    // The other tasks get at least one turn even when the worker is done at
    // once, so that a burst of large reads cannot starve them. Then the task
    // waits: the worker wakes the input pump when it is done.
    YieldTask();
    while (!JobDone(&job)) YieldWaiting();
}

void RunOnOwnThread(ThreadJobFunction function, void* argument) {
    if (!TaskSystemRunning() || TaskCount() <= 1) {
        function(argument);
        return;
    }
    WorkerJob job = {function, argument, 0};
    DWORD threadId;
    HANDLE thread = CreateThread(nullptr, kTaskStackSize, OwnThreadMain, &job, 0, &threadId);
    if (!thread) {
        function(argument);
        return;
    }
    CloseHandle(thread);
    while (!JobDone(&job)) YieldWaiting();
}
