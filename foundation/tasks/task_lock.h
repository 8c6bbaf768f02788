#pragma once
#include <cstdint>
// A lock between the cooperative tasks of the GUI thread, held across switch
// points. Waiting for it is a waiting yield, so every other task goes on. It
// excludes tasks, never threads.

struct Task;

struct TaskLock {
    Task* owner;       // the task that took it last (meaningful while count > 0)
    int32_t count;     // 0 free, else how often the owner holds it
    int32_t waiter;    // a task waited for it or found it busy

    // held non-zero: the creating task holds it once.
    void Init(int held);
    // Takes the lock; not re-entrant (a task taking its own lock waits for ever).
    void Lock();
    // Takes the lock, or counts once more when the current task holds it.
    void LockRecursive();
    // Gives up one hold; when a task waits, yields at once so it gets its turn.
    void Unlock();
    // Gives up the hold of the task that waits on its own lock until another
    // task signals it (a box's button wakes the task that asked); the same
    // turn-taking as Unlock.
    void UnlockForOwner();
    // True when held by anyone (and then marks a waiter); never takes it.
    bool IsHeld();
    // True when held by another task (and then marks a waiter).
    bool IsHeldByOther();

private:
    // Inside a no-switch region: one hold less, then the waiter's turn.
    void GiveUpHold();
};
