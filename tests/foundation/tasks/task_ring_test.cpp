// The task ring: its order, switch points, time slices, stacks and sleeps.
// Free of windows.h: it runs under Wine on fibers and on the switch of our
// own, and on the host for i386 (under qemu-i386) and x86_64.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/tasks/task_record.h"
#include "foundation/tasks/task_switch.h"
#include "tests/foundation/tasks/task_system_fixture.h"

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

// Runs short no-switch regions (as every allocation does) in a tight loop,
// one fake millisecond per round, until the main task got the turn.
void WorkUntilSwitched(void* argument) {
    SliceCase* c = static_cast<SliceCase*>(argument);
    ResetTimeSlice();
    c->start = FakeClock::now;
    for (int i = 0; i < 1000 && !c->switched; ++i) {
        EnterNoSwitch();
        LeaveNoSwitch();
        FakeClock::now += 1;
    }
}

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
        CreateTask(WorkUntilSwitched, &slice, row.kind);
        YieldTask();  // the task runs until its slice ends
        slice.elapsedAtSwitch = FakeClock::now - slice.start;
        slice.switched = true;
        EXPECT_EQ(row.expectedMs, slice.elapsedAtSwitch) << "kind " << row.kind;
        ASSERT_TRUE(RunUntil([] { return TaskCount() == 1; }));
    }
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

// A task's three stack words: what lies there when it switches out is
// there again when it resumes, whatever was written in between.
struct StackWordCase {
    volatile uint16_t* words[3] = {};
    bool hasBlock = false;
    uint16_t seenAfterResume[3] = {};
    bool done = false;
};

void KeepWordsAcrossASwitch(void* argument) {
    StackWordCase* c = static_cast<StackWordCase*>(argument);
    char* block = static_cast<char*>(CurrentTaskStackBlock());
    c->hasBlock = block != nullptr;
    uintptr_t page = reinterpret_cast<uintptr_t>(block) & ~uintptr_t(0xFFF);
    for (int i = 0; block && i < 3; ++i) {
        c->words[i] = reinterpret_cast<volatile uint16_t*>(page + kSavedStackWordOffsets[i]);
        *c->words[i] = uint16_t(0x1234 + i);
    }
    YieldTask();
    for (int i = 0; block && i < 3; ++i) c->seenAfterResume[i] = *c->words[i];
    c->done = true;
}

TEST_F(TaskSystemTest, AWaitingTaskGetsItsThreeStackWordsBack) {
    StackWordCase c;
    CreateTask(KeepWordsAcrossASwitch, &c, kTaskOrdinary);
    YieldTask();  // the task writes its words and hands the turn back
    ASSERT_FALSE(c.done);
    // Fiber stacks are the system's: only blocks of our own have the words.
    ASSERT_EQ(!TaskSwitchUsesFibers(), c.hasBlock);
    for (int i = 0; c.hasBlock && i < 3; ++i) *c.words[i] = 0xDEAD;
    ASSERT_TRUE(RunUntil([&] { return c.done; }));
    for (int i = 0; c.hasBlock && i < 3; ++i) EXPECT_EQ(0x1234 + i, c.seenAfterResume[i]) << i;
}

#if !defined(_WIN32)
// On Windows tasks_test checks this through a child process and its box.
TEST(TaskStacksDeathTest, SixtyThirdTaskStackEndsTheProgram) {
    EXPECT_EXIT(
        {
            StartTaskSystem();
            static volatile bool stop = false;
            for (int i = 0; i < kTaskStackSlots; ++i) CreateTask(WaitForever, (void*)&stop, kTaskOrdinary);
            fprintf(stderr, "created %d\n", TaskCount() - 1);
            CreateTask(WaitForever, (void*)&stop, kTaskOrdinary);
            fprintf(stderr, "survived the 63rd task\n");
            exit(0);
        },
        testing::ExitedWithCode(1), "created 62\nError\\|Memory expired!");
}

// Frames smaller than the page of no access below each stack, so that the
// recursion cannot step over it into other memory; on the real stack, where
// AddressSanitizer would move them to a heap of its own.
__attribute__((noinline, no_sanitize("address"))) int Recurse(int depth) {
    volatile char frame[1024];
    for (size_t i = 0; i < sizeof frame; ++i) frame[i] = char(depth + i);
    return depth > 0 ? Recurse(depth - 1) + frame[depth % sizeof frame] : 0;
}

void RunOffTheStack(void*) { Recurse(192); }  // past the 128 KB block, not much further

TEST(TaskStacksDeathTest, ATaskThatRunsOffItsStackEndsTheProgram) {
    EXPECT_DEATH(
        {
            StartTaskSystem();
            CreateTask(RunOffTheStack, nullptr, kTaskOrdinary);
            YieldTask();
            fprintf(stderr, "survived\n");
            exit(0);
        },
        "");
}
#endif

// Too many tasks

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
