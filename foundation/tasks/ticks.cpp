/*
 * Reads the millisecond clock through a replaceable source, with the system counter as fallback.
 */
#include "foundation/tasks/ticks.h"

#include "foundation/tasks/task_platform.h"

namespace {
uint32_t (*g_TickSource)() = nullptr;
}

uint32_t CurrentTicks() { return g_TickSource ? g_TickSource() : SystemTicks(); }

void SetTickSourceForTesting(uint32_t (*source)()) { g_TickSource = source; }
