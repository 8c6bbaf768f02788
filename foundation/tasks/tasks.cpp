#include "foundation/tasks/tasks.h"

#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/assert.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_platform.h"
#include "foundation/tasks/task_record.h"
#include "foundation/tasks/task_switch.h"
#include "foundation/tasks/ticks.h"
#include "foundation/tasks/upcalls.h"

// The task ring and its switch points. Everything the system provides comes
// through task_switch.h and task_platform.h, so that this file builds for
// the host as well as for Windows.

namespace {

struct StackSlot {
    TaskStack* stack;
    Task* task;
    bool inUse;
};

constexpr uint32_t kSliceUnitMs = 16;
constexpr uint32_t kLongSliceUnits = 4;  // main and input-event tasks: 64 ms

bool g_Running = false;
Task* g_Current = nullptr;
Task* g_Main = nullptr;
int g_TaskCount = 0;
int g_NoSwitchDepth = 0;
uint32_t g_SliceStart = 0;
StackSlot g_Slots[kTaskStackSlots];
bool g_TooManyTasksWarned = false;
bool g_ResumedFromWaiting = false;
int g_SleepingCount = 0;
uintptr_t g_GuiThread = 0;

TaskStack* StackOf(const Task* task) {
    return task->stackSlot < 0 ? MainTaskStack() : g_Slots[task->stackSlot].stack;
}

void Unlink(Task* task) {
    task->previous->next = task->next;
    task->next->previous = task->previous;
}

void LinkAfter(Task* task, Task* anchor) {
    task->previous = anchor;
    task->next = anchor->next;
    anchor->next->previous = task;
    anchor->next = task;
}

// The three stack words of a task's block (none for the main task or on
// fibers, where the block is not ours).
volatile uint16_t* StackWord(const Task* task, int index) {
    char* block = static_cast<char*>(TaskStackBlock(StackOf(task)));
    if (!block) return nullptr;
    uintptr_t page = reinterpret_cast<uintptr_t>(block) & ~uintptr_t(0xFFF);
    return reinterpret_cast<volatile uint16_t*>(page + kSavedStackWordOffsets[index]);
}

void SaveStackWords(Task* task) {
    for (int i = 0; i < 3; ++i) {
        if (volatile uint16_t* word = StackWord(task, i)) task->savedStackWords[i] = *word;
    }
}

void RestoreStackWords(const Task* task) {
    for (int i = 0; i < 3; ++i) {
        if (volatile uint16_t* word = StackWord(task, i)) *word = task->savedStackWords[i];
    }
}

// Makes next the current task and continues it; the caller runs on from.
void EnterTask(TaskStack* from, Task* next) {
    g_Current = next;
    RestoreStackWords(next);
    SwitchTaskStack(from, StackOf(next));
}

// Saves the running task and continues its successor in the ring; with one
// task the successor is the task itself, which simply goes on.
void SwitchToNextTask() {
    Task* running = g_Current;
    Task* next = running->next;
    if (next == running) return;
    SaveStackWords(running);
    EnterTask(StackOf(running), next);
}

// Continues the task already made current without saving the ending one,
// whose record is gone; its pooled stack waits here for the slot's next task.
void SwitchToNextTaskNoSave(TaskStack* endingStack) {
    --g_NoSwitchDepth;
    EnterTask(endingStack, g_Current);
}

void FinishTask();

void TaskStackMain(void* slotParameter) {
    StackSlot& slot = g_Slots[reinterpret_cast<intptr_t>(slotParameter)];
    for (;;) {
        Task* task = slot.task;
        task->function(task->argument);
        FinishTask();  // comes back when the slot runs its next task
    }
}

int AllocTaskStack() {
    int index = 0;
    while (index < kTaskStackSlots && g_Slots[index].inUse) ++index;
    if (index == kTaskStackSlots) FatalOutOfMemory();
    StackSlot& slot = g_Slots[index];
    if (!slot.stack) {
        slot.stack = NewTaskStack(TaskStackMain, reinterpret_cast<void*>(intptr_t(index)));
        if (!slot.stack) FatalOutOfMemory();
    }
    slot.inUse = true;
    return index;
}

void FreeTaskStack(int index) {
    g_Slots[index].inUse = false;
    g_Slots[index].task = nullptr;
}

// Gives the task a stack slot on which its first turn calls
// function(argument), and takes its stack words from the fresh block.
void InitTaskContext(Task* task, TaskFunction function, void* argument) {
    task->function = function;
    task->argument = argument;
    task->stackSlot = AllocTaskStack();
    g_Slots[task->stackSlot].task = task;
    for (int i = 0; i < 3; ++i) task->savedStackWords[i] = 0;
    SaveStackWords(task);
}

// Entered when a task function returns. Never returns to the ending task;
// the stack comes back here only when its slot is reused.
void FinishTask() {
    EnterNoSwitch();
    Task* ending = g_Current;
    TaskStack* endingStack = StackOf(ending);
    g_SliceStart = CurrentTicks();
    --g_TaskCount;
    if (g_TaskCount < kTooManyTasksCount) g_TooManyTasksWarned = false;
    FreeTaskStack(ending->stackSlot);
    Task* next = g_TaskCount < kMainTaskFirstBelow ? g_Main : ending->next;
    ending->activity.Clear();
    Unlink(ending);
    OperatorDelete(ending);
    g_Current = next;
    SwitchToNextTaskNoSave(endingStack);
}

bool IsGuiThread() { return CurrentThreadKey() == g_GuiThread; }

}  // namespace

