#pragma once
#include "foundation/text/rc_string.h"
// The display name of a program (or any file): the module description of a
// 16-bit program, else the version resource's FileDescription, else the
// file name re-cased. A new string.
[[nodiscard]] RcString GetProgramDescription(const RcString& path);
