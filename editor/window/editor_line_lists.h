#pragma once
#include <cstdint>

#include "editor/text/document_lines.h"
#include "foundation/containers/counted_list.h"
// The editor's lines meet the rest of the program as line lists (counted
// lists of RcString lines): handed over by other windows, to the printer,
// the clipboard and drags.

// A new line list of the lines; null when memory runs short.
CountedList* NewLineListOf(const TextLines& lines);
// New editor lines of a line list (each cut to the longest line); null
// when memory runs short. The list stays the caller's.
TextLines* NewTextLinesOf(const CountedList& list);
