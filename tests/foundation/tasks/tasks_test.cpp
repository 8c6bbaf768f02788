#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/text/text_table.h"
#include "foundation/text/rc_string.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/question_script.h"

uint32_t FakeClock::now = 0;

namespace {

// Ring order

struct OrderCase {
    ExecutionLog* log;
    char name;
    int turns;
};

void MarkAndYield(void* argument) {
    OrderCase* c = static_cast<OrderCase*>(argument);
    for (int i = 0; i < c->turns; ++i) {
        c->log->Mark(c->name);
        YieldTask();
    }
}

struct SpawningCase {
    ExecutionLog* log;
    OrderCase children[2];
};

void SpawnTwoThenYield(void* argument) {
    SpawningCase* c = static_cast<SpawningCase*>(argument);
    c->log->Mark('A');
    CreateTask(MarkAndYield, &c->children[0], kTaskOrdinary);
    CreateTask(MarkAndYield, &c->children[1], kTaskOrdinary);
    YieldTask();
    c->log->Mark('a');
}

TEST_F(TaskSystemTest, YieldWithoutOtherTasksContinuesAtOnce) {
    Task* before = CurrentTask();
    YieldTask();
    YieldWaiting();
    EXPECT_EQ(before, CurrentTask());
    EXPECT_EQ(1, TaskCount());
}

TEST_F(TaskSystemTest, YieldingTaskHandsTheTurnToTheMainTaskFirst) {
    FakeClock::Install(1000);  // no slice ends on its own
    ExecutionLog log;
    SpawningCase spawner{&log, {{&log, 'B', 1}, {&log, 'C', 1}}};
    CreateTask(SpawnTwoThenYield, &spawner, kTaskOrdinary);
    EXPECT_EQ("", log.marks) << "a new task first runs at the next switch";

    YieldTask();
    log.Mark('M');
    // A created B and C behind itself, yet its yield let the main task run
    // before either of them.
    EXPECT_EQ("AM", log.marks);
    ASSERT_TRUE(RunUntil([] { return TaskCount() == 1; }));
    // Each yield of another task handed the turn to the main task, which
    // then passed it on around the ring: C (linked directly behind A), B, A.
    EXPECT_EQ("AMCBa", log.marks);
}

// No-switch regions and time slices

struct CounterCase {
    int runs = 0;
};

void CountOnce(void* argument) { ++static_cast<CounterCase*>(argument)->runs; }

TEST_F(TaskSystemTest, NoSwitchRegionDefersTheSwitchToItsOutermostEnd) {
    FakeClock::Install(5000);
    CounterCase other;
    CreateTask(CountOnce, &other, kTaskOrdinary);

    EnterNoSwitch();
    EnterNoSwitch();
    YieldTask();
    EXPECT_EQ(0, other.runs) << "a yield inside a region returns at once";
    FakeClock::now += 200;  // the main task's slice is long over
    LeaveNoSwitch();
    EXPECT_EQ(0, other.runs) << "an inner end is no switch point";
    EXPECT_TRUE(InNoSwitch());
    LeaveNoSwitch();
    EXPECT_EQ(1, other.runs) << "the outermost end switches once the slice ran out";
    EXPECT_FALSE(InNoSwitch());
}

TEST_F(TaskSystemTest, OutermostEndDoesNotSwitchWhileTheSliceLasts) {
    FakeClock::Install(5000);
    CounterCase other;
    CreateTask(CountOnce, &other, kTaskOrdinary);
    ResetTimeSlice();
    EnterNoSwitch();
    FakeClock::now += 63;
    LeaveNoSwitch();
    EXPECT_EQ(0, other.runs);
    YieldTask();
    EXPECT_EQ(1, other.runs);
}

struct SliceCase {
    uint32_t start;
    uint32_t elapsedAtSwitch = 0;
    bool switched = false;
};

// Allocates in a tight loop, one fake millisecond per round, and notes how
// much time had passed when the main task got the turn.
void AllocateUntilSwitched(void* argument) {
    SliceCase* c = static_cast<SliceCase*>(argument);
    ResetTimeSlice();
    c->start = FakeClock::now;
    for (int i = 0; i < 1000 && !c->switched; ++i) {
        MemFree(MemAlloc(16));
        FakeClock::now += 1;
    }
}

struct SliceWatcher {
    SliceCase* slice;
    bool done = false;
};

TEST_F(TaskSystemTest, TimeSliceDependsOnTaskKind) {
    struct Row {
        TaskKind kind;
        uint32_t expectedMs;
    };
    const Row rows[] = {
        {kTaskOrdinary, 16}, {kTaskInputEvent, 64}, {kTaskBackground, 16}, {kTaskOperation, 16}};
    // Start near the counter's wrap so that the slice arithmetic must be unsigned.
    FakeClock::Install(0xFFFFFFE0u);
    for (const Row& row : rows) {
        SliceCase slice;
        CreateTask(AllocateUntilSwitched, &slice, row.kind);
        YieldTask();  // the task runs until its slice ends
        slice.elapsedAtSwitch = FakeClock::now - slice.start;
        slice.switched = true;
        EXPECT_EQ(row.expectedMs, slice.elapsedAtSwitch) << "kind " << row.kind;
        ASSERT_TRUE(RunUntil([] { return TaskCount() == 1; }));
    }
}

TEST_F(TaskSystemTest, MainTaskKeepsTheLongSlice) {
    FakeClock::Install(100);
    CounterCase other;
    CreateTask(CountOnce, &other, kTaskOrdinary);
    ResetTimeSlice();
    uint32_t start = FakeClock::now;
    while (FakeClock::now - start < 1000) {
        MemFree(MemAlloc(16));
        if (other.runs) break;
        FakeClock::now += 1;
    }
    EXPECT_EQ(64u, FakeClock::now - start);
}

// Stacks

constexpr size_t kStackUse = 96 * 1024;

struct StackCase {
    int index;
    volatile bool* release;
    bool intact = false;
    bool finished = false;
};

// Fills most of the task's stack with its own pattern, waits while all the
// others do the same, then checks that nobody overwrote it.
__attribute__((noinline)) bool FillAndCheckStack(StackCase* c) {
    volatile unsigned char block[kStackUse];
    for (size_t i = 0; i < kStackUse; ++i) block[i] = (unsigned char)(c->index * 7 + i);
    while (!*c->release) YieldWaiting();
    for (size_t i = 0; i < kStackUse; ++i) {
        if (block[i] != (unsigned char)(c->index * 7 + i)) return false;
    }
    return true;
}

void UseMostOfTheStack(void* argument) {
    StackCase* c = static_cast<StackCase*>(argument);
    c->intact = FillAndCheckStack(c);
    c->finished = true;
}

TEST_F(TaskSystemTest, SixtyTwoTasksEachUseMostOfTheirStack) {
    volatile bool release = false;
    std::vector<StackCase> cases(kTaskStackSlots);
    for (int i = 0; i < kTaskStackSlots; ++i) {
        cases[i].index = i;
        cases[i].release = &release;
        CreateTask(UseMostOfTheStack, &cases[i], kTaskOrdinary);
    }
    EXPECT_EQ(kTaskStackSlots + 1, TaskCount());
    for (int round = 0; round < 4; ++round) YieldWaiting();
    release = true;
    ASSERT_TRUE(RunUntil([] { return TaskCount() == 1; }));
    for (const StackCase& c : cases) {
        EXPECT_TRUE(c.finished && c.intact) << "task " << c.index;
    }
}

TEST_F(TaskSystemTest, StacksOfEndedTasksAreReused) {
    // Far more tasks over time than slots: slots and fibers must come back.
    for (int wave = 0; wave < 10; ++wave) {
        std::vector<CounterCase> counters(40);
        for (CounterCase& c : counters) CreateTask(CountOnce, &c, kTaskOrdinary);
        ASSERT_TRUE(RunUntil([] { return TaskCount() == 1; }));
        for (const CounterCase& c : counters) EXPECT_EQ(1, c.runs);
    }
}

void WaitForever(void* argument) {
    volatile bool* stop = static_cast<volatile bool*>(argument);
    while (!*stop) YieldWaiting();
}

VEL_CHILD_CASE(SixtyThirdTaskStack) {
    InitMemory();
    StartTaskSystem();
    static volatile bool stop = false;
    for (int i = 0; i < kTaskStackSlots; ++i) CreateTask(WaitForever, (void*)&stop, kTaskOrdinary);
    printf("created %d\n", TaskCount() - 1);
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
    for (int i = 0; i < kTooManyTasksCount - 2; ++i) CreateTask(WaitForever, (void*)&stop, kTaskOrdinary);
    EXPECT_FALSE(TooManyTasks());
    EXPECT_FALSE(IsMemoryLow());

    CreateTask(WaitForever, (void*)&stop, kTaskOrdinary);
    ASSERT_EQ(kTooManyTasksCount, TaskCount());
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

int g_Wakes = 0;
void CountWake() { ++g_Wakes; }

TEST_F(TaskSystemTest, ThirtyFourTasksWakeTheMainLoop) {
    static volatile bool stop;
    stop = false;
    for (int i = 0; i < kBusyTaskCount - 1; ++i) CreateTask(WaitForever, (void*)&stop, kTaskOrdinary);
    g_Wakes = 0;
    g_Upcalls.wakeMainLoop = CountWake;
    EXPECT_FALSE(TooManyTasks());
    EXPECT_EQ(1, g_Wakes);
    stop = true;
    ASSERT_TRUE(RunUntil([] { return TaskCount() == 1; }));
    g_Wakes = 0;
    EXPECT_FALSE(TooManyTasks());
    EXPECT_EQ(0, g_Wakes);
}

// Sleeping

int g_QuitAfter = -1;
bool QuitAfterSomeChecks() { return g_QuitAfter >= 0 && g_QuitAfter-- == 0; }

struct SleepCase {
    uint32_t milliseconds;
    bool done = false;
};

void SleepFor(void* argument) {
    SleepCase* c = static_cast<SleepCase*>(argument);
    SleepTask(c->milliseconds);
    c->done = true;
}

TEST_F(TaskSystemTest, SleepLastsItsTimeAcrossTheCounterWrap) {
    FakeClock::Install(0xFFFFFF00u);
    SleepCase sleeper{500};
    CreateTask(SleepFor, &sleeper, kTaskOrdinary);
    YieldTask();
    EXPECT_EQ(1, SleepingTaskCount());
    for (uint32_t elapsed = 10; elapsed < 500; elapsed += 10) {
        FakeClock::now = 0xFFFFFF00u + elapsed;
        YieldTask();
        ASSERT_FALSE(sleeper.done) << "woke after " << elapsed << " ms";
    }
    FakeClock::now = 0xFFFFFF00u + 500;  // past the wrap
    ASSERT_TRUE(RunUntil([&] { return sleeper.done; }, 10));
    EXPECT_EQ(0, SleepingTaskCount());
}

TEST_F(TaskSystemTest, SleepEndsEarlyWhenTheProgramQuits) {
    FakeClock::Install(0);
    g_Upcalls.isQuitRequested = QuitAfterSomeChecks;
    g_QuitAfter = 3;
    SleepCase sleeper{100000};
    CreateTask(SleepFor, &sleeper, kTaskOrdinary);
    ASSERT_TRUE(RunUntil([&] { return sleeper.done; }, 100));
    EXPECT_EQ(0u, FakeClock::now) << "no time had to pass";
}

TEST_F(TaskSystemTest, MainTaskSeesOthersWaitingOnlyAfterAWaitingYield) {
    FakeClock::Install(0);
    SleepCase sleeper{1000};
    CreateTask(SleepFor, &sleeper, kTaskOrdinary);
    EXPECT_FALSE(AllOtherTasksWaiting()) << "the new task has not run yet";
    YieldWaiting();
    EXPECT_TRUE(AllOtherTasksWaiting());
    YieldTask();
    EXPECT_FALSE(AllOtherTasksWaiting()) << "a plain yield clears the waiting note";
    FakeClock::now += 1000;
    ASSERT_TRUE(RunUntil([&] { return sleeper.done; }, 10));
}

// Activities

struct ActivityCase {
    TaskKind kind;
    int32_t owner;
    const char* name;
    volatile bool* stop;
};

void RunWithActivity(void* argument) {
    ActivityCase* c = static_cast<ActivityCase*>(argument);
    SetTaskActivity(c->kind, c->owner, c->name ? NewStringFromCStr(c->name) : nullptr);
    while (!*c->stop) YieldWaiting();
}

std::string TakeName(RcString* name) {
    std::string text = name ? name->CStr() : "(none)";
    DeleteString(name);
    return text;
}

TEST_F(TaskSystemTest, FindRunningActivityReportsWhatStillRuns) {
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
    AddModalActivity(9, &font);
    AddModalActivity(3, nullptr);
    AddModalActivity(3, &font);

    int busy = -1;
    RcString* name = nullptr;
    int32_t owner = 0;
    EXPECT_EQ(0, FindRunningActivity(&busy, &name, &owner));
    EXPECT_EQ(3, owner);
    EXPECT_EQ(GetText(12).CStr(), TakeName(name)) << "the unnamed one of owner 3 sorts first";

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
    SetTaskActivity(TaskKind(kind), owner, name);
    uint32_t kindAgain;
    int32_t ownerAgain;
    RcString* nameAgain;
    GetTaskActivity(&kindAgain, &ownerAgain, &nameAgain);
    EXPECT_EQ(12, ownerAgain);
    EXPECT_EQ("Deleting", TakeName(nameAgain));
    SetTaskActivity(kTaskMain, -1, nullptr);
}

// Error codes

struct ErrorCase {
    int32_t code;
    int32_t seenAfterYield = -1;
    int32_t seenAtStart = -1;
};

void SetErrorYieldAndRead(void* argument) {
    ErrorCase* c = static_cast<ErrorCase*>(argument);
    c->seenAtStart = TakeTaskError(0);
    SetTaskError(c->code);
    for (int i = 0; i < 5; ++i) YieldTask();
    c->seenAfterYield = TakeTaskError(1);
}

TEST_F(TaskSystemTest, ErrorCodesStayWithTheirTask) {
    SetTaskError(kErrCancelled);
    ErrorCase a{kErrConfigMissing}, b{kErrBadNumber};
    CreateTask(SetErrorYieldAndRead, &a, kTaskOrdinary);
    CreateTask(SetErrorYieldAndRead, &b, kTaskOrdinary);
    ASSERT_TRUE(RunUntil([] { return TaskCount() == 1; }));
    EXPECT_EQ(0, a.seenAtStart) << "a new task starts without an error";
    EXPECT_EQ(kErrConfigMissing, a.seenAfterYield);
    EXPECT_EQ(kErrBadNumber, b.seenAfterYield);
    EXPECT_EQ(kErrCancelled, TakeTaskError(0));
    EXPECT_EQ(kErrCancelled, TakeTaskError(0)) << "peeking leaves the code";
    EXPECT_EQ(kErrCancelled, TakeTaskError(1));
    EXPECT_EQ(0, TakeTaskError(1));
}

TEST(TaskErrors, CodesMoveBetweenNoTaskValueAndMainTask) {
    SetTaskError(kErrOutOfMemory);
    SetTaskPathAlias('S' | (7 << 8));
    StartTaskSystem();
    EXPECT_EQ(kErrOutOfMemory, TakeTaskError(0)) << "the main task takes the start-up code";
    EXPECT_EQ('S' | (7 << 8), GetTaskPathAlias());
    SetTaskError(kErrConfigBadValue);
    SetTaskPathAlias(0);
    StopTaskSystem();
    EXPECT_EQ(kErrConfigBadValue, TakeTaskError(1)) << "and gives its code back at the end";
    EXPECT_EQ(0, GetTaskPathAlias());
    EXPECT_EQ(0, TakeTaskError(0));
}

}  // namespace
