/*
 * Counts decimal digits against growing powers of ten, held in 64 bits because 10,000,000,000
 * would overflow int32_t.
 */
#include "editor/window/editor_status.h"

int32_t DecimalDigits(int32_t value) {
    int32_t digits = 1;
    for (int64_t limit = 10; value >= limit && digits < 10; limit *= 10) ++digits;
    return digits;
}

int32_t LineFieldDigitsFor(int32_t lineNumber) {
    const int32_t digits = DecimalDigits(lineNumber);
    return digits > kLineFieldDigits ? digits : kLineFieldDigits;
}
