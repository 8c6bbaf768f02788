#include "foundation/tasks/tasks.h"

#include <windows.h>

#include "foundation/tasks/assert.h"
#include "foundation/containers/comparators.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/text/rc_string.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"
#include "foundation/tasks/ticks.h"
#include "foundation/system/later_calls.h"
#include "foundation/tasks/upcalls.h"
#include "foundation/tasks/worker_threads.h"

// Each task runs on a fiber of its own. Fibers are kept in a pool of stack
// slots and reused: a task that ends gives its slot back and its fiber waits,
// switched out inside FinishTask, until the slot is handed to a new task.
struct Task {
    Task* next;
    Task* previous;
    int32_t errorCode;
    int stackSlot;  // -1 for the main task, which runs on the thread's own stack
    int32_t pathAlias;
    uint32_t flags;  // kind in the low bits, waiting bit
    ActivityRecord activity;
    TaskFunction function;
    void* argument;
};

namespace {

struct StackSlot {
    void* fiber;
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
void* g_MainFiber = nullptr;
bool g_ConvertedThread = false;
DWORD g_GuiThreadId = 0;

// Modal activities, owned, ordered by owner, then name (a missing name first).
SortedVector g_ModalActivities;

void* FiberOf(Task* task) {
    return task->stackSlot < 0 ? g_MainFiber : g_Slots[task->stackSlot].fiber;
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

uint32_t KindOf(const Task* task) { return task->flags & kTaskKindMask; }

void SwitchToNextTask() {
    Task* next = g_Current->next;
    if (next == g_Current) return;
    g_Current = next;
    SwitchFiber(FiberOf(next));
}

void FinishTask();

void WINAPI TaskFiberMain(void* slotParameter) {
    StackSlot& slot = g_Slots[reinterpret_cast<INT_PTR>(slotParameter)];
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
    if (!slot.fiber) {
        slot.fiber = NewFiber(kTaskStackSize, TaskFiberMain, reinterpret_cast<void*>(INT_PTR(index)));
        if (!slot.fiber) FatalOutOfMemory();
    }
    slot.inUse = true;
    return index;
}

void FreeTaskStack(int index) {
    g_Slots[index].inUse = false;
    g_Slots[index].task = nullptr;
}

// Entered when a task function returns. Never returns to the ending task;
// the fiber comes back here only when its slot is reused.
void FinishTask() {
    EnterNoSwitch();
    Task* ending = g_Current;
    g_SliceStart = CurrentTicks();
    --g_TaskCount;
    if (g_TaskCount < kTooManyTasksCount) g_TooManyTasksWarned = false;
    FreeTaskStack(ending->stackSlot);
    Task* next = g_TaskCount < kMainTaskFirstBelow ? g_Main : ending->next;
    ending->activity.Clear();
    Unlink(ending);
    OperatorDelete(ending);
    g_Current = next;
    --g_NoSwitchDepth;
    SwitchFiber(FiberOf(next));
}

bool IsGuiThread() { return GetCurrentThreadId() == g_GuiThreadId; }

void FreeModalActivities() { ClearActivityVector(&g_ModalActivities); }

RcString* NameOrDefault(const RcString* name, int defaultTextId) {
    return NewStringCopy(name ? *name : GetText(defaultTextId));
}

}  // namespace

void ActivityRecord::InitEmpty() {
    owner = -1;
    name = nullptr;
}

void ActivityRecord::Init(int32_t ownerSerial, const RcString* activityName) {
    owner = ownerSerial;
    name = activityName ? NewStringCopy(*activityName) : nullptr;
}

void ActivityRecord::Clear() {
    RcString* old = name;
    name = nullptr;
    DeleteString(old);
}

void StartTaskSystem() {
    VEL_ASSERT(!g_Running);
    g_GuiThreadId = GetCurrentThreadId();
    g_MainFiber = FiberOfThread(&g_ConvertedThread);
    VEL_ASSERT(g_MainFiber != nullptr);

    Task* main = static_cast<Task*>(OperatorNew(sizeof(Task)));
    main->next = main->previous = main;
    main->errorCode = g_NoTaskErrorCode;
    main->pathAlias = g_NoTaskPathAlias;
    main->stackSlot = -1;
    main->flags = kTaskMain;
    main->activity.InitEmpty();
    main->function = nullptr;
    main->argument = nullptr;

    g_Main = g_Current = main;
    g_TaskCount = 1;
    g_NoSwitchDepth = 0;
    g_SleepingCount = 0;
    g_ResumedFromWaiting = false;
    g_TooManyTasksWarned = false;
    g_SliceStart = CurrentTicks();
    g_ModalActivities.Init(0, CompareNumberedTexts);
    g_Running = true;
    StartWorkerThreads();
}

void StopTaskSystem() {
    if (!g_Running) return;
    VEL_ASSERT(g_Current == g_Main);
    while (g_TaskCount > 1) YieldWaiting();

    g_NoTaskErrorCode = g_Main->errorCode;
    g_NoTaskPathAlias = g_Main->pathAlias;
    FreeModalActivities();
    Task* main = g_Main;
    g_Running = false;
    g_Main = g_Current = nullptr;
    g_NoSwitchDepth = 0;
    main->activity.Clear();
    OperatorDelete(main);
    StopWorkerThreads();

    // Every other task has ended, so no pooled fiber is running.
    for (StackSlot& slot : g_Slots) {
        if (slot.fiber) RemoveFiber(slot.fiber);
        slot = StackSlot{nullptr, nullptr, false};
    }
    if (g_ConvertedThread) ConvertBackToThread();
    g_MainFiber = nullptr;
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
    task->function = function;
    task->argument = argument;
    task->stackSlot = AllocTaskStack();
    g_Slots[task->stackSlot].task = task;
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
            Sleep(rest < 10 ? rest : 10);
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

void SetTaskActivity(TaskKind kind, int32_t owner, RcString* name) {
    if (!g_Running) {
        DeleteString(name);
        return;
    }
    EnterNoSwitch();
    g_Current->flags = kind & kTaskKindMask;
    g_Current->activity.owner = owner;
    RcString* old = g_Current->activity.name;
    g_Current->activity.name = name;
    DeleteString(old);
    LeaveNoSwitch();
}

void GetTaskActivity(uint32_t* kind, int32_t* owner, RcString** name) {
    if (!g_Running) {
        *kind = kTaskMain;
        *owner = -1;
        *name = nullptr;
        return;
    }
    Task* current = g_Current;
    *kind = current->flags;
    *owner = current->activity.owner;
    *name = current->activity.name ? NewStringCopy(*current->activity.name) : nullptr;
}

void AddModalActivity(int32_t owner, const RcString* name) {
    if (!g_Running) return;
    ActivityRecord* record = new ActivityRecord;
    record->Init(owner, name);
    g_ModalActivities.Insert(record);
}

void RemoveModalActivity(int32_t owner, const RcString* name) {
    ActivityRecord probe = {owner, const_cast<RcString*>(name)};
    int32_t index = g_ModalActivities.SearchIndex(
        [](const void* element, const void* key) { return CompareNumberedTexts(element, key, 0); },
        &probe);
    if (index >= 0) RemoveActivityAt(&g_ModalActivities, index);
}

bool ModalActivityOpen() { return g_ModalActivities.count > 0; }

int FindRunningActivity(int* busy, RcString** name, int32_t* owner) {
    *busy = 0;
    *name = nullptr;
    *owner = -1;
    if (g_Running && g_ModalActivities.count > 0) {
        const ActivityRecord* first = static_cast<const ActivityRecord*>(g_ModalActivities.GetAt(0));
        *owner = first->owner;
        *name = NameOrDefault(first->name, 12);
        return 0;
    }
    if (!g_Running) return 1;
    Task* task = g_Current;
    do {
        uint32_t kind = KindOf(task);
        if (kind == kTaskOperation) {
            *busy = 0;
            *owner = task->activity.owner;
            *name = NameOrDefault(task->activity.name, 13);
            return 0;
        }
        if (kind == kTaskOrdinary || kind == kTaskInputEvent) *busy = 1;
        task = task->next;
    } while (task != g_Current);
    return *busy ? 0 : 1;
}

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

int32_t* CurrentTaskErrorSlot() { return g_Running ? &g_Current->errorCode : &g_NoTaskErrorCode; }

int32_t* CurrentTaskPathAliasSlot() {
    return g_Running ? &g_Current->pathAlias : &g_NoTaskPathAlias;
}
