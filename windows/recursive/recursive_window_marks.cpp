// Marking in a recursive file window: every change goes through the
// entry's own listing, in one batch per listing, so that every other
// window on that directory follows.
#include <algorithm>
#include <vector>

#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "windows/entrylist/entry_row_texts.h"
#include "windows/recursive/recursive_file_window.h"

// The mark byte an entry is to take.
struct MarkChange {
    DirEntry* entry;
    uint8_t state;
};

namespace {

constexpr uint32_t kMarkedStatusFields = kStatusMarkedDirectories | kStatusMarkedFiles | kStatusMarkedSize;

// The changes grouped by listing, in the order the rows gave them.
void GroupByListing(std::vector<MarkChange>* changes) {
    // ApplyMarks finds a batch by scanning for a run of equal owners, so equal owners must be
    // adjacent. The addresses are compared as integers because ordering unrelated pointers
    // directly is not defined.
    std::stable_sort(changes->begin(), changes->end(), [](const MarkChange& a, const MarkChange& b) {
        return reinterpret_cast<uintptr_t>(a.entry->owner) < reinterpret_cast<uintptr_t>(b.entry->owner);
    });
}

}  // namespace

void RecursiveFileWindow::ApplyMarks(std::vector<MarkChange>* changes) {
    GroupByListing(changes);
    size_t first = 0;
    while (first < changes->size()) {
        DirListingCache* listing = (*changes)[first].entry->owner;
        size_t end = first;
        while (end < changes->size() && (*changes)[end].entry->owner == listing) ++end;
        // The batch is bracketed: begin, the single mark events, one run-ended event, then end.
        // Entries without an owner form a group of their own, which changes their marks but sends
        // no events.
        if (listing) listing->BeginUpdate(&holder_.listener);
        for (size_t i = first; i < end; ++i) SetMark(listing, (*changes)[i].entry, (*changes)[i].state);
        if (listing) {
            ListingEvent ended = {kEventMarksRunEnded, nullptr, nullptr, listing};
            listing->ApplyEvent(&ended, &holder_.listener);
            listing->EndUpdate(&holder_.listener);
        }
        first = end;
    }
    // The marked totals are drawn once after all batches, not once per entry.
    DrawStatus(kMarkedStatusFields);
}

void RecursiveFileWindow::SetMark(DirListingCache* listing, DirEntry* entry, uint8_t state) {
    const uint8_t before = entry->stateFlags;
    if (before == state) return;
    // The new state is stored before any call below, so the row and the event's receivers see it
    // when they read the entry.
    entry->stateFlags = state;
    // Two separate tests follow. This one decides whether the window's own totals change or just
    // the row's look; the later one decides whether the listing's other followers are told.
    if (IsMarkedState(before) != IsMarkedState(state))
        OnEntryMarkChanged(entry);
    else
        RedrawEntry(entry);
    if (IsShownMarked(before) == IsShownMarked(state) || !listing) return;
    ListingEvent event = {kEventMarksChanged, nullptr, entry, listing};
    listing->ApplyEvent(&event, &holder_.listener);
}

void RecursiveFileWindow::MarkMatching(uint8_t state) {
    std::vector<MarkChange> changes;
    for (int32_t i = 0; i < GetEntryCount(); ++i) {
        DirEntry* entry = GetEntryAt(i);
        if (entry->stateFlags != state && PassesDisplayFilter(selectionFilter_, *entry))
            changes.push_back(MarkChange{entry, state});
    }
    ApplyMarks(&changes);
}

void RecursiveFileWindow::MarkAll(int32_t state) {
    std::vector<MarkChange> changes;
    for (int32_t i = 0; i < GetEntryCount(); ++i) {
        DirEntry* entry = GetEntryAt(i);
        // Inverting flips only the lowest bit and keeps the rest, so 0 becomes 1 and 3 becomes 2.
        // Any other request replaces the whole byte.
        const uint8_t wanted = state == kInvertMarks ? uint8_t(entry->stateFlags ^ 1) : uint8_t(state);
        if (entry->stateFlags != wanted) changes.push_back(MarkChange{entry, wanted});
    }
    ApplyMarks(&changes);
}

void RecursiveFileWindow::MarkRange(int32_t first, int32_t last, int32_t mode) {
    const uint8_t pending = mode == 0 ? 2 : 4;
    std::vector<MarkChange> changes;
    // The range includes both ends and is clipped to the rows: -2 to 3 covers rows 0 to 3, and a
    // last before first marks nothing.
    for (int32_t i = first < 0 ? 0 : first; i <= last && i < GetEntryCount(); ++i) {
        DirEntry* entry = GetEntryAt(i);
        // The bit is toggled, so a second call over the same range undoes the first: with mode 0,
        // state 1 becomes 3 and then 1 again.
        changes.push_back(MarkChange{entry, uint8_t(entry->stateFlags ^ pending)});
    }
    ApplyMarks(&changes);
}
