#pragma once
#include <cstdint>

#include "foundation/text/builtin_texts.h"
#include "foundation/text/file_name_string.h"
#include "foundation/text/rc_string.h"
// The program's texts by id (0 to kTextCount - 1). Entries are static blocks:
// they may be copied (InitCopy, Assign: no count changes, no allocation) but
// are never changed or freed. Ids 0-9: "", "\bOK", "\bCancel", "\bYes",
// "\bNo", "\bRetry", " \n\n\n", "*", ":", "\\".

// kTextCount entries; null before BuildTextTable and after FreeTextTable.
extern RcString* g_TextTable;
// Texts 0-9 as names of undecided case mode; entry 0 is the empty name.
extern FileNameString g_PlainFileNames[10];

// Builds the table, then the character tables (BuildCharTables), then
// g_PlainFileNames. Called once at start, after InitMemory.
void BuildTextTable();
// Frees g_PlainFileNames, the TextWidth scratch buffer and the table.
void FreeTextTable();

// The text of an id, returned by reference to the table entry. Builds the
// table on first use when BuildTextTable has not run. An id out of range or
// without wording gives the shared empty text and is recorded as missing.
const RcString& GetText(int id);

// The record of ids asked for that have no wording (tests read it).
int32_t MissingTextCount();
// The first id recorded, -1 when none.
int FirstMissingTextId();
void ClearMissingTexts();
