#pragma once
#include <cstdint>

#include "foundation/tasks/tasks.h"
// The record of one task, shared by the ring (tasks.cpp) and the activity
// queries (task_activity.cpp).

// Offsets from the page that holds a stack block's lowest address of the
// three 16-bit words a switch saves for the outgoing task and writes back
// for the incoming one.
constexpr uintptr_t kSavedStackWordOffsets[3] = {0x200A, 0x300A, 0x400A};

// Each task runs on a stack of its own (task_switch.h). Stacks are kept in a
// pool of slots and reused: a task that ends gives its slot back and its
// stack waits, switched out inside FinishTask, until the slot is handed to a
// new task.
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
    uint16_t savedStackWords[3];
};

inline uint32_t KindOf(const Task* task) { return task->flags & kTaskKindMask; }

// The lowest address of the running task's stack block; null for the main
// task and where tasks run on fibers.
void* CurrentTaskStackBlock();
