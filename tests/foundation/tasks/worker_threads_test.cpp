/*
 * Hands blocking jobs from tasks to worker threads or to threads of their own, and checks where
 * they run, how many run at once and who is woken at the end. A task in HandJobOver stays inside
 * the call until its job returns, while the main task keeps yielding and watches counters the job
 * threads change by interlocked calls. An event holds the jobs in WaitForRelease so that the state
 * in between can be examined; it is closed only after the jobs are done.
 */
#include "foundation/tasks/worker_threads.h"

#include <windows.h>

#include <vector>

#include "tests/foundation/tasks/task_test_support.h"

uint32_t FakeClock::now = 0;

namespace {

struct BlockingJob {
    HANDLE release;
    volatile LONG* started;
    // Stays 0 until the job starts, which is how a test tells running jobs from waiting ones.
    DWORD threadId = 0;
    volatile LONG* finished = nullptr;  // jobs that returned
    LONG finishedAtStart = -1;          // *finished when this job started
};

void WaitForRelease(void* argument) {
    BlockingJob* job = static_cast<BlockingJob*>(argument);
    job->threadId = GetCurrentThreadId();
    if (job->finished) job->finishedAtStart = InterlockedCompareExchange(job->finished, 0, 0);
    // Comes after the fields above are written, so whoever sees the new count also sees this job's
    // thread and finishedAtStart.
    InterlockedIncrement(job->started);
    WaitForSingleObject(job->release, INFINITE);
    if (job->finished) InterlockedIncrement(job->finished);
}

struct JobTask {
    BlockingJob job;
    bool own;
    bool done = false;
};

void HandJobOver(void* argument) {
    JobTask* t = static_cast<JobTask*>(argument);
    if (t->own) RunOnOwnThread(WaitForRelease, &t->job);
    else RunOnWorkerThread(WaitForRelease, &t->job);
    t->done = true;
}

// Exchanging 0 for 0 never changes the value, which makes this an atomic read.
LONG Read(volatile LONG* value) { return InterlockedCompareExchange(value, 0, 0); }

TEST_F(TaskSystemTest, TwoWorkerJobsRunTogetherAndAThirdWaits) {
    // Manual reset, so one SetEvent releases all three jobs, even the third, which begins its wait
    // later.
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    volatile LONG started = 0;
    volatile LONG finished = 0;
    JobTask tasks[3] = {{{release, &started, 0, &finished}, false}, {{release, &started, 0, &finished}, false},
                        {{release, &started, 0, &finished}, false}};
    for (JobTask& t : tasks) CreateTask(HandJobOver, &t, kTaskOrdinary);

    ASSERT_TRUE(RunUntil([&] { return Read(&started) == 2; }));
    std::vector<DWORD> parallel;
    for (JobTask& t : tasks) {
        if (t.job.threadId) parallel.push_back(t.job.threadId);
    }
    ASSERT_EQ(2u, parallel.size());
    EXPECT_NE(parallel[0], parallel[1]) << "two threads run at once";
    EXPECT_FALSE(tasks[0].done || tasks[1].done || tasks[2].done);

    SetEvent(release);
    ASSERT_TRUE(RunUntil([] { return TaskCount() == 1; }));
    EXPECT_EQ(3, Read(&started));
    // The third job waited in the table: it started only after one of the
    // first two had returned, however long the machine took.
    int startedFree = 0;
    for (JobTask& t : tasks) {
        EXPECT_TRUE(t.done);
        EXPECT_NE(GetCurrentThreadId(), t.job.threadId);
        // The first two jobs started with 0 finished. The third must have read 1 or 2; a third 0
        // would mean it started before either returned.
        if (t.job.finishedAtStart == 0) ++startedFree;
    }
    EXPECT_EQ(2, startedFree) << "a third job ran beside the two";
    CloseHandle(release);
}

TEST_F(TaskSystemTest, JobsRunDirectlyWhileOnlyTheMainTaskExists) {
    // Set from the start: the jobs run on this very thread, which could not set the event while
    // waiting for it.
    HANDLE release = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    volatile LONG started = 0;
    BlockingJob worker{release, &started};
    RunOnWorkerThread(WaitForRelease, &worker);
    EXPECT_EQ(GetCurrentThreadId(), worker.threadId);
    BlockingJob own{release, &started};
    RunOnOwnThread(WaitForRelease, &own);
    EXPECT_EQ(GetCurrentThreadId(), own.threadId);
    CloseHandle(release);
}

// Without the fixture no task system is started here, and the job must still run before the call
// returns.
TEST(WorkerThreads, JobsRunDirectlyWithoutATaskSystem) {
    HANDLE release = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    volatile LONG started = 0;
    BlockingJob job{release, &started};
    RunOnWorkerThread(WaitForRelease, &job);
    EXPECT_EQ(GetCurrentThreadId(), job.threadId);
    CloseHandle(release);
}

volatile LONG g_Wakes = 0;
void CountWake() { InterlockedIncrement(&g_Wakes); }

// Both kinds of job: the waiting task is marked, so the main loop may
// block, and the thread wakes the loop once the job is done.
TEST_F(TaskSystemTest, JobWaitsMarkedAndItsThreadWakesTheMainLoop) {
    g_Upcalls.wakeMainLoop = CountWake;
    for (const bool own : {true, false}) {
        HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        volatile LONG started = 0;
        JobTask task{{release, &started}, own};
        CreateTask(HandJobOver, &task, kTaskOrdinary);
        // The round before left a 1 here. The new task has not run yet, so no wake of this round
        // can be lost.
        InterlockedExchange(&g_Wakes, 0);
        ASSERT_TRUE(RunUntil([&] { return Read(&started) == 1; }));
        // RunUntil uses plain yields, which clear the waiting note, so a waiting yield is needed
        // before asking AllOtherTasksWaiting.
        YieldWaiting();
        EXPECT_TRUE(AllOtherTasksWaiting()) << (own ? "own thread" : "worker");
        EXPECT_EQ(0, Read(&g_Wakes));
        SetEvent(release);
        ASSERT_TRUE(RunUntil([] { return TaskCount() == 1; }));
        EXPECT_TRUE(task.done);
        EXPECT_NE(GetCurrentThreadId(), task.job.threadId);
        // The wake follows the done mark the task resumed on.
        for (int i = 0; i < 30000 && Read(&g_Wakes) == 0; ++i) Sleep(1);
        EXPECT_EQ(1, Read(&g_Wakes)) << (own ? "own thread" : "worker");
        CloseHandle(release);
    }
}

}  // namespace
