#pragma once
// A table row of a topic (record type 35): the row definition from the
// column widths and gaps (relative widths scaled to the table width,
// centred), then each cell's paragraph. A row of an unknown table type is
// dropped with warning 17.

#include "corvex/writer/paragraph_format.h"

enum TableType : uint8_t {
    kTableRelative = 0,
    kTableAbsolute = 1,
    kTableAbsoluteFine = 3,
};

void WriteTableRow(TopicPass* pass, TextCursor* text, ByteCursor* format, bool nonScrolling);
