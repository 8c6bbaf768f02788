#pragma once
#include <windows.h>

#include <cstdint>
// The functions that differ between the platforms, bound by name at start:
// on the Windows 95 family the ten of the VELWIN95.DLL support library (and
// the free-space call of newer kernels), elsewhere the kernel's search and
// free-space calls.

constexpr int kVelwin95FunctionCount = 10;
// In the order they are bound.
extern const char* const kVelwin95FunctionNames[kVelwin95FunctionCount];

struct PlatformFunctions {
    bool windows95;
    bool newKernel;  // Windows 95 with a build above 1080
    FARPROC velwin95[kVelwin95FunctionCount];
    FARPROC getDiskFreeSpaceEx;
    FARPROC findFirstFileEx;
};
extern PlatformFunctions g_Platform;

// Binds everything; the task error when something is missing (5 for the
// support library, 3 for the kernel), else 0.
int32_t BindPlatformFunctions();
// Frees the libraries BindPlatformFunctions loaded.
void FreePlatformLibraries();
