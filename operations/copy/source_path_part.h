#pragma once
#include <cstdint>
// The directory levels the sources of a copy share at their end, and the
// rows the source-path-part dialog offers of them: one row per level of the
// common part, each indented by its depth, then a last row '\' that
// rebuilds nothing. Choosing a row keeps the levels from it on. Plain text
// in and out, free of windows, so the rules are tested on their own.

// The common trailing part of two directory paths (inner paths, each
// beginning with '\'): where it begins in first and how long it is, from a
// '\' on. Length 0 when the last levels differ.
struct TrailingPart {
    int32_t start;
    int32_t length;
};
TrailingPart CommonTrailingPart(const char* first, int32_t firstLength, const char* second, int32_t secondLength);

// The rows of a common part (beginning with '\'): its levels and the last
// row. 0 for an empty part.
int32_t CountPathPartRows(const char* part, int32_t length);

struct PathPartRow {
    int32_t level;   // the indentation, in levels
    int32_t start;   // the row's name in part: from its '\' on
    int32_t length;  // 1 for the last row, which shows '\' alone
    bool last;
};
// row below CountPathPartRows.
PathPartRow GetPathPartRow(const char* part, int32_t length, int32_t row);

// The part rebuilt below the target when row is chosen: the levels from the
// row on, each with its '\', and a closing '\' (the last row gives '\'
// alone). Writes it with a terminating zero into out; its length, or -1
// when it does not fit outSize.
int32_t PathPartFromRow(const char* part, int32_t length, int32_t row, char* out, int32_t outSize);
