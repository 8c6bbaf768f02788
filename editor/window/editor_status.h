#pragma once
#include <cstdint>
// The fields of the editor's status line: the line number takes at least
// six digits' room and more when it needs them, so a number above 999,999
// never runs into the column label behind it.

constexpr int32_t kLineFieldDigits = 6;
constexpr int32_t kColumnFieldDigits = 3;

int32_t DecimalDigits(int32_t value);
// The digits' room of the line field for the line number shown.
int32_t LineFieldDigitsFor(int32_t lineNumber);
