#include "windows/search/search_result_window.h"

#include "app/startup/saved_window_lists.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "ui/window/window_list.h"
#include "windows/search/found_directory.h"

namespace {

constexpr uint32_t kRecursiveWindowStyle = 18078;
constexpr int32_t kRecursiveWindowIcon = 9060;
constexpr int32_t kRecursiveWindowHelp = int32_t(0xE600E33F);
constexpr int kTextSearchResultSection = 491;
constexpr int kTextListKey = 573;
constexpr int kTextResultKey = 574;

// The length of the part a file system puts before its own paths in the
// listings of the file system that stores them (0 for a drive of its own).
int32_t StoragePrefixLength(FileSystem* fileSystem) {
    if (!fileSystem) return 0;
    FileNameString empty;
    empty.InitCStr("", fileSystem->GetCaseMode());
    FileNameString mapped = fileSystem->MapToStoragePath(empty);
    const int32_t length = mapped.GetLength();
    mapped.Release();
    empty.Release();
    return length;
}

}  // namespace

SearchResultWindow::SearchResultWindow(const WindowDescription& description, SortedVector* foundList)
    : RecursiveFileWindow(description, description.x, description.y, kRecursiveWindowStyle, kRecursiveWindowIcon,
                          kRecursiveWindowHelp),
      foundList_(foundList) {
    // The result lists one search: no drive bar.
    holder_.neverShow = true;
    holder_.showBar = false;
    SetOptionsSection(GetText(kTextSearchResultSection));
    if (foundList_) CompleteFoundList(foundList_);
    WalkTree(description);
    Lock().Unlock();
}

SearchResultWindow::~SearchResultWindow() {
    FreeFoundDirectoryList(foundList_);
    foundList_ = nullptr;
}

// The found list names directories as the search's file system sees them;
// listings and renames name them as the file system that stores them does.

bool SearchResultWindow::AcceptFile(const DirEntry& entry) {
    if (!foundList_) return true;
    if (!entry.owner) return false;
    FileNameString directory = entry.owner->GetPathFor(GetFileSystem());
    const FoundDirectory* record = FindFoundDirectory(*foundList_, directory);
    directory.Release();
    return record && record->HoldsName(entry.name);
}

bool SearchResultWindow::AcceptSubdirectory(const DirEntry& entry) {
    if (!foundList_) return true;
    FileNameString path = entry.GetPath(GetFileSystem());
    const bool found = FindFoundDirectory(*foundList_, path) != nullptr;
    path.Release();
    return found;
}

bool SearchResultWindow::AcceptListing(const DirListingCache& listing) {
    if (!foundList_) return true;
    FileNameString path = listing.GetPathFor(GetFileSystem());
    const bool found = FindFoundDirectory(*foundList_, path) != nullptr;
    path.Release();
    return found;
}

void SearchResultWindow::OnPathRenamed(const RcString& oldPath, const RcString& newPath) {
    if (!foundList_) return;
    FileSystem* fileSystem = GetFileSystem();
    const int32_t caseMode = fileSystem ? fileSystem->GetCaseMode() : kCaseUndecided;
    const int32_t prefix = StoragePrefixLength(fileSystem);
    FileNameString oldName, newName;
    oldName.Init(AutoString(oldPath.Mid(prefix, oldPath.GetLength())), caseMode);
    newName.Init(AutoString(newPath.Mid(prefix, newPath.GetLength())), caseMode);
    RenameFoundPaths(foundList_, oldName, newName);
    oldName.Release();
    newName.Release();
}

int SearchResultWindow::SaveState(const RcString& section) {
    // A search result does not come back at the following start.
    if (g_UserInterfaceEnding) return 0;
    FileWindow::SaveState(section);
    LockConfig();
    const int32_t tracking = g_ConfigTrackChanges;
    g_ConfigTrackChanges = 0;
    if (foundList_) {
        const uint32_t id =
            KeepSavedWindowList(kSearchResultWindow, CopyFoundDirectoryList(*foundList_), FreeFoundDirectoryList);
        WriteConfigString(section, GetText(kTextListKey), AutoString(FormatSavedWindowListId(id)));
    }
    WriteConfigString(section, GetText(kTextResultKey), description_.resultText);
    g_ConfigTrackChanges = tracking;
    UnlockConfig();
    return 1;
}
