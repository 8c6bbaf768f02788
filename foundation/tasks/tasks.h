#pragma once
#include <cstddef>
#include <cstdint>
// Cooperative tasks on the GUI thread. Each task runs on a stack of its own;
// tasks switch only at known points: a yield, a sleep, a wait, and the end
// of an outermost no-switch region once the time slice is used up. The code
// that starts the task system becomes the main task.

class RcString;

enum TaskKind : uint32_t {
    kTaskMain = 0,        // runs the main input loop
    kTaskOperation = 1,   // a running operation with an owner window and a name
    kTaskBackground = 2,  // the file-system background job, tree refreshes
    kTaskOrdinary = 3,    // commands, dialogs, most event handlers
    kTaskInputEvent = 4,  // input-event tasks of the main input loop
};

constexpr uint32_t kTaskKindMask = 7;
constexpr uint32_t kTaskWaitingBit = 8;

// Stack size of every task, and of the threads that other units create.
constexpr size_t kTaskStackSize = 131072;
// Task stacks besides the main task's; one more ends the program.
constexpr int kTaskStackSlots = 62;
// From this many tasks on IsMemoryLow holds and new work is refused.
constexpr int kTooManyTasksCount = 54;
// Below this many tasks the main task runs between any two others.
constexpr int kMainTaskFirstBelow = 44;
// From this many tasks on the main loop is woken to clear the backlog.
constexpr int kBusyTaskCount = 34;

// What a task or a modal system dialog is doing: the serial id of its owner
// window (-1 none) and a name (owned; may be null).
struct ActivityRecord {
    int32_t owner;
    RcString* name;

    void InitEmpty();
    void Init(int32_t ownerSerial, const RcString* activityName);
    void Clear();
};

typedef void (*TaskFunction)(void* argument);

struct Task;

void StartTaskSystem();
void StopTaskSystem();
bool TaskSystemRunning();

// Starts a task that calls function(argument); it first runs at the next
// switch. Ends the program when all task stacks are in use.
void CreateTask(TaskFunction function, void* argument, TaskKind kind);

void YieldTask();
void YieldWaiting();
void SleepTask(uint32_t milliseconds);

void EnterNoSwitch();
void LeaveNoSwitch();
// For code inside system callbacks, where no task may be switched.
void LeaveNoSwitchNoYield();
bool InNoSwitch();

bool AllOtherTasksWaiting();
void ResetTimeSlice();

// Replaces the current task's kind and activity; takes ownership of name.
void SetTaskActivity(TaskKind kind, int32_t owner, RcString* name);
// The current kind (whole flags word), owner and a new copy of the name.
void GetTaskActivity(uint32_t* kind, int32_t* owner, RcString** name);

// Modal activities: system dialogs and program starts running on their own
// threads, which must end before the program may.
void AddModalActivity(int32_t owner, const RcString* name);
void RemoveModalActivity(int32_t owner, const RcString* name);
// Whether a modal activity is open (the input loop then never blocks).
bool ModalActivityOpen();

// The quit check of the end sequence: 1 when nothing runs. Otherwise 0 with
// the owner and a new copy of the name of what runs (null when only ordinary
// tasks run, which sets busy).
int FindRunningActivity(int* busy, RcString** name, int32_t* owner);

bool TooManyTasks();

// Queries for the rest of the foundation and for tests.
Task* CurrentTask();
Task* MainTask();
int TaskCount();
int SleepingTaskCount();
TaskKind CurrentTaskKind();

// The per-task values behind task_error.h.
int32_t* CurrentTaskErrorSlot();
int32_t* CurrentTaskPathAliasSlot();
