#pragma once
#include <cstdint>

#include "foundation/dates/date_time.h"
#include "foundation/text/rc_string.h"
// How the file-set dialog shows and reads the selection's fields: the
// attribute buttons' labels and their three states, the size texts, the
// date texts.

// The attribute buttons from left to right: read-only, hidden, system,
// archive.
constexpr int32_t kAttributeButtons = 4;
// The bit position of a button's condition in the attribute word.
int AttributeShift(int32_t button);
// A condition: 0 any, 1 the attribute must be clear, 2 it must be set;
// other values count as any.
constexpr uint32_t kAttributeAny = 0;
constexpr uint32_t kAttributeClear = 1;
constexpr uint32_t kAttributeSet = 2;
constexpr uint32_t kAttributeStates = 3;
uint32_t AttributeCondition(uint32_t word, int32_t button);
// The word with the button's condition replaced.
uint32_t WithAttributeCondition(uint32_t word, int32_t button, uint32_t condition);
// A click: any, clear, set, any again.
uint32_t CycleAttributeCondition(uint32_t word, int32_t button);
// "\bReadonly: ?" and the like: the name with its accelerator mark and the
// state character ('?', '-' or the attribute's letter). New string.
[[nodiscard]] RcString AttributeButtonLabel(uint32_t word, int32_t button);

// No upper size limit.
constexpr uint32_t kNoMaximumSize = 0xFFFFFFFFu;
constexpr int32_t kLargestSizeLimit = 2147483647;
// The minimum shows empty for 0, the maximum for no limit; else decimal.
[[nodiscard]] RcString MinimumSizeText(uint32_t size);
[[nodiscard]] RcString MaximumSizeText(uint32_t size);
// A typed size: empty (blanks) gives 0 for the minimum and no limit for the
// maximum; else a number from 0 to kLargestSizeLimit. False for anything
// else (*size unchanged).
bool ParseSizeText(const RcString& text, bool maximum, uint32_t* size);

// A set date as its date text, a blank and its time text; no date empty.
[[nodiscard]] RcString DateFieldText(const DateTime& date);
