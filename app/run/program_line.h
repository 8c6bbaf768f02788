#pragma once
#include "foundation/text/rc_string.h"
// How a program line of the run dialog becomes what the shell starts.

// The program part of a line (quoted, or up to the first blank with
// parameters, else the whole line), normalised; a program inside an archive
// is replaced by its local copy, quoted when the rule asks for it. With
// parameters the rest of the line follows. A new string.
[[nodiscard]] RcString ResolveProgramLine(const RcString& line, bool withParameters);
// True for a 32-bit program, or a 16-bit one made for Windows 3.5 or later;
// a shortcut is resolved first.
bool IsWin32Program(const RcString& path);
// The line with its first token (quoted or up to the first blank) in its
// short form when there is one. A new string.
[[nodiscard]] RcString ShortenFirstToken(const RcString& line);
