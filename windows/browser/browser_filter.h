#pragma once
#include <cstddef>
#include <cstdint>
// The narrowing of the browser's rows to what the user types, free of the
// window system (plain byte strings), so the host build tests it.
//
// All rows are sorted by their upper-case key (bytes, unsigned). A typed
// prefix is a range of them found by two binary searches: the position of
// the text and the position of its successor, the first text that follows
// every text beginning with it.

// The successor of prefix: trailing bytes 0xFF dropped and the last byte
// raised by one. Writes it to out (room for length bytes and a NUL) and
// returns its length; 0 when nothing follows (empty or all 0xFF).
size_t PrefixSuccessor(const char* prefix, size_t length, char* out);

// A range of rows: first index and count.
struct PrefixRange {
    int32_t first = 0;
    int32_t count = 0;
};
// The keys of the rows in key order, reached by index.
typedef const char* (*RowKeyAt)(const void* rows, int32_t index);
// The rows whose keys begin with prefix; an empty prefix gives all rows.
PrefixRange FindPrefixRange(const void* rows, int32_t rowCount, RowKeyAt keyAt, const char* prefix);

// Whether the filter text holds a wildcard ('*' or '?'), and whether it is
// the text that shows all rows without matching ("*" alone).
bool HasWildcard(const char* text);
bool ShowsAllRows(const char* text);
