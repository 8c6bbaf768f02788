#pragma once
#include <cstddef>
#include <cstdint>
// The names the command interpreter knows itself, and the extensions tried
// after a typed program name. Free of windows.h.

constexpr int32_t kNoInternalCommand = -1;
constexpr int32_t kChangeDirectoryCommand = -2;
constexpr int32_t kOtherInternalCommand = -3;

struct InternalCommandMatch {
    int32_t kind;    // one of the three above
    int32_t length;  // the name's length when one matched
};
// The line (not upper-cased) against the interpreter's names in order.
InternalCommandMatch FindInternalCommand(const char* line, size_t length);

// The extensions in the order they are tried, the empty one first; ".cmd"
// only on the NT family.
int32_t ProgramExtensionCount(bool windowsNt);
const char* ProgramExtension(int32_t index);
