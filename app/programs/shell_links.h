#pragma once
#include <cstdint>

#include "foundation/config/shell_link_flags.h"
#include "foundation/text/rc_string.h"
// Shell shortcut files: writing one, and reading where one points.

// Writes a shortcut at linkPath to target with the description and the
// arguments; the working directory is the target's directory (a drive gets
// its backslash). 1 when the file was saved, 0 otherwise; a link path too
// long for the shell is refused and nothing is written.
int CreateShellLink(const RcString& target, const RcString& linkPath, const RcString& description,
                    const RcString& arguments);

// A new string: the path itself, or what the shortcut at path points to.
// Only shortcuts on plain drives are examined.
[[nodiscard]] RcString ResolveShellLink(const RcString& path, uint32_t flags);
