#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The lines entered in the command-line window, oldest first.

constexpr int32_t kHistoryKeptAfterLine = 20;
constexpr int32_t kHistoryLoadLimit = 100;

int32_t CommandHistoryCount();
// Line index (from 0, oldest first); a shared string.
const RcString& CommandHistoryLine(int32_t index);
// Records an executed line as typed (not expanded): equal lines (compared
// upper-cased) leave, the line is appended, the oldest leaves while more
// than kHistoryKeptAfterLine remain. Change-directory lines to "." or "\"
// and the like are not recorded.
void RecordCommandLine(const RcString& typed);
