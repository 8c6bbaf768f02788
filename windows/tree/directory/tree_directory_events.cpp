// One listener serves both halves: events of the pane's listing reach the
// pane (and the tree while the pane's node is open), events of the other
// open nodes' listings reach the tree.
#include "fs/file_system.h"
#include "fs/listing/dir_listing_cache.h"
#include "ui/lists/list_box.h"
#include "ui/window/window_list.h"
#include "windows/tree/directory/tree_directory_rules.h"
#include "windows/tree/directory/tree_directory_window.h"
#include "windows/tree/list/tree_list_control.h"

int TreeDirectoryWindow::OnListingEvent(uintptr_t context, ListingEvent* event) {
    return reinterpret_cast<TreeDirectoryWindow*>(context)->HandleListingEvent(event);
}

int TreeDirectoryWindow::HandleListingEvent(ListingEvent* event) {
    const bool fromHolder = holder_.listing && event->listing == holder_.listing;
    const TreeNode* current = tree_.CurrentNode();
    const uint32_t route = RouteListingEvent(event->code, fromHolder, current && current->IsOpen());
    const uintptr_t pane = reinterpret_cast<uintptr_t>(static_cast<DirectoryWindow*>(this));
    int answer = 0;
    if (route & kRouteTree) answer = tree_.HandleListingEvent(event);
    if (route & kRoutePane) answer = DirectoryWindow::OnListingEvent(pane, event);
    if (route & kRouteWindowLock) {
        // The tree takes the window lock for the update; the pane's status
        // lines are drawn once at its end.
        answer = tree_.HandleListingEvent(event);
        if (fromHolder && event->code == kEventUpdateBegun) HoldStatus();
        if (fromHolder && event->code == kEventUpdateEnded) ReleaseStatus();
    }
    if (route & kRouteDirectoryGone) OnListingGone(event);
    if (route & kRouteSerial) answer = GetId();
    if (route & kRouteRenamed) OnListingRenamed(event);
    return answer;
}

void TreeDirectoryWindow::OnListingGone(ListingEvent* event) {
    // The listing is locked by its update, whose end will not come.
    DirListingCache* listing = event->listing;
    if (holder_.listing && listing == holder_.listing) {
        if (listing->HasListener(&holder_.listener)) listing->RemoveListener(&holder_.listener);
        FileSystem* fileSystem = holder_.fileSystem;
        holder_.listing = nullptr;
        holder_.fileSystem = nullptr;
        if (fileSystem) fileSystem->ReleaseWhenIdle();
        DropStatusHolds();
        EmptyPane();
    }
    const TreeNode* root = tree_.NodeCount() > 0 ? tree_.NodeAt(0) : nullptr;
    if (!root || root->listing == listing) {
        // The tree's own root: the window goes, or empties while a dialog
        // is open; the tree gives the update's lock back.
        tree_.HandleListingEvent(event);
        return;
    }
    // The node closes in place and its row goes, which gives the update's
    // lock back; the pane then moves to the nearest open ancestor.
    const WindowSerialId id = GetId();
    Lock().LockRecursive();
    tree_.HandleListingEvent(event);
    if (AfterNestedDialog(0) || FindWindowBySerial(id) != this) return;
    Lock().Unlock();
}

void TreeDirectoryWindow::OnListingRenamed(ListingEvent* event) {
    tree_.HandleListingEvent(event);
    if (!PaneHasDirectory()) return;
    AutoString before(GetFullPath());
    NoteListingPath();
    ShowListingPath();
    AutoString after(GetFullPath());
    if (!before->Equals(after)) RebuildMenus();
}
