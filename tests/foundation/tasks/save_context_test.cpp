/*
 * Checks that restoring a saved context leaves deeply nested calls and comes back to the function
 * that saved it, first on one stack and then in tasks that yield in between. SaveContext returns
 * zero when it saves and nonzero when RestoreContext comes back through it, so callers branch on
 * its result. The context is a local of the saving function, which must still be running when the
 * restore happens.
 */
#include "foundation/tasks/save_context.h"

#include "tests/foundation/tasks/task_test_support.h"

uint32_t FakeClock::now = 0;

namespace {

__attribute__((noinline)) void LeaveFromDepth(SavedContext* context, int depth, int value) {
    if (depth < 0) return;
    volatile char frame[256];
    frame[0] = char(depth);
    if (depth == 0) RestoreContext(context, value);
    LeaveFromDepth(context, depth - 1, value + frame[0] * 0);
}

int DecodeWithExit(int depth, int value) {
    SavedContext context;
    int result = SaveContext(&context);
    if (result != 0) return result;
    LeaveFromDepth(&context, depth, value);
    return -1;  // not reached
}

TEST(SaveContext, ReturnsZeroFirstThenTheRestoredValue) {
    struct Row {
        int depth;
        int value;
        int expected;
    };
    // The last row restores with 0 and expects 1: a second zero would look like the first return
    // and send DecodeWithExit down again.
    const Row rows[] = {{0, 7, 7}, {50, -3, -3}, {200, 12004, 12004}, {3, 0, 1}};
    for (const Row& row : rows) {
        EXPECT_EQ(row.expected, DecodeWithExit(row.depth, row.value)) << "depth " << row.depth;
    }
}

struct ContextTaskCase {
    int result = 0;
    bool finished = false;
};

// A decode inside a task that yields deep in its loop, while other tasks
// run on their own stacks, must still come back to the right frame.
__attribute__((noinline)) void YieldThenLeave(SavedContext* context, int depth) {
    if (depth < 0) return;
    volatile char frame[512];
    frame[0] = 1;
    if (depth == 0) {
        YieldTask();
        // Reads frame[0] after the yield, so the value is 42 + 1 - 1 = 42 only if this stack kept
        // its contents meanwhile.
        RestoreContext(context, 42 + frame[0] - 1);
    }
    YieldThenLeave(context, depth - 1);
}

void DecodeInTask(void* argument) {
    ContextTaskCase* c = static_cast<ContextTaskCase*>(argument);
    SavedContext context;
    int result = SaveContext(&context);
    if (result == 0) YieldThenLeave(&context, 20);
    c->result = result;
    c->finished = true;
}

TEST_F(TaskSystemTest, SavedContextWorksOnEachTasksOwnStack) {
    ContextTaskCase cases[4];
    for (ContextTaskCase& c : cases) CreateTask(DecodeInTask, &c, kTaskOrdinary);
    ASSERT_TRUE(RunUntil([] { return TaskCount() == 1; }));
    for (const ContextTaskCase& c : cases) {
        EXPECT_TRUE(c.finished);
        EXPECT_EQ(42, c.result);
    }
}

}  // namespace
