/*
 * Keeps the program's texts in an array indexed by id, built once and then read through GetText.
 * Entries point at the built-in wordings instead of copying them, so freeing the table frees just
 * the array. Building runs with task switching held off, and GetText starts it if it has not
 * happened yet, which also applies after FreeTextTable.
 */
#include "foundation/text/text_table.h"

#include "foundation/text/char_tables.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_metrics.h"

RcString* g_TextTable = nullptr;
FileNameString g_PlainFileNames[10];

namespace {

struct MissingTexts {
    int32_t count;
    int firstId;
};
MissingTexts g_Missing = {0, -1};

void RecordMissing(int id) {
    if (g_Missing.count == 0) g_Missing.firstId = id;
    ++g_Missing.count;
}

}  // namespace

void BuildTextTable() {
    // One step: a task that asks for a text while another builds the table
    // must not build a second one.
    EnterNoSwitch();
    if (g_TextTable) {
        LeaveNoSwitch();
        return;
    }
    RcString* table = static_cast<RcString*>(MemAlloc(ptrdiff_t(sizeof(RcString)) * kTextCount));
    for (int id = 0; id < kTextCount; ++id) {
        const char* wording = LookUpText(id);
        int32_t length = LookUpTextLength(id);
        // An empty wording and an absent one look the same in the table; GetText tells them apart
        // by asking LookUpText again.
        if (!wording || length == 0) {
            table[id] = SharedEmptyText();
        } else {
            // The wording already sits in a static string block: shared as is.
            table[id].text = const_cast<char*>(wording);
            table[id].length = length;
        }
    }
    // Set before the steps below, so that a GetText call made during them would find the table
    // instead of starting another build.
    g_TextTable = table;
    BuildCharTables();
    for (int id = 0; id < 10; ++id) g_PlainFileNames[id].Init(table[id], kCaseUndecided);
    LeaveNoSwitch();
}

void FreeTextTable() {
    for (FileNameString& name : g_PlainFileNames) name.Release();
    TextWidth(SharedEmptyText(), VEL_FREE_TEXT_WIDTH_BUFFER);
    MemFree(g_TextTable);
    g_TextTable = nullptr;
}

const RcString& GetText(int id) {
    if (!g_TextTable) BuildTextTable();
    if (id < 0 || id >= kTextCount || !LookUpText(id)) {
        RecordMissing(id);
        return SharedEmptyText();
    }
    return g_TextTable[id];
}

int32_t MissingTextCount() { return g_Missing.count; }

int FirstMissingTextId() { return g_Missing.firstId; }

void ClearMissingTexts() { g_Missing = {0, -1}; }
