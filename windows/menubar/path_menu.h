#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The path menu of a window: every level above its shown directory, then
// every present drive (see path_menu_text.h for the lines).

// Its menu-definition lines for a path. New string.
[[nodiscard]] RcString BuildPathMenuText(const RcString& path);
// The path that entry (from 1) of that menu stands for. New string.
[[nodiscard]] RcString PathForPathMenuEntry(const RcString& path, int32_t entry);

// Text id of the accelerator mark before a drive's text.
constexpr int kTextAcceleratorMark = 452;
