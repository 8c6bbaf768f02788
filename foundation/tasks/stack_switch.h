#pragma once
#include <cstddef>
// The task switch of our own, for systems without fibers: a stack block of
// the caller's, a prepared frame at its top, and one routine that saves the
// registers a called function must preserve on the running stack, stores the
// stack pointer, loads another one and continues where that stack left off.
// Free of windows.h and of the C runtime, so that it builds for the host too.

struct StackContext {
    void* stackPointer;  // where the saved registers lie while the stack waits
};

typedef void (*StackEntry)(void* argument);

// Prepares context so that the first switch to it calls entry(argument) on
// the block [block, block + size). entry must never return: it ends by
// switching away for good.
void PrepareStackContext(StackContext* context, void* block, size_t size, StackEntry entry,
                         void* argument);

// Saves the running code into save and continues the code saved in load.
// Returns when some later switch loads save again.
extern "C" void SwitchStackContext(StackContext* save, const StackContext* load)
    __asm__("vel_switch_stack");
