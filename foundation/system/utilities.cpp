/*
 * Supplies the program's coarse clock, integer helpers, repeatable random numbers and accelerator
 * splitting. The arithmetic helpers keep no state; the random functions share one seed, so a
 * caller that seeds or draws changes what the next one gets. FreeUtilityTexts passes the final
 * clean-up on to the text measurement and clipboard units.
 */
#include "foundation/system/utilities.h"

#include <cstdint>

#include "foundation/text/char_tables.h"
#include "foundation/system/clipboard.h"
#include "foundation/text/rc_string.h"
#include "foundation/text/text_metrics.h"
#include "foundation/tasks/ticks.h"

namespace {
uint32_t g_RandomSeed = 0;
}

uint32_t GetCoarseTicks() { return CurrentTicks() >> 6; }

void ClampInt(int32_t* value, int32_t low, int32_t high) {
    if (*value > high) *value = high;
    if (*value < low) *value = low;
}

int32_t MaxInt(int32_t a, int32_t b) { return a > b ? a : b; }

int32_t MulDivTrunc(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return 0;
    // |a * b| <= 2^62, so the product and the quotient fit 64 bits.
    int64_t quotient = static_cast<int64_t>(a) * b / c;
    // Not only large products end here: INT32_MIN * 1 / -1 is 2147483648 and becomes 2147483647.
    if (quotient > INT32_MAX) return INT32_MAX;
    if (quotient < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(quotient);
}

void SeedRandom(uint32_t seed) { g_RandomSeed = seed; }

int32_t RandomUpTo(int32_t n) {
    g_RandomSeed = g_RandomSeed * 22695477u + 1u;
    // The seed has already advanced, so a call with n <= 0 still uses up one step of the sequence.
    if (n <= 0) return 0;
    return static_cast<int32_t>(g_RandomSeed % (static_cast<uint32_t>(n) + 1u));
}

void SplitAccelerator(const RcString& text, RcString* outText, int32_t* outPosition,
                      uint8_t* outKey) {
    int32_t mark = -1;
    for (int32_t i = 0; i < text.length; ++i) {
        if (text.text[i] == kAcceleratorMark) {
            mark = i;
            break;
        }
    }
    *outPosition = mark;
    if (mark < 0) {
        *outKey = 0;
        outText->InitCopy(text);
        return;
    }
    // The text is always followed by its NUL, so a trailing mark reads key 0.
    *outKey = ToUpperChar(static_cast<uint8_t>(text.text[mark + 1]));
    // One character shorter, for the first mark alone: "E\bxit" gives position 1, key 'X' and
    // "Exit"; later marks stay.
    outText->InitBlanks(text.length - 1);
    for (int32_t i = 0, j = 0; i < text.length; ++i) {
        if (i != mark) outText->text[j++] = text.text[i];
    }
}

void FreeUtilityTexts() {
    FreeTextMetrics();
    FreeClipboardWindow();
}
