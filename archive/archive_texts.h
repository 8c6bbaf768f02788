#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// Pieces of the description texts every archive class shows (decimal
// numbers come from the foundation's AppendDecimal).

// The saving of packing size bytes into packed in tenths of a percent:
// 0 unless something was packed smaller.
int64_t SavingPerMille(int64_t size, int64_t packed);
