#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// Pieces of the description texts every archive class shows (decimal
// numbers come from the foundation's AppendDecimal).

// What packing size bytes into packed leaves, in tenths of a percent:
// 1000 unless something was packed smaller.
int64_t PackedPerMille(int64_t size, int64_t packed);
// The saving of packing size bytes into packed in tenths of a percent:
// 0 unless something was packed smaller.
int64_t SavingPerMille(int64_t size, int64_t packed);

// The closing lines of a description: the total size, the packed size, then
// the share line (its label text id) with a per-mille value shown as a
// percentage with one decimal.
void AppendSizesAndShare(RcString& text, int64_t size, int64_t packed, int32_t shareLabel, int64_t perMille);
