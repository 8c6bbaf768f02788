#pragma once
#include <cstdint>
// Small services used all over the main program: the coarse time unit,
// integer helpers, the random generator and accelerator marks. Size texts,
// text measurement, line lists and the clipboard have headers of their own
// (size_text.h, text_metrics.h, line_list.h, clipboard.h); the character
// conversions (ToUpperChar, HexDigitChar, PrintableChar) sit with the
// character tables (char_tables.h).

class RcString;

// The program's time unit of 64 ms for idle and background timing: the tick
// counter shifted right by 6 (wraps; compare as unsigned differences).
uint32_t GetCoarseTicks();

// Lowers *value to high when above it, then raises it to low when below it,
// so low wins when low > high.
void ClampInt(int32_t* value, int32_t low, int32_t high);
int32_t MaxInt(int32_t a, int32_t b);
// a * b / c with a 64-bit product, truncated towards 0. A quotient beyond 32
// bits is clamped to the int32 range; c of 0 gives 0.
int32_t MulDivTrunc(int32_t a, int32_t b, int32_t c);

// Linear congruential generator: seed = seed * 22695477 + 1 (32 bits). It
// repeats itself from run to run; what must differ between runs or
// processes takes system_random.h.
void SeedRandom(uint32_t seed);
// Advances the generator; the new seed modulo n + 1, so 0 to n; 0 when n <= 0.
int32_t RandomUpTo(int32_t n);

// The accelerator mark of the program's texts: '\b' before the key letter.
constexpr char kAcceleratorMark = '\b';

// Initialises *outText with the text without its first mark (the caller
// releases it), sets the mark's position and the following character through
// the upper-case table. Without a mark: the text unchanged, -1 and 0.
void SplitAccelerator(const RcString& text, RcString* outText, int32_t* outPosition,
                      uint8_t* outKey);

// Frees what this unit and its neighbours keep for the whole run (the text
// measurement buffer and context, the clipboard's own window). Called once
// at exit; everything is made again on demand when used afterwards.
void FreeUtilityTexts();
