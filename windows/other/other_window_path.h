#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The directory of the window behind the one an operation starts from.

// No starting window.
constexpr int32_t kNoStartingWindow = -1;
// A new string: the other window's path, or the default path.
[[nodiscard]] RcString GetOtherWindowPath(const RcString& defaultPath, int32_t startingSerial);

struct SortedVector;
// Where the candidates come from; tests replace it.
struct OtherWindowServices {
    // Appends (as pointers) the serial ids of the windows that may be the
    // other one, the bottom-most first.
    void (*collect)(SortedVector* serialsBottomFirst);
};
extern OtherWindowServices g_OtherWindowServices;
void ResetOtherWindowServices();
