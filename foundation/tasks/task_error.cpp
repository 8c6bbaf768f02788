/*
 * Each call fetches the slot pointer afresh and keeps no copy, so reads and writes follow
 * whichever slot is current after a task switch.
 */
#include "foundation/tasks/task_error.h"

#include "foundation/tasks/tasks.h"

int32_t g_NoTaskErrorCode = 0;
int32_t g_NoTaskPathAlias = 0;

void SetTaskError(int32_t code) { *CurrentTaskErrorSlot() = code; }

int32_t TakeTaskError(int clear) {
    int32_t* slot = CurrentTaskErrorSlot();
    int32_t code = *slot;
    if (clear) *slot = 0;
    return code;
}

void SetTaskPathAlias(int32_t value) { *CurrentTaskPathAliasSlot() = value; }

int32_t GetTaskPathAlias() { return *CurrentTaskPathAliasSlot(); }
