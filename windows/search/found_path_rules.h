#pragma once
#include <cstdint>
// The path rules of a find's result list, free of the platform so that
// they are checked natively: paths are byte texts in a listing's form
// ("\A\B", the empty text for the root).

// The length of the directory part of a path: the text before its last
// backslash (0 for "\A" and for the root).
int32_t FoundParentLength(const char* path, int32_t length);
// Whether path names oldPath itself or lies below it (oldPath followed by
// the end or a backslash); equal reports how the two compare byte by byte
// through the comparison given (case rule of the file system).
typedef bool (*FoundCharsEqual)(const char* a, const char* b, int32_t count);
bool FoundPathIsAtOrBelow(const char* path, int32_t pathLength, const char* oldPath, int32_t oldLength,
                          FoundCharsEqual equal);
