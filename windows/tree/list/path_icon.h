#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The icon of a path as titles, trees and directory lists show it: a drive
// or container root its root icon, a directory the shell's icon unless the
// default folder is asked for (inside containers, where the shell knows
// nothing of the path).
int32_t GetPathIconId(const RcString& path, bool forceDefault, bool openIcon);
