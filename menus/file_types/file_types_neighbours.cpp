/*
 * Fills the dialog's replaceable entries with working defaults; a reset writes both together, so a
 * quoting rule put in earlier is dropped.
 */
#include "menus/file_types/file_types_neighbours.h"

#include "ui/boxes/text_popup_menu.h"

namespace {

int32_t TrackPopup(const RcString& lines) { return TrackTextPopupMenu(lines, false); }

RcString PathAsItIs(const RcString& path) {
    RcString copy;
    copy.InitCopy(path);
    return copy;
}

}  // namespace

FileTypesNeighbours g_FileTypesNeighbours = {PathAsItIs, TrackPopup};

void ResetFileTypesNeighbours() { g_FileTypesNeighbours = {PathAsItIs, TrackPopup}; }
