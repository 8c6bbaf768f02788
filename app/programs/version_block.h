#pragma once
#include <cstddef>
#include <cstdint>
// The name of the first string table in a version resource block: eight
// hexadecimal digits (language and code page) at a fixed offset, in 8-bit
// characters in the old layout and in 16-bit characters in the wide layout
// that the NT family hands out. Short or damaged blocks, and blocks whose
// first table is elsewhere, hold something else there. Free of windows.h.

constexpr size_t kVersionTableNameOffset = 96;
constexpr size_t kWideVersionTableNameOffset = 134;
constexpr size_t kVersionTableNameLength = 8;

// Copies the table name into name (kVersionTableNameLength + 1 bytes,
// NUL-terminated) when the block holds all of its characters at one of the
// two places and each is a hexadecimal digit; false (and an empty name)
// otherwise.
bool ReadVersionTableName(const uint8_t* block, size_t size, char* name);
