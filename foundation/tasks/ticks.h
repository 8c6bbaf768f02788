#pragma once
#include <cstdint>
// The millisecond tick counter behind time slices and sleeps. It wraps after
// 49.7 days, so callers compare ticks only as unsigned differences.

uint32_t CurrentTicks();

// Replaces the system tick counter (null restores it); lets tests step time.
void SetTickSourceForTesting(uint32_t (*source)());
