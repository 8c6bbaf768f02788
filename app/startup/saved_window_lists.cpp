/*
 * Keeps window lists in a linked table under numeric ids, so that a list can wait while its window
 * is closed. Keeping a list passes ownership to the table, taking it passes ownership to the
 * caller, and whatever is left is freed at exit. The format and parse functions turn an id into
 * section text and back.
 */
#include "app/startup/saved_window_lists.h"

#include <cstdio>

namespace {

constexpr int32_t kListIdDigits = 8;

struct KeptList {
    uint32_t id;
    int32_t windowType;
    SavedWindowList list;
    KeptList* next;
};

KeptList* g_KeptLists = nullptr;
uint32_t g_LastListId = 0;

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

uint32_t KeepSavedWindowList(int32_t windowType, void* list, SavedListRelease release) {
    // Ids run on past every one handed out, skipping 0 if the count wraps.
    if (++g_LastListId == 0) ++g_LastListId;
    g_KeptLists = new KeptList{g_LastListId, windowType, {list, release}, g_KeptLists};
    return g_LastListId;
}

SavedWindowList TakeSavedWindowList(uint32_t id, int32_t windowType) {
    // Walking the links rather than the nodes lets the first entry be unlinked like any other.
    for (KeptList** link = &g_KeptLists; *link; link = &(*link)->next) {
        KeptList* kept = *link;
        if (kept->id != id) continue;
        // Ids are unique, so the search ends here; the list stays in the table for a window of the
        // right type.
        if (kept->windowType != windowType) break;
        *link = kept->next;
        const SavedWindowList list = kept->list;
        delete kept;
        return list;
    }
    return SavedWindowList{nullptr, nullptr};
}

void ReleaseSavedWindowList(SavedWindowList& list) {
    if (list.items && list.release) list.release(list.items);
    // Clearing the caller's copy makes a second release do nothing.
    list = SavedWindowList{nullptr, nullptr};
}

void FreeSavedWindowLists() {
    while (KeptList* kept = g_KeptLists) {
        // The entry is unlinked before its release function runs, so that function never finds a
        // half-freed entry in the table.
        g_KeptLists = kept->next;
        ReleaseSavedWindowList(kept->list);
        delete kept;
    }
}

int32_t KeptSavedWindowListCount() {
    int32_t count = 0;
    for (const KeptList* kept = g_KeptLists; kept; kept = kept->next) ++count;
    return count;
}

RcString FormatSavedWindowListId(uint32_t id) {
    char text[kListIdDigits + 1];
    snprintf(text, sizeof(text), "%08X", static_cast<unsigned>(id));
    RcString result;
    result.InitCStr(text);
    return result;
}

bool ParseSavedWindowListId(const RcString& text, uint32_t* id) {
    if (text.GetLength() != kListIdDigits) return false;
    uint32_t value = 0;
    for (int32_t i = 0; i < kListIdDigits; ++i) {
        const int digit = DigitValue(text.CStr()[i]);
        if (digit < 0) return false;
        // Eight digits of four bits fill the 32 bits exactly: "0000001F" gives 31.
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    *id = value;
    return true;
}