void ActivityRecord::InitEmpty() {
    owner = -1;
    name = nullptr;
}

void StartTaskSystem() {
    VEL_ASSERT(!g_Running);
    g_GuiThread = CurrentThreadKey();
    StartTaskSwitch();

    Task* main = static_cast<Task*>(OperatorNew(sizeof(Task)));
    main->next = main->previous = main;
    main->errorCode = g_NoTaskErrorCode;
    main->pathAlias = g_NoTaskPathAlias;
    main->stackSlot = -1;
    main->flags = kTaskMain;
    main->activity.InitEmpty();
    main->function = nullptr;
    main->argument = nullptr;
    for (uint16_t& word : main->savedStackWords) word = 0;

    g_Main = g_Current = main;
    g_TaskCount = 1;
    g_NoSwitchDepth = 0;
    g_SleepingCount = 0;
    g_ResumedFromWaiting = false;
    g_TooManyTasksWarned = false;
    g_SliceStart = CurrentTicks();
    g_Running = true;
    StartTaskServices();
}

void StopTaskSystem() {
    if (!g_Running) return;
    VEL_ASSERT(g_Current == g_Main);
    while (g_TaskCount > 1) YieldWaiting();

    g_NoTaskErrorCode = g_Main->errorCode;
    g_NoTaskPathAlias = g_Main->pathAlias;
    Task* main = g_Main;
    g_Running = false;
    g_Main = g_Current = nullptr;
    g_NoSwitchDepth = 0;
    main->activity.Clear();
    OperatorDelete(main);
    StopTaskServices();

    // Every other task has ended, so no pooled stack is running.
    for (StackSlot& slot : g_Slots) {
        if (slot.stack) DeleteTaskStack(slot.stack);
        slot = StackSlot{nullptr, nullptr, false};
    }
    StopTaskSwitch();
}

bool TaskSystemRunning() { return g_Running; }

void CreateTask(TaskFunction function, void* argument, TaskKind kind) {
    VEL_ASSERT(g_Running && IsGuiThread());
    EnterNoSwitch();
    g_Upcalls.wakeMainLoop();
    ++g_TaskCount;
    Task* task = static_cast<Task*>(OperatorNew(sizeof(Task)));
    task->errorCode = 0;
    task->pathAlias = 0;
    task->flags = kind & kTaskKindMask;
    task->activity.InitEmpty();
    InitTaskContext(task, function, argument);
    LinkAfter(task, g_Current);
    LeaveNoSwitch();
}

