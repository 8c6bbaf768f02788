#pragma once
#include "foundation/text/rc_string.h"
// The quoting rule of command_quoting.h on the program's strings.

// A new string: path enclosed in the quotation character (text 20) when the
// rule asks for it, else a copy.
[[nodiscard]] RcString QuoteForCommandLine(const RcString& path);
