#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The directory of the window behind the one an operation starts from.

// No starting window.
constexpr int32_t kNoStartingWindow = -1;
// A new string: the other window's path, or the default path.
[[nodiscard]] RcString GetOtherWindowPath(const RcString& defaultPath, int32_t startingSerial);
