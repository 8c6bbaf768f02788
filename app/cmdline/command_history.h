#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The lines entered in the command-line window, oldest first, and their
// registry values (named by their index from "0").

constexpr int32_t kHistoryKeptAfterLine = 20;
constexpr int32_t kHistoryLoadLimit = 100;

int32_t CommandHistoryCount();
// Line index (from 0, oldest first); a shared string.
const RcString& CommandHistoryLine(int32_t index);
// Records an executed line as typed (not expanded): equal lines (compared
// upper-cased) leave, the line is appended, and the oldest leaves when more
// than kHistoryKeptAfterLine remain (one line: a longer loaded history
// keeps its length). Change-directory lines to "." or "\"
// and the like are not recorded.
void RecordCommandLine(const RcString& typed);
// Whether RecordCommandLine keeps the line: not when, after a leading "CD"
// in any case, only blanks, backslashes, dots and quotation marks remain.
bool IsRecordedLine(const RcString& typed);

// The values "0" to "99" of the history key in order, up to the first
// missing one, replacing the lines held.
void LoadCommandHistory();
// Writes every line under its index and removes the numbered values from
// the count on, so that no older line comes back.
void SaveCommandHistory();
// Forgets every line.
void ClearCommandHistory();
