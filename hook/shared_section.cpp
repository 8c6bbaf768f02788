#include "hook/shared_section.h"

// The build compiles this file with zero-initialised data kept out of .bss,
// so ".shr" is a data section the linker can mark shared.
__attribute__((section(".shr"), shared)) ShellHookShared g_ShellHookShared = {};

void StoreShellCursors(const HCURSOR* cursors) {
    for (int32_t i = 0; i < kShellCursorCount; ++i)
        g_ShellHookShared.cursors[i] = cursors ? ToShared(cursors[i]) : 0;
}
