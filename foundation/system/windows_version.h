#pragma once
#include <windows.h>
// The platform branches of the program: the Windows 95 family (top bit of
// the version word) differs in program extensions, registry key deletion and
// more. Wine can be told per program to report Windows 95.

inline bool RunsOnWindows95() {
    static const bool windows95 = (GetVersion() & 0x80000000u) != 0;
    return windows95;
}
