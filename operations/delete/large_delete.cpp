/*
 * Chooses the large-delete question from totals and thresholds, looking at entry counts before
 * size.
 */
#include "operations/delete/large_delete.h"

LargeDeleteQuestion LargeDeleteQuestionFor(int32_t files, int32_t directories, int64_t bytes,
                                           const LargeDeleteThresholds& thresholds) {
    if (files >= thresholds.files || directories >= thresholds.directories) {
        return LargeDeleteQuestion::kManyEntries;
    }
    // Widened before multiplying: 3,000,000 kilobytes give 3,072,000,000 bytes, too many for a
    // signed 32-bit value.
    if (bytes >= static_cast<int64_t>(thresholds.kilobytes) * 1024) {
        return LargeDeleteQuestion::kManyBytes;
    }
    return LargeDeleteQuestion::kNone;
}
