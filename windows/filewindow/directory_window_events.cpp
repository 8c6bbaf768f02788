// A directory window follows its listing: the events of every change, and
// the mark batches it sends itself.
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "fs/file_system.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "ui/lists/list_box.h"
#include "windows/filewindow/directory_window.h"

// The context is the window address that TakeListing stores in the listener, so the listener has
// to leave the listing before the window is deleted.
int DirectoryWindow::OnListingEvent(uintptr_t context, ListingEvent* event) {
    return reinterpret_cast<DirectoryWindow*>(context)->HandleListingEvent(event);
}

int DirectoryWindow::HandleListingEvent(ListingEvent* event) {
    int answer = 0;
    // The shared handler goes first, and its answer is returned as it stands; the events handled
    // below answer 0.
    if (HandleCommonListingEvent(event->code, &answer)) return answer;
    switch (event->code) {
    case kEventRemoved: OnEntryRemoved(event->oldEntry); break;
    case kEventAdded: OnEntryAdded(event->newEntry); break;
    case kEventChanged: OnEntryChanged(event->oldEntry, event->newEntry); break;
    case kEventDirectoryGone: OnDirectoryGone(); break;
    case kEventMarksChanged: OnEntryMarkChanged(event->newEntry); break;
    case kEventInUseChanged: RedrawEntry(event->newEntry); break;
    case kEventRenamed: OnDirectoryMoved(); break;
    default: break;
    }
    return 0;
}

void DirectoryWindow::OnDirectoryGone() {
    AutoString shown(GetFullPath());
    // A path of two characters, such as "C:", is a bare drive with no parent to open, so nothing
    // replaces the window then.
    if (shown->GetLength() > 2) {
        AutoString parent(GetDirPart(AutoString(StripContainerColon(shown))));
        if (!parent->IsEmpty()) OpenPath(parent, kOpenQuietly, SharedEmptyText());
    }
    // The listing goes with its directory: the window forgets it, and the
    // end of its update will not come.
    DropStatusHolds();
    DirListingCache* listing = holder_.listing;
    if (listing && listing->HasListener(&holder_.listener)) listing->RemoveListener(&holder_.listener);
    holder_.listing = nullptr;
    // Without a modal child the window deletes itself and returns at once, because no member may
    // be used after that. With one it must outlive the dialog, so only the view is closed here.
    if (!GetModalChild()) {
        ReleaseFileSystem();
        Delete(1);
        return;
    }
    CloseView();
    Lock().Unlock();
}

void DirectoryWindow::OnDirectoryMoved() {
    DirListingCache* listing = holder_.listing;
    // NoteListingPath reads the listing without a check of its own, so a window that has none must
    // stop here.
    if (!listing) return;
    NoteListingPath();
    ShowListingPath();
    RebuildMenus();
}

void DirectoryWindow::BeginMarks() {
    if (holder_.listing) holder_.listing->BeginUpdate(&holder_.listener);
}

void DirectoryWindow::SetMark(DirEntry* entry, uint8_t state) {
    const uint8_t before = entry->stateFlags;
    if (before == state) return;
    entry->stateFlags = state;
    // Two separate tests: a change of IsMarkedState moves this window's counters, otherwise the
    // row is only redrawn. The listing hears of the entry only when IsShownMarked changes as well.
    if (IsMarkedState(before) != IsMarkedState(state)) OnEntryMarkChanged(entry);
    else RedrawEntry(entry);
    if (IsShownMarked(before) == IsShownMarked(state) || !holder_.listing) return;
    ListingEvent event = {kEventMarksChanged, nullptr, entry, holder_.listing};
    holder_.listing->ApplyEvent(&event, &holder_.listener);
}

void DirectoryWindow::EndMarks() {
    DrawStatus(kStatusMarkedDirectories | kStatusMarkedFiles | kStatusMarkedSize);
    if (!holder_.listing) return;
    // The end of the run is sent while the update is still open; EndUpdate has to come last to
    // pair with BeginMarks.
    ListingEvent ended = {kEventMarksRunEnded, nullptr, nullptr, holder_.listing};
    holder_.listing->ApplyEvent(&ended, &holder_.listener);
    holder_.listing->EndUpdate(&holder_.listener);
}

void DirectoryWindow::MarkMatching(uint8_t state) {
    BeginMarks();
    for (int32_t i = 0; i < GetEntryCount(); ++i) {
        DirEntry* entry = GetEntryAt(i);
        if (PassesDisplayFilter(selectionFilter_, *entry)) SetMark(entry, state);
    }
    EndMarks();
}

void DirectoryWindow::MarkAll(int32_t state) {
    BeginMarks();
    for (int32_t i = 0; i < GetEntryCount(); ++i) {
        DirEntry* entry = GetEntryAt(i);
        // Inverting flips bit 0 and keeps the others, so 2 becomes 3. Any other state replaces the
        // whole value, so state 1 turns 3 into 1.
        SetMark(entry, state == kInvertMarks ? uint8_t(entry->stateFlags ^ 1) : uint8_t(state));
    }
    EndMarks();
}

void DirectoryWindow::MarkRange(int32_t first, int32_t last, int32_t mode) {
    // The pending bit is toggled, not set: with mode 0 an entry at 1 becomes 3, and a second call
    // over the same row brings it back to 1.
    const uint8_t pending = mode == 0 ? 2 : 4;
    BeginMarks();
    for (int32_t i = first; i <= last && i < GetEntryCount(); ++i) {
        if (i < 0) continue;
        DirEntry* entry = GetEntryAt(i);
        SetMark(entry, uint8_t(entry->stateFlags ^ pending));
    }
    EndMarks();
}
