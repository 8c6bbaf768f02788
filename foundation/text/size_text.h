#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// Size texts for file lists, drive lines and messages: bytes below 10,240,
// then KB, MB (from 10 MB) and GB (from 10 GB) with one decimal while the
// whole part stays below 1,000. The unit words, the words for 0 and 1 byte
// and the decimal point are texts 151 to 156 and 95 of the text table.

// The size as text, its number right-aligned so that texts of one minimum
// width line up; numbers wider than the field are never cut. The result is a
// new reference the caller releases.
RcString FormatSizeText(int32_t minimumWidth, uint64_t size);
