#pragma once
#include <cstdint>

#include "ui/input/key_routing.h"
// Key codes of the program's key table by rule, for the tables that read
// runs of them (Ctrl+letter, the function keys with their modifiers). The
// names of single codes that the input loop, lists and fields read stay in
// their own headers.

constexpr int32_t kKeyAltEnter = 276;
constexpr int32_t kKeyCtrlLetterFirst = 386;  // Ctrl+A
constexpr int32_t kKeyShiftF1 = 476;
constexpr int32_t kKeyCtrlF1 = 488;

// Ctrl with an upper-case letter.
constexpr int32_t CtrlLetterKey(char letter) { return kKeyCtrlLetterFirst + (letter - 'A'); }
// F1 to F12 plain; Shift, Ctrl (F1 to F10) and Alt (F1 to F12) with them.
constexpr int32_t FunctionKey(int32_t number) { return kKeyF1 + number - 1; }
constexpr int32_t ShiftFunctionKey(int32_t number) { return kKeyShiftF1 + number - 1; }
constexpr int32_t CtrlFunctionKey(int32_t number) { return kKeyCtrlF1 + number - 1; }
constexpr int32_t AltFunctionKey(int32_t number) { return kKeyAltF1 + number - 1; }
