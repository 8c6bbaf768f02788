/*
 * Tests the task system together with the memory manager, message boxes and texts: slices that end
 * at an allocation, limits on the number of tasks, and the activities FindRunningActivity reports.
 * Cases expected to end the process run in a child, and the parent judges its exit code and
 * output. In the other tests, tasks stay alive on a shared stop flag; setting it and running until
 * one task is left clears the ring before the test goes on or returns.
 */
#include <windows.h>

#include <cstdio>

#include "foundation/text/text_table.h"
#include "foundation/text/rc_string.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/question_script.h"

uint32_t FakeClock::now = 0;

namespace {

// Time slices: every allocation is a switch point

TEST_F(TaskSystemTest, MainTaskKeepsTheLongSlice) {
    FakeClock::Install(100);
    CounterCase other;
    CreateTask(CountOnce, &other, kTaskOrdinary);
    ResetTimeSlice();
    uint32_t start = FakeClock::now;
    // The count is checked before the clock moves, so the elapsed time is exact: allocations at 0
    // to 63 ms do not switch, the one at 64 does. The bound of 1000 only ends the loop if no
    // switch comes.
    while (FakeClock::now - start < 1000) {
        MemFree(MemAlloc(16));
        if (other.runs) break;
        FakeClock::now += 1;
    }
    EXPECT_EQ(64u, FakeClock::now - start);
}

// Stacks

VEL_CHILD_CASE(SixtyThirdTaskStack) {
    InitMemory();
    StartTaskSystem();
    static volatile bool stop = false;
    for (int i = 0; i < kTaskStackSlots; ++i) CreateTask(WaitForever, (void*)&stop, kTaskOrdinary);
    printf("created %d\n", TaskCount() - 1);
    // Flushed because the next call is expected to end the process, and text still buffered could
    // be lost with it.
    fflush(stdout);
    CreateTask(WaitForever, (void*)&stop, kTaskOrdinary);
    printf("survived the 63rd task\n");
    return 0;
}

TEST(TaskStacks, SixtyThirdTaskEndsTheProgramWithTheFatalBox) {
    ChildResult result = RunChildCase("SixtyThirdTaskStack");
    EXPECT_EQ(1u, result.exitCode) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("created 62")) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("QUESTION Fatal -1 Error|Memory expired!"))
        << result.output;
    EXPECT_EQ(std::string::npos, result.output.find("survived")) << result.output;
}

