#include "menus/file_types/file_types_neighbours.h"

#include "menus/file_types/file_type_rules.h"
#include "ui/boxes/text_popup_menu.h"

namespace {

int32_t TrackPopup(const RcString& lines) { return TrackTextPopupMenu(lines, false); }

}  // namespace

FileTypesNeighbours g_FileTypesNeighbours = {QuotePathWithBlanks, TrackPopup};

void ResetFileTypesNeighbours() { g_FileTypesNeighbours = {QuotePathWithBlanks, TrackPopup}; }