void YieldTask() {
    if (!g_Running || g_NoSwitchDepth != 0) return;
    VEL_ASSERT(IsGuiThread());
    Task* current = g_Current;
    // The main input loop gets a turn between any two other tasks while
    // the ring is small.
    if (g_TaskCount < kMainTaskFirstBelow && current != g_Main && current->next != g_Main) {
        Unlink(g_Main);
        LinkAfter(g_Main, current);
    }
    g_SliceStart = CurrentTicks();
    SwitchToNextTask();
    g_ResumedFromWaiting = false;
}

void YieldWaiting() {
    if (!g_Running) return;
    Task* current = g_Current;
    current->flags |= kTaskWaitingBit;
    YieldTask();
    g_ResumedFromWaiting = true;
    current->flags &= ~kTaskWaitingBit;
}

void SleepTask(uint32_t milliseconds) {
    Task* current = g_Running ? g_Current : nullptr;
    ++g_SleepingCount;
    if (current) current->flags |= kTaskWaitingBit;
    uint32_t start = CurrentTicks();
    for (;;) {
        uint32_t elapsed = CurrentTicks() - start;  // survives the counter's wrap
        if (elapsed >= milliseconds) break;
        if (current && current->next != current) {
            YieldTask();
        } else {
            // Nothing else can run: wait instead of spinning.
            uint32_t rest = milliseconds - elapsed;
            IdleWait(rest < 10 ? rest : 10);
        }
        if (g_Upcalls.isQuitRequested()) break;
    }
    g_ResumedFromWaiting = false;
    if (current) current->flags &= ~kTaskWaitingBit;
    --g_SleepingCount;
}

void EnterNoSwitch() {
    if (!g_Running) return;
    VEL_ASSERT(IsGuiThread());
    ++g_NoSwitchDepth;
}

void LeaveNoSwitch() {
    if (!g_Running) return;
    VEL_ASSERT(g_NoSwitchDepth > 0);
    if (g_NoSwitchDepth == 1) {
        uint32_t now = CurrentTicks();
        uint32_t units = (now - g_SliceStart) / kSliceUnitMs;
        uint32_t kind = KindOf(g_Current);
        bool longSlice = kind == kTaskMain || kind == kTaskInputEvent;
        if (units >= kLongSliceUnits || (units >= 1 && !longSlice)) {
            g_NoSwitchDepth = 0;
            g_SliceStart = now;
            SwitchToNextTask();
            g_ResumedFromWaiting = false;
            return;
        }
    }
    --g_NoSwitchDepth;
}

void LeaveNoSwitchNoYield() {
    if (!g_Running) return;
    VEL_ASSERT(g_NoSwitchDepth > 0);
    --g_NoSwitchDepth;
}

bool InNoSwitch() { return g_Running && g_NoSwitchDepth != 0; }

bool AllOtherTasksWaiting() {
    if (!g_Running || g_Current != g_Main || !g_ResumedFromWaiting) return false;
    for (Task* task = g_Main->next; task != g_Main; task = task->next) {
        if (!(task->flags & kTaskWaitingBit)) return false;
    }
    return true;
}

void ResetTimeSlice() { g_SliceStart = CurrentTicks(); }

bool TooManyTasks() {
    if (g_TaskCount >= kTooManyTasksCount) {
        if (!g_TooManyTasksWarned) {
            g_TooManyTasksWarned = true;
            g_Upcalls.showErrorBox1(14, 1);
        }
        return true;
    }
    if (g_TaskCount >= kBusyTaskCount) g_Upcalls.wakeMainLoop();
    return false;
}

Task* CurrentTask() { return g_Running ? g_Current : nullptr; }
Task* MainTask() { return g_Running ? g_Main : nullptr; }
int TaskCount() { return g_Running ? g_TaskCount : 0; }
int SleepingTaskCount() { return g_SleepingCount; }
TaskKind CurrentTaskKind() { return g_Running ? TaskKind(KindOf(g_Current)) : kTaskMain; }

void* CurrentTaskStackBlock() { return g_Running ? TaskStackBlock(StackOf(g_Current)) : nullptr; }

int32_t* CurrentTaskErrorSlot() { return g_Running ? &g_Current->errorCode : &g_NoTaskErrorCode; }

int32_t* CurrentTaskPathAliasSlot() {
    return g_Running ? &g_Current->pathAlias : &g_NoTaskPathAlias;
}
