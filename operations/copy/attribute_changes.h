#pragma once
#include <cstdint>
// The attribute changes of a copy (and of the attributes dialog): four
// 4-bit codes in the high half of a word, each keeping, clearing or setting
// one attribute bit of a file.

// Codes of one attribute.
constexpr uint32_t kAttributeKeep = 0;
constexpr uint32_t kAttributeClear = 1;
constexpr uint32_t kAttributeSet = 2;

// Where each attribute's code lies in the word.
constexpr int kAttributeShiftReadOnly = 28;
constexpr int kAttributeShiftArchive = 24;
constexpr int kAttributeShiftSystem = 20;
constexpr int kAttributeShiftHidden = 16;

// The attributes after the changes of the word: code 1 clears and 2 sets
// its bit; any other code leaves it, and every other bit passes unchanged.
int32_t ApplyAttributeChanges(int32_t attributes, uint32_t changeWord);