void FaultInsideTask(void*) {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

VEL_CHILD_CASE(FaultInsideTask) {
    InitMemory();
    StartTaskSystem();
    CreateTask(FaultInsideTask, nullptr, kTaskOrdinary);
    // The first yield already lets the task run. Should the fault not end the process, the text
    // below and exit code 0 both make the parent test fail.
    for (int i = 0; i < 10; ++i) YieldTask();
    printf("survived the fault\n");
    return 0;
}

// A fault on a task's fiber must fail the test program, not end it quietly
// with exit code 0 as if every test had passed.
TEST(TaskStacks, FaultInsideATaskEndsTheTestProgramWithAFailure) {
    ChildResult result = RunChildCase("FaultInsideTask");
    EXPECT_NE(0u, result.exitCode) << result.output;
    EXPECT_EQ(std::string::npos, result.output.find("survived")) << result.output;
}

// Too many tasks

TEST_F(TaskSystemTest, FiftyFourTasksMakeMemoryLowAndWarnOnce) {
    static volatile bool stop;
    stop = false;
    // The main task counts too, so this leaves the count one below the limit, and the single task
    // created further down reaches it exactly.
    for (int i = 0; i < kTooManyTasksCount - 2; ++i) CreateTask(WaitForever, (void*)&stop, kTaskOrdinary);
    EXPECT_FALSE(TooManyTasks());
    EXPECT_FALSE(IsMemoryLow());

    CreateTask(WaitForever, (void*)&stop, kTaskOrdinary);
    ASSERT_EQ(kTooManyTasksCount, TaskCount());
    // The answer has to be queued before TooManyTasks is called, since the box comes up during
    // that call. The later calls queue none, and just one question may be recorded.
    Questions().Expect(QuestionKind::Message, 14, IDOK);
    EXPECT_TRUE(TooManyTasks());
    EXPECT_TRUE(IsMemoryLow());  // no second warning
    EXPECT_TRUE(TooManyTasks());
    EXPECT_EQ(1u, Questions().Recorded().size());

    stop = true;
    ASSERT_TRUE(RunUntil([] { return TaskCount() == 1; }));
    EXPECT_FALSE(IsMemoryLow());

    // The warning is armed again once the count fell below the limit.
    stop = false;
    for (int i = 0; i < kTooManyTasksCount - 1; ++i) CreateTask(WaitForever, (void*)&stop, kTaskOrdinary);
    Questions().Expect(QuestionKind::Message, 14, IDOK);
    EXPECT_TRUE(TooManyTasks());
    stop = true;
    ASSERT_TRUE(RunUntil([] { return TaskCount() == 1; }));
}

// Activities

struct ActivityCase {
    TaskKind kind;
    int32_t owner;
    const char* name;
    volatile bool* stop;
};

// SetTaskActivity works on the running task, so the activity is set from inside and appears only
// after the task's first turn. It may differ from the kind given to CreateTask: "Copying" is
// created as ordinary and turns into an operation here.
void RunWithActivity(void* argument) {
    ActivityCase* c = static_cast<ActivityCase*>(argument);
    SetTaskActivity(c->kind, c->owner, c->name ? NewStringFromCStr(c->name) : nullptr);
    while (!*c->stop) YieldWaiting();
}

// Copies the text and then gives up the caller's reference, so a name must not be used after it
// was passed in.
std::string TakeName(RcString* name) {
    std::string text = name ? name->CStr() : "(none)";
    DeleteString(name);
    return text;
}

TEST_F(TaskSystemTest, FindRunningActivityReportsWhatStillRuns) {
    // Neither 0 nor 1, so the check below proves that the call wrote a value.
    int busy = -1;
    RcString* name = nullptr;
    int32_t owner = 0;
    EXPECT_EQ(1, FindRunningActivity(&busy, &name, &owner)) << "only the main task";
    EXPECT_EQ(0, busy);
    EXPECT_EQ(nullptr, name);

    volatile bool stop = false;
    ActivityCase ordinary{kTaskOrdinary, -1, nullptr, &stop};
    CreateTask(RunWithActivity, &ordinary, kTaskOrdinary);
    YieldWaiting();
    EXPECT_EQ(0, FindRunningActivity(&busy, &name, &owner));
    EXPECT_EQ(1, busy) << "an ordinary task keeps the program busy";
    EXPECT_EQ("(none)", TakeName(name));

    // The ordinary task is still running, yet the named operation is what gets reported: busy
    // falls from 1 to 0 and owner and name are filled in.
    ActivityCase copy{kTaskOperation, 4711, "Copying", &stop};
    CreateTask(RunWithActivity, &copy, kTaskOrdinary);
    YieldWaiting();
    EXPECT_EQ(0, FindRunningActivity(&busy, &name, &owner));
    EXPECT_EQ(0, busy);
    EXPECT_EQ(4711, owner);
    EXPECT_EQ("Copying", TakeName(name));

    stop = true;
    ASSERT_TRUE(RunUntil([] { return TaskCount() == 1; }));

    ActivityCase unnamed{kTaskOperation, 5, nullptr, &stop};
    // Must be false again before the new task gets its turn, or it would end at once and leave
    // nothing to report.
    stop = false;
    CreateTask(RunWithActivity, &unnamed, kTaskOrdinary);
    YieldWaiting();
    EXPECT_EQ(0, FindRunningActivity(&busy, &name, &owner));
    EXPECT_EQ(GetText(13).CStr(), TakeName(name)) << "default name of an operation";
    stop = true;
    ASSERT_TRUE(RunUntil([] { return TaskCount() == 1; }));
}

TEST_F(TaskSystemTest, ModalActivitiesComeFirstInOwnerOrder) {
    RcString font;
    font.InitCStr("Font");
    // Added as 9 "Font", 3 unnamed, 3 "Font", but reported by owner and with the unnamed one
    // first: 3 unnamed, 3 "Font", 9 "Font".
    AddModalActivity(9, &font);
    AddModalActivity(3, nullptr);
    AddModalActivity(3, &font);

    int busy = -1;
    RcString* name = nullptr;
    int32_t owner = 0;
    EXPECT_EQ(0, FindRunningActivity(&busy, &name, &owner));
    EXPECT_EQ(3, owner);
    EXPECT_EQ(GetText(12).CStr(), TakeName(name)) << "the unnamed one of owner 3 sorts first";

    // Owner and name together pick the entry, so the "Font" entry of the same owner stays and is
    // reported next.
    RemoveModalActivity(3, nullptr);
    EXPECT_EQ(0, FindRunningActivity(&busy, &name, &owner));
    EXPECT_EQ(3, owner);
    EXPECT_EQ("Font", TakeName(name));
    RemoveModalActivity(3, &font);
    RemoveModalActivity(9, &font);
    EXPECT_EQ(1, FindRunningActivity(&busy, &name, &owner));
    font.Release();
}

TEST_F(TaskSystemTest, ActivityIsSavedAndRestoredAroundAnOperation) {
    SetTaskActivity(kTaskOperation, 12, NewStringFromCStr("Deleting"));
    uint32_t kind;
    int32_t owner;
    RcString* name;
    GetTaskActivity(&kind, &owner, &name);
    SetTaskActivity(kTaskOperation, 13, NewStringFromCStr("Inner"));
    EXPECT_EQ(kTaskOperation, CurrentTaskKind());
    // Hands the saved name back to the task, which is why it is not deleted here. The name fetched
    // again below is a reference of its own, and TakeName releases it.
    SetTaskActivity(TaskKind(kind), owner, name);
    uint32_t kindAgain;
    int32_t ownerAgain;
    RcString* nameAgain;
    GetTaskActivity(&kindAgain, &ownerAgain, &nameAgain);
    EXPECT_EQ(12, ownerAgain);
    EXPECT_EQ("Deleting", TakeName(nameAgain));
    SetTaskActivity(kTaskMain, -1, nullptr);
}

}  // namespace
