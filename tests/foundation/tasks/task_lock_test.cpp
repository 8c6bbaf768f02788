/*
 * Checks TaskLock between cooperating tasks on one thread. The main task sets up the lock, creates
 * tasks that run HoldAcrossYields or TryTheLock, and gives them turns through YieldTask or
 * RunUntil; a created task does nothing before that. The tests then read the order of marks in the
 * log, the flags the tasks set, and the lock's count and waiter. Lock, log and arguments live in
 * the test's own frame, so each test waits until only the main task is left.
 */
#include "foundation/tasks/task_lock.h"

#include "tests/foundation/tasks/task_test_support.h"

uint32_t FakeClock::now = 0;

namespace {

struct LockUser {
    TaskLock* lock;
    ExecutionLog* log;
    char name;
    int holdTurns;
    bool recursive = false;
    bool got = false;
};

// Takes the lock, keeps it across several yields, gives it back.
void HoldAcrossYields(void* argument) {
    LockUser* u = static_cast<LockUser*>(argument);
    if (u->recursive) u->lock->LockRecursive();
    else u->lock->Lock();
    // Set only once the lock call has returned, so false means the task is still waiting or has
    // not run.
    u->got = true;
    u->log->Mark(u->name);
    for (int i = 0; i < u->holdTurns; ++i) {
        YieldTask();
        u->log->Mark(u->name);
    }
    u->log->Mark('-');
    u->lock->Unlock();
}

TEST_F(TaskSystemTest, LockHeldAcrossYieldsKeepsOthersWaiting) {
    FakeClock::Install(0);
    TaskLock lock;
    lock.Init(0);
    ExecutionLog log;
    // A marks once on taking the lock and once after each of its 3 yields, then '-', which gives
    // "AAAA-". B with 0 turns adds "B-".
    LockUser first{&lock, &log, 'A', 3};
    LockUser second{&lock, &log, 'B', 0};
    CreateTask(HoldAcrossYields, &first, kTaskOrdinary);
    YieldTask();  // A takes the lock
    CreateTask(HoldAcrossYields, &second, kTaskOrdinary);
    ASSERT_TRUE(RunUntil([] { return TaskCount() == 1; }));
    // B never ran while A held the lock; A's unlock found the waiter and
    // yielded at once.
    EXPECT_EQ("AAAA-B-", log.marks);
    EXPECT_EQ(0, lock.count);
}

TEST_F(TaskSystemTest, RecursiveLockIsFreeOnlyAfterTheLastUnlock) {
    TaskLock lock;
    lock.Init(0);
    lock.LockRecursive();
    lock.LockRecursive();
    lock.LockRecursive();
    EXPECT_EQ(3, lock.count);
    EXPECT_FALSE(lock.IsHeldByOther());

    ExecutionLog log;
    LockUser other{&lock, &log, 'B', 0};
    CreateTask(HoldAcrossYields, &other, kTaskOrdinary);
    // These two unlocks bring the count from 3 to 1, so B still finds the lock held in the five
    // yields and leaves its waiter mark.
    lock.Unlock();
    lock.Unlock();
    for (int i = 0; i < 5; ++i) YieldTask();
    EXPECT_FALSE(other.got) << "still held once";
    EXPECT_EQ(1, lock.waiter);
    lock.Unlock();
    ASSERT_TRUE(RunUntil([] { return TaskCount() == 1; }));
    EXPECT_TRUE(other.got);
    EXPECT_EQ(0, lock.count);
    EXPECT_EQ(0, lock.waiter) << "cleared by the task that took it";
}

TEST_F(TaskSystemTest, UnlockInsideNoSwitchRegionDoesNotYield) {
    TaskLock lock;
    lock.Init(1);
    EXPECT_EQ(CurrentTask(), lock.owner);
    ExecutionLog log;
    LockUser other{&lock, &log, 'B', 0};
    CreateTask(HoldAcrossYields, &other, kTaskOrdinary);
    YieldTask();  // B finds the lock busy and waits
    EXPECT_EQ(1, lock.waiter);
    // The unlock finds B waiting, but its yield returns at once inside the region. B's flag must
    // be read before LeaveNoSwitch, which may itself switch.
    EnterNoSwitch();
    lock.Unlock();
    EXPECT_FALSE(other.got);
    LeaveNoSwitch();
    ASSERT_TRUE(RunUntil([] { return TaskCount() == 1; }));
    EXPECT_TRUE(other.got);
}

struct TryLockCase {
    TaskLock* lock;
    bool heldSeen = false;
    bool heldByOtherSeen = false;
};

// Both questions are asked in one no-switch region, so no other task can change the lock between
// the two answers.
void TryTheLock(void* argument) {
    TryLockCase* c = static_cast<TryLockCase*>(argument);
    EnterNoSwitch();
    c->heldSeen = c->lock->IsHeld();
    c->heldByOtherSeen = c->lock->IsHeldByOther();
    LeaveNoSwitch();
}

TEST_F(TaskSystemTest, TryLockMarksAWaiterWithoutTakingTheLock) {
    TaskLock lock;
    lock.Init(0);
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_EQ(0, lock.waiter);
    lock.Lock();
    EXPECT_TRUE(lock.IsHeld());
    EXPECT_FALSE(lock.IsHeldByOther()) << "the owner itself";
    // Cleared so that the 1 expected below comes from the task's questions and not from the checks
    // above.
    lock.waiter = 0;
    TryLockCase c{&lock};
    CreateTask(TryTheLock, &c, kTaskOrdinary);
    ASSERT_TRUE(RunUntil([] { return TaskCount() == 1; }));
    EXPECT_TRUE(c.heldSeen);
    EXPECT_TRUE(c.heldByOtherSeen);
    EXPECT_EQ(1, lock.waiter);
    EXPECT_EQ(1, lock.count) << "testing never takes the lock";
    lock.Unlock();
}

}  // namespace
