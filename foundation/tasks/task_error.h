#pragma once
#include <cstdint>
#include "foundation/tasks/task_error_codes.h"
// The per-task error code: the one failure channel of the main program. A
// failing function sets a code and returns a neutral result; its caller takes
// the code out. The code travels with the task across switches; before the
// task system starts and after it stops it lives in a value of its own.

void SetTaskError(int32_t code);
// Returns the current code; clears it when clear is non-zero (0 only peeks).
int32_t TakeTaskError(int clear);

// The path alias: 0, or a drive letter in the low byte and the length of the
// path prefix it stands for from bit 8 up. Error reports show the letter in
// place of that prefix.
void SetTaskPathAlias(int32_t value);
int32_t GetTaskPathAlias();

// The values used while no task system exists (start-up and shutdown).
extern int32_t g_NoTaskErrorCode;
extern int32_t g_NoTaskPathAlias;
