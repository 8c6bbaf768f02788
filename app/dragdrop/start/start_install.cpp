#include "app/dragdrop/start/start_install.h"

#include "app/dragdrop/start/drag_cursors.h"
#include "app/dragdrop/start/drag_start.h"
#include "ui/input/listing_text.h"
#include "ui/ui_upcalls.h"

namespace {

// The lines of a text drag go in a task of their own: a long list takes a while.
void FreeDroppedListingText(void* listingText) { DeleteListingText(static_cast<ListingText*>(listingText)); }

}  // namespace

void InstallDragStart() {
    g_UiUpcalls.startDrag = StartDrag;
    g_UiUpcalls.doDragOperation = DoDragOperation;
    g_UiUpcalls.loadDragCursors = LoadDragCursors;
    g_UiUpcalls.setDragCursorKind = SetDragCursorKind;
    g_UiUpcalls.updateDragCursor = UpdateDragCursor;
    g_UiUpcalls.freeDroppedLines = FreeDroppedListingText;
}
