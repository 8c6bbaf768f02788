// Windows found again by serial id across switch points, and the lock
// hand-over between a modal dialog and its owner.
#include "tests/ui/ui_test_support.h"

#include "foundation/tasks/task_error.h"
#include "ui/window/window_messages.h"

namespace {

// Shared between the test and its task. It lives on the test's stack, so the task has to finish
// before the test leaves the case.
struct LockAttempt {
    WindowSerialId id;
    WindowBase* found;
    bool done;
};

void LockBySerialTask(void* argument) {
    auto* attempt = static_cast<LockAttempt*>(argument);
    attempt->found = LockWindowBySerial(attempt->id);
    // A window that was found comes back locked for this task, which must release it before it
    // ends.
    if (attempt->found) attempt->found->Lock().Unlock();
    // Set last and for either outcome, so the test can tell a finished search without a window
    // from one still waiting.
    attempt->done = true;
}

TEST_F(WindowTest, ALockWaitEndsEmptyWhenTheWindowIsDestroyedMeanwhile) {
    struct Case {
        bool destroy;
        bool found;
    } cases[] = {{true, false}, {false, true}};
    for (const Case& c : cases) {
        auto* window = new ProbeWindow(10, 10, 100, 80, 0);
        window->Lock().Lock();
        LockAttempt attempt = {window->GetId(), nullptr, false};
        CreateTask(LockBySerialTask, &attempt, kTaskOrdinary);
        // These turns let the task run into the held lock.
        for (int turn = 0; turn < 20; ++turn) YieldTask();
        EXPECT_FALSE(attempt.done) << "the lock is held";
        if (c.destroy) {
            // The waiter holds only a serial id. It must wake and answer null, not touch the
            // deleted window.
            delete window;
        } else {
            window->Lock().Unlock();
        }
        // The number of turns is limited, so a waiter that never wakes fails the test instead of
        // hanging it.
        for (int turn = 0; turn < 50 && !attempt.done; ++turn) YieldTask();
        ASSERT_TRUE(attempt.done) << c.destroy;
        EXPECT_EQ(attempt.found != nullptr, c.found) << c.destroy;
        if (!c.destroy) delete window;
    }
}

TEST_F(WindowTest, AModalDialogTakesOverItsOwnersLockAndGivesItBack) {
    auto* owner = new ProbeWindow(10, 10, 200, 120, kStyleResizable);
    Settle();
    owner->Lock().Lock();
    auto* dialog = new ProbeWindow(40, 40, 100, 60, 0);
    dialog->SetModalOwner(owner);
    EXPECT_EQ(owner->Lock().count, 0) << "input for the owner can be taken";
    EXPECT_EQ(owner->GetModalChild(), dialog);
    EXPECT_EQ(dialog->GetModalOwner(), owner);

    // While blocked, the owner takes no close request and no new layout.
    owner->events.clear();
    owner->layouts.clear();
    SendMessageA(owner->GetHandle(), WM_CLOSE, 0, 0);
    // The reported size differs from the owner's 200 by 120, so without the dialog it would call
    // for a layout.
    SendMessageA(owner->GetHandle(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(220, 130));
    Settle();
    EXPECT_EQ(owner->events, std::vector<int32_t>{});
    EXPECT_EQ(owner->layouts.size(), 0u);
    EXPECT_FALSE(owner->IsLayoutPending());

    SetTaskError(1234);
    // The lock returns to the calling task with a count of 1, so the test has to unlock the owner
    // itself at the end.
    dialog->ReleaseModalOwner();
    EXPECT_EQ(TakeTaskError(1), 1234);
    EXPECT_EQ(owner->Lock().count, 1);
    EXPECT_EQ(owner->Lock().owner, CurrentTask());
    EXPECT_EQ(owner->GetModalChild(), nullptr);
    EXPECT_EQ(dialog->GetModalOwner(), nullptr);
    delete dialog;
    owner->Lock().Unlock();
}

}  // namespace
