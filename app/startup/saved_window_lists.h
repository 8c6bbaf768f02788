#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// Lists that a window holds only in memory (the texts of a shortcut folder
// tree, the found paths of a search result) outlive the window while an
// operation closes it for a while: the window hands its list to this table
// when it saves itself, writes the id it got into its section, and the
// restored window takes the list back by that id. An id is a number of this
// run, never an address: the section is editable text and eight hexadecimal
// digits cannot hold a 64-bit pointer. A list is handed back only to a window
// of the type that kept it, so a stray id can never give one window type the
// list of another.

typedef void (*SavedListRelease)(void* list);

// A list a restored window takes over, with the function that frees it.
struct SavedWindowList {
    void* items;
    SavedListRelease release;
};

// Keeps the list (the table owns it until taken) for a window of the type;
// the id is never 0 and never handed out twice in a run.
uint32_t KeepSavedWindowList(int32_t windowType, void* list, SavedListRelease release);
// The list kept under the id for this window type, now the caller's; none
// ({null, null}) when the id names no list of this run or one of another type.
SavedWindowList TakeSavedWindowList(uint32_t id, int32_t windowType);
// Frees a taken list (nothing for none).
void ReleaseSavedWindowList(SavedWindowList& list);
// At exit: frees every list no window took back.
void FreeSavedWindowLists();
int32_t KeptSavedWindowListCount();

// The id as it is written into a section: eight upper-case hexadecimal digits.
[[nodiscard]] RcString FormatSavedWindowListId(uint32_t id);
// Exactly eight digits or upper-case letters A-F; false for anything else.
bool ParseSavedWindowListId(const RcString& text, uint32_t* id);
