#pragma once
#include <cstddef>
// The main program's memory manager. Small requests come from pools of
// fixed-size blocks carved into size-classed chunks with boundary tags;
// larger ones from the runtime heap. A 64 KB emergency reserve lets the
// program warn the user and go on when the heap runs dry; when even that is
// gone, a fatal box ends the program. Only the GUI thread may allocate.

// Memory for size bytes; null for size 0 or below. Never fails otherwise:
// when memory cannot be had the program ends through FatalOutOfMemory.
void* MemAlloc(ptrdiff_t size);
// Gives back memory of MemAlloc or TryAllocMem; null is ignored.
void MemFree(void* address);
// Heap memory for a large buffer whose absence the caller can report: null
// when size is 0 or below, when the heap fails, or when memory runs low.
void* TryAllocMem(ptrdiff_t size);

void* OperatorNew(size_t size);
void OperatorDelete(void* address);

// True when the emergency reserve is missing (after one try to take it back)
// or too many tasks exist; callers check it before large work.
bool IsMemoryLow();

// Turns the pools on and takes the emergency reserve; sets task error
// kErrOutOfMemory when the reserve cannot be had.
void InitMemory();
// Frees the emergency reserve at program end.
void ExitMemory();

// One step of the out-of-memory path: asks the editor to drop undo records,
// else gives up the reserve with a warning. Returns non-zero when something
// was freed.
ptrdiff_t ReleaseEmergencyMemory();

// Shows the fatal out-of-memory box and ends the program with exit code 1.
[[noreturn]] void FatalOutOfMemory();

// Copies count bytes one at a time from the lowest address up; a destination
// that overlaps behind the source repeats the copied pattern (LZ matches rely
// on it). Nothing happens for count 0 or below.
void CopyBytesForward(void* destination, const void* source, ptrdiff_t count);
// Overlap-safe move; nothing happens for count 0 or below.
void MoveBytes(void* destination, const void* source, ptrdiff_t count);

// Replaces the runtime heap (null restores it); lets tests make it fail.
typedef void* (*HeapAllocFunction)(size_t size);
void SetHeapAllocatorForTesting(HeapAllocFunction allocator);
