// One listener serves both halves: events of the pane's listing reach the
// pane (and the tree while the pane's node is open), events of the other
// open nodes' listings reach the tree.
#include "foundation/containers/counted_list.h"
#include "fs/file_system.h"
#include "fs/listing/dir_listing_cache.h"
#include "ui/lists/list_box.h"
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
    DirListingCache* listing = event->listing;
    const bool fromHolder = holder_.listing && listing == holder_.listing;
    if (listing) {
        listing->lock.Lock();
        if (listing->HasListener(&holder_.listener)) listing->RemoveListener(&holder_.listener);
        listing->lock.Unlock();
    }
    TreeNode* node = nullptr;
    for (int32_t i = 0; i < tree_.NodeCount() && !node; ++i)
        if (tree_.NodeAt(i)->listing == listing) node = tree_.NodeAt(i);
    if (!node && fromHolder) node = PaneNode();
    if (node && node->IsRoot()) {
        if (fromHolder) {
            holder_.listing = nullptr;
            EmptyPane();
        }
        DropStatusHolds();
        if (!GetModalChild()) {
            tree_.StopBackgroundTask();
            Delete(1);
            return;
        }
        CloseView();
        Lock().Unlock();
        return;
    }
    // The node closes in place (while the holder still names the shared
    // listing, so that the node gives back only its file system).
    if (node && node->IsOpen()) {
        const int32_t row = tree_.IndexOfNode(node);
        CountedList* drops = NewCountedList();
        const int32_t removed = tree_.CloseNode(node, drops);
        DropListingsTask(drops);
        if (tree_.list) tree_.list->OnCollapsed(row, removed, 0, false);
    }
    if (fromHolder) {
        DropStatusHolds();
        FileSystem* fileSystem = holder_.fileSystem;
        holder_.listing = nullptr;
        holder_.fileSystem = nullptr;
        if (fileSystem) fileSystem->ReleaseWhenIdle();
        EmptyPane();
    }
    if (AfterNestedDialog(0)) return;
    tree_.HandleListingEvent(event);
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
