#pragma once
#include <cstdint>
// Whether a delete is large enough to confirm before its first file goes,
// and which question asks it. Free of windows so the thresholds are checked
// anywhere.

// The settings' thresholds, each in 1..100000.
struct LargeDeleteThresholds {
    int32_t kilobytes;
    int32_t files;
    int32_t directories;
};
// What the settings hold when the user changed nothing.
constexpr LargeDeleteThresholds kDefaultLargeDeleteThresholds = {256, 50, 2};

enum class LargeDeleteQuestion {
    kNone,         // below every threshold: no question
    kManyEntries,  // enough files or directories: names the count and the size
    kManyBytes,    // few entries but enough bytes: names the size
};

// Counts are compared signed, as the set holds them; sizes are 64-bit, so a
// threshold of 100000 KB is compared without overflow.
LargeDeleteQuestion LargeDeleteQuestionFor(int32_t files, int32_t directories, int64_t bytes,
                                           const LargeDeleteThresholds& thresholds);
