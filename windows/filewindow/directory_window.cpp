/*
 * Shows one directory as a file window. Construct opens the file system, has ReadListing fetch the
 * listing, takes it over and calls Reload, which builds the sorted and filtered rows in entries_.
 * Those rows only point at entries the listing owns, so CloseView drops them along with the
 * listing. It also sets viewClosed_, which Construct and ReadListing check because the view can be
 * closed while a listing is still being read.
 */
#include "windows/filewindow/directory_window.h"

#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/file_set.h"
#include "ui/boxes/error_box.h"
#include "ui/boxes/info_window.h"
#include "ui/lists/list_box.h"
#include "windows/filewindow/kept_entry.h"

namespace {

constexpr uint32_t kDirectoryWindowStyle = 0x469E;
constexpr int32_t kDirectoryWindowIcon = 9060;
constexpr int32_t kPathIconId = 9038;
constexpr int32_t kDirectoryWindowHelp = int32_t(0xE600E33F);
constexpr int kTextDirectorySection = 489;
constexpr int kTextPathNotOpened = 533;
constexpr int kTextReadingDirectory = 565;
constexpr int kTextOk = 1;

}  // namespace

DirectoryWindow::DirectoryWindow(const WindowDescription& description)
    : FileWindow(description, 0, description.x, description.y, kDirectoryWindowStyle, kDirectoryWindowIcon,
                 kDirectoryWindowHelp) {
    // The listener is filled in before Construct runs, since that is where the window takes its
    // listing.
    holder_.listener.callback = OnListingEvent;
    holder_.listener.context = reinterpret_cast<uintptr_t>(this);
    if (!Construct(description)) SetTaskError(kErrWindowNotBuilt);
    Lock().Unlock();
}

// Unlike the other constructor, this one neither builds the view nor unlocks the window; it passes
// the pane's inset on and sets the listener.
DirectoryWindow::DirectoryWindow(const WindowDescription& description, EmbeddedPane pane)
    : FileWindow(description, pane.paneInset, description.x, description.y, kDirectoryWindowStyle,
                 kDirectoryWindowIcon, kDirectoryWindowHelp) {
    holder_.listener.callback = OnListingEvent;
    holder_.listener.context = reinterpret_cast<uintptr_t>(this);
}

DirectoryWindow::~DirectoryWindow() = default;

// Each way out reports exactly one outcome through the description, and error boxes appear only
// when reportMissing is set. On false the constructor sets kErrWindowNotBuilt, which is why the
// failing branches can clear the task error first.
bool DirectoryWindow::Construct(const WindowDescription& description) {
    SetOptionsSection(GetText(kTextDirectorySection));
    pathTextWidth_ = 0;
    Relayout();
    if (description.minimised)
        Minimize(0);
    else
        Restore();

    FileSystem* fileSystem = nullptr;
    // A drive that is not ready is never opened; it ends in the same branch as a file system that
    // fails to open.
    if (CheckDriveReady(description.rootPart)) fileSystem = OpenFileSystem(description.rootPart, kCreateNever);
    if (!fileSystem) {
        SetTaskError(0);
        description.ReportOutcome(kWindowOpenFailed);
        if (description.reportMissing) ShowErrorBox1(kTextPathNotOpened, kTextOk);
        return false;
    }
    holder_.fileSystem = fileSystem;
    SetIconId(description_.innerPath.IsEmpty() ? GetRootIconId(description_.rootPart, 1) : kPathIconId);
    auto* info = new InfoWindow(GetText(kTextReadingDirectory), this, false);
    bool fellBackToRoot = false;
    DirListingCache* listing = ReadListing(fileSystem, &fellBackToRoot);
    info->Delete(1);
    // The view was closed during the read. The listing has not been handed to holder_ yet, so it
    // has to be given back here.
    if (viewClosed_) {
        if (listing) {
            fileSystem->Lock();
            fileSystem->ReleaseListing(listing);
            fileSystem->Unlock();
        }
        description.ReportOutcome(kWindowOpenFailed);
        return false;
    }
    if (!listing) {
        SetTaskError(0);
        description.ReportOutcome(kWindowOpenFailed);
        if (description.reportMissing) ShowErrorBox1(kTextPathNotOpened, kTextOk);
        return false;
    }
    // The icon was chosen for the inner path, but the root is what opened.
    if (fellBackToRoot) SetIconId(GetRootIconId(fileSystem->RootPath(), 1));
    TakeListing(fileSystem, listing);
    ShowListingPath();
    RebuildMenus();
    // Must come before Reload, which gives the list no rows while this is false.
    listShown_ = true;
    // A placeholder: Reload frees this empty vector and puts the listing's entries in its place.
    entries_ = new SortedVector;
    entries_->Init(kVectorNotOwning, CompareEntriesBySortWord, description_.filter.sortWords[0]);
    FileNameString keep = InnerPathFor(fileSystem, description.currentName);
    Reload(keep);
    keep.Release();
    SetTaskError(0);
    description.ReportOutcome(1);
    return true;
}

