// The task ring's platform on a POSIX host: what the host build of the task
// tests links instead of Windows and the rest of the foundation. Tasks run on
// the switch of our own, each on a stack of kTaskStackSize with a page of no
// access below it; records come from the C library's heap; nothing names a
// task's activity here, so an activity has nothing to free.
#include <sys/mman.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/assert.h"
#include "foundation/tasks/stack_switch.h"
#include "foundation/tasks/task_platform.h"
#include "foundation/tasks/task_switch.h"
#include "foundation/tasks/tasks.h"
#include "foundation/tasks/upcalls.h"

struct TaskStack {
    StackContext saved;
    void* region;  // the guard page and the stack; null for the main stack
};

namespace {

constexpr size_t kGuardSize = 4096;

TaskStack g_MainStack;

int NoUndoRecords() { return 0; }
void NoMainLoopToWake() {}
bool NeverQuit() { return false; }
void NoErrorBox(int, int) {}

const FoundationUpcalls kDefaults = {NoUndoRecords, NoMainLoopToWake, NeverQuit, NoErrorBox};

}  // namespace

FoundationUpcalls g_Upcalls = kDefaults;

void ResetFoundationUpcalls() { g_Upcalls = kDefaults; }

uint32_t SystemTicks() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}

uintptr_t CurrentThreadKey() {
    static thread_local char marker;
    return reinterpret_cast<uintptr_t>(&marker);
}

void IdleWait(uint32_t milliseconds) {
    timespec pause = {time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}

void StartTaskServices() {}
void StopTaskServices() {}

void ActivityRecord::Clear() { name = nullptr; }

void* OperatorNew(size_t size) {
    void* block = malloc(size);
    if (!block) FatalOutOfMemory();
    return block;
}

void OperatorDelete(void* address) { free(address); }

void FatalOutOfMemory() {
    fputs("Error|Memory expired!\n", stderr);
    exit(1);
}

void AssertionFailed(const char* expression, const char* file, int line) {
    fprintf(stderr, "Internal error: %s\n(%s, line %d)\n", expression, file, line);
    abort();
}

void StartTaskSwitch() { g_MainStack = TaskStack{StackContext{nullptr}, nullptr}; }
void StopTaskSwitch() {}
bool TaskSwitchUsesFibers() { return false; }

TaskStack* MainTaskStack() { return &g_MainStack; }

TaskStack* NewTaskStack(TaskStackEntry entry, void* argument) {
    TaskStack* stack = static_cast<TaskStack*>(malloc(sizeof(TaskStack)));
    if (!stack) return nullptr;
    void* region = mmap(nullptr, kGuardSize + kTaskStackSize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED || mprotect(region, kGuardSize, PROT_NONE) != 0) {
        if (region != MAP_FAILED) munmap(region, kGuardSize + kTaskStackSize);
        free(stack);
        return nullptr;
    }
    stack->region = region;
    PrepareStackContext(&stack->saved, static_cast<char*>(region) + kGuardSize, kTaskStackSize,
                        entry, argument);
    return stack;
}

void DeleteTaskStack(TaskStack* stack) {
    munmap(stack->region, kGuardSize + kTaskStackSize);
    free(stack);
}

void* TaskStackBlock(const TaskStack* stack) {
    return stack->region ? static_cast<char*>(stack->region) + kGuardSize : nullptr;
}

void SwitchTaskStack(TaskStack* running, TaskStack* next) {
    SwitchStackContext(&running->saved, &next->saved);
}
