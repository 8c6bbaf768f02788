/*
 * Tasks take the lock by looping until its count is zero, yielding between tests. Releasing drops
 * one hold and yields if the waiter flag is set. Both change the count inside a no-switch region.
 */
#include "foundation/tasks/task_lock.h"

#include "foundation/tasks/assert.h"
#include "foundation/tasks/tasks.h"

namespace {

// Called inside a no-switch region; returns inside one, with the lock free.
void WaitUntilFree(TaskLock* lock) {
    while (lock->count != 0) {
        // Set again on every pass, because another task may have taken the lock and cleared the
        // flag meanwhile.
        lock->waiter = 1;
        LeaveNoSwitch();
        YieldWaiting();
        EnterNoSwitch();
    }
}

}  // namespace

void TaskLock::Init(int held) {
    owner = CurrentTask();
    count = held ? 1 : 0;
    waiter = 0;
}

void TaskLock::Lock() {
    EnterNoSwitch();
    WaitUntilFree(this);
    waiter = 0;
    owner = CurrentTask();
    count = 1;
    LeaveNoSwitch();
}

void TaskLock::LockRecursive() {
    EnterNoSwitch();
    // The owner is left in place after release, so it counts only while count is above zero.
    if (count == 0 || owner != CurrentTask()) {
        WaitUntilFree(this);
        owner = CurrentTask();
    }
    ++count;
    waiter = 0;
    LeaveNoSwitch();
}

void TaskLock::Unlock() {
    EnterNoSwitch();
    VEL_ASSERT(count > 0 && owner == CurrentTask());
    GiveUpHold();
}

void TaskLock::UnlockForOwner() {
    EnterNoSwitch();
    VEL_ASSERT(count > 0);
    GiveUpHold();
}

void TaskLock::GiveUpHold() {
    // After two recursive holds this leaves 1, so a waiter given its turn yields again.
    --count;
    if (waiter) {
        // Let the waiting task have its turn at once.
        ResetTimeSlice();
        LeaveNoSwitch();
        YieldTask();
    } else {
        LeaveNoSwitch();
    }
}

bool TaskLock::IsHeld() {
    if (count == 0) return false;
    waiter = 1;
    return true;
}

bool TaskLock::IsHeldByOther() {
    if (count == 0 || owner == CurrentTask()) return false;
    waiter = 1;
    return true;
}
