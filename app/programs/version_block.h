#pragma once
#include <cstddef>
#include <cstdint>
// The name of the string table in a version resource block written in the
// old 8-bit layout: eight hexadecimal digits (language and code page) at a
// fixed offset. Blocks of other layouts, and short or damaged ones, hold
// something else there. Free of windows.h.

constexpr size_t kVersionTableNameOffset = 96;
constexpr size_t kVersionTableNameLength = 8;

// Copies the table name into name (kVersionTableNameLength + 1 bytes,
// NUL-terminated) when the block holds all of its bytes and each is a
// hexadecimal digit; false (and an empty name) otherwise.
bool ReadVersionTableName(const uint8_t* block, size_t size, char* name);
