#include "windows/search/found_path_rules.h"

int32_t FoundParentLength(const char* path, int32_t length) {
    // A backslash at position 0 is the root's own: "\A" lies in the root.
    for (int32_t i = length - 1; i > 0; --i)
        if (path[i] == '\\') return i;
    return 0;
}

bool FoundPathIsAtOrBelow(const char* path, int32_t pathLength, const char* oldPath, int32_t oldLength,
                          FoundCharsEqual equal) {
    if (pathLength < oldLength) return false;
    if (!equal(path, oldPath, oldLength)) return false;
    return pathLength == oldLength || path[oldLength] == '\\';
}
