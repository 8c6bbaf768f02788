// The edit-history ring joins the program's start and end through the start
// entries, and the memory manager's upcall then trims undo records.
#include "editor/file/edit_history_connect.h"

#include <gtest/gtest.h>

#include "app/startup/start_entries.h"
#include "editor/text/document_engine.h"
#include "foundation/tasks/upcalls.h"

namespace {

TEST(EditHistoryRingConnection, TheStartEntryMakesTheRingThatTheMemoryUpcallTrims) {
    ResetAppStartEntries();
    ResetFoundationUpcalls();
    // Left alone, the entries do nothing and nothing is dropped.
    g_AppStartEntries.startEditHistoryRing();
    EXPECT_EQ(0, g_Upcalls.dropUndoRecords());
    ConnectEditHistoryRing();
    g_AppStartEntries.startEditHistoryRing();
    {
        static uint8_t identity[256];
        for (int i = 0; i < 256; ++i) identity[i] = static_cast<uint8_t>(i);
        const DocumentCharTables tables = {identity, identity, identity, identity, identity};
        TextDocument document(tables);
        for (char c : {'a', 'b', 'c'}) document.InsertCharacter(static_cast<uint8_t>(c));
        EXPECT_EQ(1, g_Upcalls.dropUndoRecords());
        EXPECT_EQ(2, document.History().UndoCount());
    }
    g_AppStartEntries.freeEditHistoryRing();
    EXPECT_EQ(0, g_Upcalls.dropUndoRecords());
    ResetAppStartEntries();
    ResetFoundationUpcalls();
}

}  // namespace
