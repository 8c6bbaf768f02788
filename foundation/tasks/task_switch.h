#pragma once
// How tasks get stacks of their own and switch between them: the system's
// fibers where it has them, bound at start (Windows 95 has none), else the
// switch of our own (stack_switch.h) on stacks of kTaskStackSize.

struct TaskStack;

typedef void (*TaskStackEntry)(void* argument);

// Chooses the switch and makes the running code the main stack's owner.
// The switch of our own is also taken when the environment variable
// VELWIN_TASK_SWITCH is "own", which lets tests run on it where fibers exist.
void StartTaskSwitch();
// Gives back what StartTaskSwitch took; every task stack is deleted first.
void StopTaskSwitch();
bool TaskSwitchUsesFibers();

// The running code's stack as the main task sees it.
TaskStack* MainTaskStack();
// A new stack whose first switch-in calls entry(argument); entry never
// returns. Null when no memory is left.
TaskStack* NewTaskStack(TaskStackEntry entry, void* argument);
void DeleteTaskStack(TaskStack* stack);
// The lowest address of a stack of our own; null for a fiber and for the
// main stack, whose memory the system keeps.
void* TaskStackBlock(const TaskStack* stack);
// Leaves running, which runs on its stack, and continues next where it
// stopped (or at its entry the first time).
void SwitchTaskStack(TaskStack* running, TaskStack* next);
