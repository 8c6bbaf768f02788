#pragma once
#include <cstdint>
#include <cstdlib>
// What the header fuzzers check of every stored path a reader gives: the
// directory part is confined below the target (no leading '/', no empty,
// "." or ".." part) and ends in '/', and a name follows it.

inline void Check(bool condition) {
    if (!condition) abort();
}

inline void CheckConfinedPath(const uint8_t* path, int32_t directoryLength, int32_t pathLength) {
    Check(directoryLength >= 0 && directoryLength < pathLength);
    if (directoryLength == 0) return;
    Check(path[0] != '/' && path[directoryLength - 1] == '/');
    int32_t start = 0;
    for (int32_t i = 0; i < directoryLength; ++i) {
        if (path[i] != '/') continue;
        const int32_t length = i - start;
        Check(length > 0);
        Check(!(length == 1 && path[start] == '.'));
        Check(!(length == 2 && path[start] == '.' && path[start + 1] == '.'));
        start = i + 1;
    }
}
