/*
 * Shows the results of a find as a file window that admits only what the found list names. The
 * constructor takes the list over, completes it and then walks the tree; the Accept functions look
 * up each file, subdirectory or listing they are asked about by its listing's path. A rename
 * rewrites the paths in the list so that later lookups still match, and saving hands a copy of the
 * list on. All of this works on the one foundList_, where null means that nothing is filtered.
 */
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

constexpr uint32_t kSearchResultStyle = 18078;
constexpr int32_t kSearchResultIcon = 9060;
constexpr int32_t kSearchResultHelp = int32_t(0xE600E33F);
constexpr int kTextSearchResultSection = 491;
constexpr int kTextListKey = 573;
constexpr int kTextResultKey = 574;

// The path of a directory entry as its listing's path reads.
FileNameString SubdirectoryPath(const DirListingCache& listing, const DirEntry& entry) {
    // The root's listing path is empty, so an entry A gives "\A" there, and an entry B of the
    // listing "\A" gives "\A\B". The caller releases the returned string.
    FileNameString withSeparator = FileNameString::Join(listing.GetPath(), "\\");
    FileNameString path = FileNameString::Join(withSeparator, entry.name);
    withSeparator.Release();
    return path;
}

}  // namespace

SearchResultWindow::SearchResultWindow(const WindowDescription& description, SortedVector* foundList)
    : RecursiveFileWindow(description, description.x, description.y, kSearchResultStyle, kSearchResultIcon,
                          kSearchResultHelp),
      foundList_(foundList) {
    // The result lists one search: no drive bar.
    holder_.neverShow = true;
    holder_.showBar = false;
    SetOptionsSection(GetText(kTextSearchResultSection));
    // This has to come before the walk, which does not enter a directory without a record: a
    // result in "\A\B" needs a record for "\A" as well. The walk itself belongs in this
    // constructor's body, because virtual calls reach this class's Accept functions only from here
    // on.
    if (foundList_) CompleteFoundList(foundList_);
    WalkTree(description);
    Lock().Unlock();
}

SearchResultWindow::~SearchResultWindow() {
    FreeFoundDirectoryList(foundList_);
    foundList_ = nullptr;
}

// The found list names directories as the find read them: by their
// listings' paths.

bool SearchResultWindow::AcceptFile(const DirEntry& entry) {
    if (!foundList_) return true;
    // Without an owning listing there is no path to look up, so the entry is refused.
    if (!entry.owner) return false;
    const FoundDirectory* record = FindFoundDirectory(*foundList_, entry.owner->GetPath());
    return record && record->HoldsName(entry.name);
}

bool SearchResultWindow::AcceptSubdirectory(const DirEntry& entry) {
    if (!foundList_) return true;
    if (!entry.owner) return false;
    FileNameString path = SubdirectoryPath(*entry.owner, entry);
    const bool found = FindFoundDirectory(*foundList_, path) != nullptr;
    path.Release();
    return found;
}

bool SearchResultWindow::AcceptListing(const DirListingCache& listing) {
    if (!foundList_) return true;
    return FindFoundDirectory(*foundList_, listing.GetPath()) != nullptr;
}

void SearchResultWindow::OnPathRenamed(const RcString& oldPath, const RcString& newPath) {
    if (!foundList_) return;
    // The renamed records take over the case rule of newName, so both names get the rule of the
    // file system shown.
    const int32_t caseMode = GetFileSystem() ? GetFileSystem()->GetCaseMode() : kCaseUndecided;
    FileNameString oldName, newName;
    oldName.Init(oldPath, caseMode);
    newName.Init(newPath, caseMode);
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
    // The flag is global, so it is switched off and put back within the same hold of the config
    // lock.
    g_ConfigTrackChanges = 0;
    if (foundList_) {
        // A copy is kept, since the window still owns foundList_ and frees it in its destructor.
        // The section stores just the id under which the copy can be found.
        const uint32_t id =
            KeepSavedWindowList(kSearchResultWindow, CopyFoundDirectoryList(*foundList_), FreeFoundDirectoryList);
        WriteConfigString(section, GetText(kTextListKey), AutoString(FormatSavedWindowListId(id)));
    }
    WriteConfigString(section, GetText(kTextResultKey), description_.resultText);
    g_ConfigTrackChanges = tracking;
    UnlockConfig();
    return 1;
}