// With reportMissing set, a directory that does not open gives null at once. Otherwise the path is
// shortened to its parent until a listing opens, the root has failed too or the view is closed.
// fellBackToRoot becomes true only when the root opened although an inner path was asked for.
DirListingCache* DirectoryWindow::ReadListing(FileSystem* fileSystem, bool* fellBackToRoot) {
    fileSystem->Lock();
    FileNameString path = InnerPathFor(fileSystem, description_.innerPath);
    const bool report = description_.reportMissing != 0;
    const int32_t reportMode = fileSystem->GetErrorReportMode();
    // The levels tried on the way up must fail silently. The old mode is restored before the file
    // system is unlocked.
    if (!report) fileSystem->SetErrorReportMode(kReportNothing);
    DirListingCache* listing = fileSystem->GetListing(path, 0);
    while (!listing && !report && !viewClosed_ && !path.IsEmpty()) {
        // The error of the level that failed must not linger into the next try.
        SetTaskError(0);
        FileNameString parent = GetDirPartOfFileName(path);
        path.Release();
        path = parent;
        listing = fileSystem->GetListing(path, 0);
    }
    *fellBackToRoot = listing && path.IsEmpty() && !description_.innerPath.IsEmpty();
    if (!report) fileSystem->SetErrorReportMode(reportMode);
    path.Release();
    fileSystem->Unlock();
    return listing;
}

// Builds the rows again from the listing, and does nothing without one. If keepName matches an
// entry the filter shows, that entry becomes the current row again.
void DirectoryWindow::Reload(const RcString& keepName) {
    DirListingCache* listing = holder_.listing;
    if (!listing) return;
    if (entries_) {
        entries_->FreeArray();
        delete entries_;
        entries_ = nullptr;
    }
    listing->lock.Lock();
    entries_ = listing->GetEntries();
    listing->lock.Unlock();
    // The entry is remembered by pointer because sorting and filtering change its index. The first
    // match counts, ignoring case.
    const DirEntry* kept = nullptr;
    if (!keepName.IsEmpty()) {
        for (int32_t i = 0; i < entries_->Count() && !kept; ++i) {
            const DirEntry* entry = GetEntryAt(i);
            if (CompareNamesNoCase(entry->name.CStr(), keepName.CStr(), false) == 0) kept = entry;
        }
    }
    entries_->comparator = CompareEntriesBySortWord;
    entries_->SetMode(description_.filter.sortWords[0]);
    counters_ = EntryCounters{};
    // One sweep: the rows the display filter keeps move down over the
    // hidden ones, so a listing with many hidden entries costs one walk.
    int32_t kept_index = -1;
    // shown never runs ahead of i, so only slots already read are overwritten. With a, b, c, d and
    // b hidden, the rows become a, c, d, and a kept c gets index 1 instead of 2.
    int32_t shown = 0;
    for (int32_t i = 0; i < entries_->Count(); ++i) {
        DirEntry* entry = GetEntryAt(i);
        if (!PassesDisplayFilter(description_.filter, *entry)) {
            CountHiddenEntryAdded(&counters_);
            continue;
        }
        CountEntryAdded(&counters_, CountedOf(*entry));
        if (entry == kept) kept_index = shown;
        entries_->items[shown++] = entry;
    }
    // The slots past shown still hold old pointers, so the count is cut before the array is
    // resized.
    entries_->count = shown;
    entries_->Resize();
    if (entryList_) {
        entryList_->SetItemCount(listShown_ ? shown : 0);
        // The index is still -1 when no name matched or the filter hides the entry; the current
        // row is then not set here.
        if (kept_index >= 0 && listShown_) {
            entryList_->SetCurrentNoScroll(kept_index);
            entryList_->ScrollTo(KeptEntryTop(kept_index, entryList_->GetVisibleRows(), entryList_->GetTopItem()), 1);
        }
    }
    DrawStatus(kStatusAll);
}

// Without a modal child the window itself is deleted and 0 is returned. With one the window stays
// and only its contents go, which returns 1; a further call then finds viewClosed_ set and changes
// nothing.
int DirectoryWindow::CloseView() {
    if (!GetModalChild()) {
        Delete(1);
        SetTaskError(kErrCancelled);
        return 0;
    }
    if (viewClosed_) return 1;
    holder_.ReleaseListing();
    ReleaseFileSystem();
    if (entries_) {
        entries_->FreeArray();
        delete entries_;
        entries_ = nullptr;
    }
    if (entryList_) entryList_->SetItemCount(0);
    ClearStatus();
    viewClosed_ = true;
    return 1;
}

// Lists the entries whose state bit 0 is set, or all of them with kPathsAllEntries.
// kPathsNamesOnly leaves directories out, so kPathsDirsWithSlash has no effect beside it. For the
// directory "C:\Work" an entry "a.txt" gives "C:\Work\a.txt".
CountedList* DirectoryWindow::GetEntryPaths(uint32_t flags) {
    CountedList* paths = NewCountedList();
    AutoString full(GetFullPath());
    for (int32_t i = 0; i < GetEntryCount(); ++i) {
        const DirEntry* entry = GetEntryAt(i);
        if (!(flags & kPathsAllEntries) && !(entry->stateFlags & 1)) continue;
        if ((flags & kPathsNamesOnly) && entry->IsDirectory()) continue;
        RcString path;
        if (flags & kPathsNamesOnly) {
            path.InitCopy(entry->name);
        } else {
            path = ConcatStrCStr(full, "\\");
            AppendStr(path, entry->name);
        }
        if ((flags & kPathsDirsWithSlash) && entry->IsDirectory()) AppendCStr(path, "\\");
        // The list gets a string made by NewStringCopy, so the local path can be released in each
        // round.
        paths->InsertAt(NewStringCopy(path), paths->Count());
        path.Release();
    }
    return paths;
}

SortedVector* DirectoryWindow::GetMarkedEntries() { return NewMarkedRows(); }
