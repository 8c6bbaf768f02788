#pragma once
#include <cstddef>
#include <cstdint>
// The text of a drive bar's tool tip: the drive's display name, asked for
// by the shared tool-tip control into its fixed 80-byte buffer.

struct SortedVector;

// Tool ids of drive tool tips: this base plus the drive letter.
constexpr uintptr_t kDriveToolTipBase = 0x10000;

// Fills buffer (size bytes, at least 1) with the display name of the drive
// named by letter, without its kind character and followed by the hint
// text unless plain; text 1945 when no drive matches and not plain (the
// drive bar's overflow tab, whose tool id names no letter). The text is cut
// to fit and always NUL-terminated.
void FillDriveToolTip(char* buffer, size_t size, char letter, const SortedVector* names, bool plain);
