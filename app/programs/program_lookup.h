#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// Finding a program by name, and the icon a file name shows.

// The full path of a program named in a command: a usable path as it is,
// the companion programs beside Velwin, the App Paths entry, the search
// path. A new string, empty when not found.
[[nodiscard]] RcString FindProgramPath(const RcString& name);

// The icon store id for a file name: wildcards give the generic icon, a
// program its own icons, anything else its file type's icon.
int32_t GetFileIconId(const RcString& name);
