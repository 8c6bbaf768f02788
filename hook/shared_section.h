#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "hook/requests/shell_requests.h"
// The library's one state: a data section shared by every process that loads
// this file of the library (Velwin and the taskbar's process). Only
// processes of one bitness share it; on x86_64 every handle is a fixed
// 64-bit field. Any process can write it, so the taskbar's side bounds every
// count it reads.

#ifdef _WIN64
typedef uint64_t SharedHandle;
#else
typedef uint32_t SharedHandle;
#endif

constexpr int32_t kShellCursorCount = 12;

struct ShellHookShared {
    SharedHandle hook;
    SharedHandle taskbar;
    // The registered id of "VELShellMessage".
    uint32_t message;
    uint32_t taskbarProcess;
    // The process that installed the hook; another process's request
    // installs its own (the old one may have gone with its process).
    uint32_t installerProcess;
    uint32_t captureActive;
    SharedHandle cursors[kShellCursorCount];
    SharedHandle notifyWindow;
    int32_t notifyValue;
    int32_t skipCount;
    SharedHandle skipWindows[kMaxSkipWindows];
};

#ifdef _WIN64
static_assert(offsetof(ShellHookShared, taskbar) == 8, "shared layout");
static_assert(offsetof(ShellHookShared, message) == 16, "shared layout");
static_assert(offsetof(ShellHookShared, installerProcess) == 24, "shared layout");
static_assert(offsetof(ShellHookShared, cursors) == 32, "shared layout");
static_assert(offsetof(ShellHookShared, notifyWindow) == 128, "shared layout");
static_assert(offsetof(ShellHookShared, notifyValue) == 136, "shared layout");
static_assert(offsetof(ShellHookShared, skipWindows) == 144, "shared layout");
static_assert(sizeof(ShellHookShared) == 304, "shared layout");
#endif

extern ShellHookShared g_ShellHookShared;

// Keeps the caller's cursor table (the taskbar's side shows the library's
// own copies of the images).
void StoreShellCursors(const HCURSOR* cursors);

inline SharedHandle ToShared(const void* handle) { return SharedHandle(reinterpret_cast<uintptr_t>(handle)); }
template <typename Handle>
Handle FromShared(SharedHandle value) {
    return reinterpret_cast<Handle>(uintptr_t(value));
}
