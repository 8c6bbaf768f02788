/*
 * Hooks the edit-history ring into the program's start and end, and lets the memory manager trim
 * undo records only from the ring's making until just before its freeing.
 */
#include "editor/file/edit_history_connect.h"

#include "app/startup/start_entries.h"
#include "editor/text/edit_history.h"
#include "foundation/tasks/upcalls.h"

namespace {

int NothingDropped() { return 0; }

void StartRing() {
    InitEditHistoryRing();
    g_Upcalls.dropUndoRecords = TrimEditHistories;
}

void FreeRing() {
    g_Upcalls.dropUndoRecords = NothingDropped;
    FreeEditHistoryRing();
}

}  // namespace

void ConnectEditHistoryRing() {
    g_AppStartEntries.startEditHistoryRing = StartRing;
    g_AppStartEntries.freeEditHistoryRing = FreeRing;
}
