/*
 * Keeps each document's edits in a doubly linked circle closed by a sentinel, with current
 * dividing it: records up to current can be undone, those after it redone. Register joins a
 * history to a second circle of histories, which TrimEditHistories walks to give memory back.
 * InitEditHistoryRing must run before that, or the history stays outside the walk.
 */
#include "editor/text/edit_history.h"

#include <cstdlib>
#include <cstring>

namespace {

// The ring's head: only its two links are used.
EditHistory* g_ring = nullptr;

void Unlink(EditRecord* record) {
    record->previous->following = record->following;
    record->following->previous = record->previous;
}

// The record is freed only when it is not being applied.
bool FreeUnlessPerforming(EditHistory* history, EditRecord* record) {
    if (record == history->performing) return false;
    // Freeing the last edit in effect moves current one record back, which is the sentinel when no
    // older record is left.
    if (history->current == record) history->current = record->previous;
    Unlink(record);
    DeleteEditRecord(record);
    return true;
}

}  // namespace

EditRecord* NewEditRecord() {
    void* memory = AllocateTextMemory(sizeof(EditRecord));
    // Records are small; like the program's operator new, the allocation
    // does not give up.
    if (!memory) abort();
    memset(memory, 0, sizeof(EditRecord));
    return static_cast<EditRecord*>(memory);
}

void DeleteEditRecord(EditRecord* record) {
    DeleteTextLines(record->lines);
    FreeTextMemory(record);
}

void EditHistory::Register() {
    NoSwitchRegion region;
    memset(&sentinel, 0, sizeof(sentinel));
    sentinel.following = sentinel.previous = &sentinel;
    current = &sentinel;
    performing = nullptr;
    following = previous = this;
    if (g_ring) {
        previous = g_ring->previous;
        following = g_ring;
        g_ring->previous->following = this;
        g_ring->previous = this;
    }
}

void EditHistory::Unregister() {
    NoSwitchRegion region;
    Clear();
    previous->following = following;
    following->previous = previous;
    following = previous = this;
}

void EditHistory::Clear() {
    NoSwitchRegion region;
    while (sentinel.following != &sentinel) {
        EditRecord* record = sentinel.following;
        Unlink(record);
        DeleteEditRecord(record);
    }
    current = &sentinel;
    performing = nullptr;
}

void EditHistory::Push(EditRecord* record) {
    NoSwitchRegion region;
    // Drops the redo part from its newest end: with records A, B, C, D and current at B, D and
    // then C go, and the new record follows B.
    while (current->following != &sentinel) {
        EditRecord* lost = sentinel.previous;
        Unlink(lost);
        DeleteEditRecord(lost);
    }
    record->previous = current;
    record->following = &sentinel;
    current->following = record;
    sentinel.previous = record;
    current = record;
}

void EditHistory::MarkSaved() {
    NoSwitchRegion region;
    for (EditRecord* record = sentinel.following; record != &sentinel; record = record->following) {
        uint8_t flags = record->flags & kRemovedPastLastLine;
        // With records A, B, C and current at B, B loses its after bit and C its before bit, while
        // the other modified bits are set. Undoing C or redoing B therefore ends in an unmodified
        // document.
        if (record != current->following) flags |= kModifiedBefore;
        if (record != current) flags |= kModifiedAfter;
        record->flags = flags;
    }
}

int32_t EditHistory::UndoCount() const {
    int32_t count = 0;
    for (const EditRecord* record = current; record != &sentinel; record = record->previous) ++count;
    return count;
}

int32_t EditHistory::RedoCount() const {
    int32_t count = 0;
    for (const EditRecord* record = current->following; record != &sentinel; record = record->following) ++count;
    return count;
}

void InitEditHistoryRing() {
    if (g_ring) return;
    g_ring = static_cast<EditHistory*>(calloc(1, sizeof(EditHistory)));
    if (!g_ring) abort();
    g_ring->following = g_ring->previous = g_ring;
}

void FreeEditHistoryRing() {
    free(g_ring);
    g_ring = nullptr;
}

int TrimEditHistories() {
    if (!g_ring) return 0;
    int freed = 0;
    for (EditHistory* history = g_ring->following; history != g_ring; history = history->following) {
        if (history->current != &history->sentinel) {
            if (FreeUnlessPerforming(history, history->sentinel.following)) freed = 1;
        }
        // Current is read again because the step above may have moved it. One pass frees at most
        // two records per history: from A, B, C with current at B, A and C go.
        if (history->current->following != &history->sentinel) {
            if (FreeUnlessPerforming(history, history->sentinel.previous)) freed = 1;
        }
    }
    return freed;
}
