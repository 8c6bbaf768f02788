#include "app/dragdrop/formats/foreign_blocks.h"

CountedList* ReadDropFileList(HGLOBAL) { return nullptr; }
CountedList* ReadDroppedTextLines(HGLOBAL, bool) { return nullptr; }
