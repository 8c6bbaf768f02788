#pragma once
#include <cstdint>
// Which window is "the other one" among the candidates in screen order
// (the bottom-most first). Free of windows.

// No candidate is the other window.
constexpr int32_t kNoOtherWindow = -1;

// The index of the other window: with one candidate, it unless it is the
// starting window; with more, the topmost, or the one below it when the
// topmost is the starting window or no starting window is given
// (startingSerial negative).
int32_t ChooseOtherWindowIndex(const int32_t* serialsBottomFirst, int32_t count, int32_t startingSerial);
