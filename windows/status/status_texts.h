#pragma once
#include <cstdint>
// The texts of the status lines below a file window's entry list: the
// fixed-width count fields, the size text and the packing ratio. Free of
// windows, so every rounding and overflow rule is checked anywhere. The
// functions write characters without a terminating zero and return their
// count.

// Writes the decimal digits of number left-aligned and returns their count;
// a number needing more than width digits gives width '#' characters (so
// 10000 directories in a field of 4 show as "####").
int32_t FormatFixedWidthNumber(uint64_t number, char* buffer, int32_t width);

// "KB " or "MB " and at most five characters.
constexpr int32_t kStatusSizeTextMax = 8;

// The size text of a total: below 10 MB in KB, else in MB; with one
// truncated decimal while the whole part stays below 1000, else the whole
// part in at most five digits ("MB #####" above 99,999 MB). Totals are
// 64-bit: three files of 2 GiB show "MB 6144".
int32_t FormatStatusSizeText(uint64_t size, char* buffer);

// The percentage saved by packing total bytes into packed bytes, 0 to 99,
// or kNoSavingPercent when packing saved nothing (packed negative, equal
// to or above total). Nothing packed to 0 bytes saves 99%.
constexpr int32_t kNoSavingPercent = -1;
int32_t SavingPercent(int64_t total, int64_t packed);

// One or two digits and '%'.
constexpr int32_t kRatioTextMax = 3;

// The ratio after a status line's size: the saving percentage and '%', or
// nothing (0 characters) when packing saved nothing, so plain directories
// (packed equal to size) show no ratio.
int32_t FormatStatusRatioText(int64_t total, int64_t packed, char* buffer);

// The ratio of one entry's row: 0 for an entry whose packed size is not
// below its size (stored members, empty members, members that grew).
int32_t EntryRatioPercent(int64_t size, int64_t packed);
