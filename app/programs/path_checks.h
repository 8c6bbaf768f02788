#pragma once
#include "foundation/text/rc_string.h"
// Checks on composite paths that the program services share.

// The path ends in ':' (a drive or container root).
bool EndsInRootMark(const RcString& path);
// The path's container part is a drive letter and ':' (not an archive).
bool IsOnPlainDrive(const RcString& path);
// The place of the last '.' (text 95) of a name; -1 without one.
int32_t FindLastDot(const RcString& name);
// The path normalised when that is valid and names no root; the empty text
// otherwise (a new string).
[[nodiscard]] RcString UsablePath(const RcString& path);
