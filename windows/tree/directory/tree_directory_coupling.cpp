// The pane follows the tree: the holder's listing is exchanged while the
// window lock is held, reads happen with it released and nodes are looked
// up again by path afterwards.
#include "foundation/config/config_store.h"
#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "fs/file_system.h"
#include "fs/listing/dir_entry.h"
#include "ui/lists/list_box.h"
#include "ui/window/window_list.h"
#include "windows/filewindow/file_window_factory.h"
#include "windows/tree/directory/tree_directory_rules.h"
#include "windows/tree/directory/tree_directory_window.h"
#include "windows/tree/list/tree_list_control.h"
#include "windows/tree/window/tree_window_services.h"

namespace {

constexpr int kTextReadingDirectory = 565;

bool SameNames(const RcString& a, const RcString& b) { return CompareNamesNoCase(a.CStr(), b.CStr(), false) == 0; }

bool EndsWithColon(const RcString& path) { return path.GetLength() > 0 && path.CStr()[path.GetLength() - 1] == ':'; }

// True for exactly two characters such as "C:"; "C:\" has three and fails.
bool IsBareDrivePath(const RcString& path) { return path.GetLength() == 2 && path.CStr()[1] == ':'; }

// The name of the component of the descendant that follows the ancestor.
RcString ComponentName(const RcString& ancestor, const RcString& descendant) {
    int32_t length = 0;
    // With C:\A as ancestor and C:\A\B\C as descendant the result is B. A negative start means no
    // such component, and the answer is an empty string.
    const int32_t start = ComponentAfter(ancestor.CStr(), descendant.CStr(), &length);
    return start < 0 ? descendant.Mid(0, 0) : descendant.Mid(start, length);
}

// Takes the list over: no caller touches it after this. An empty list is finished on the spot,
// which spares creating a task with nothing to drop.
void StartDrops(CountedList* drops) {
    if (drops->Count() == 0) {
        DropListingsTask(drops);
        return;
    }
    CreateTask(DropListingsTask, drops, kTaskOrdinary);
}

}  // namespace

// --- The pane's listing -------------------------------------------------------

TreeNode* TreeDirectoryWindow::PaneNode() const {
    // Finds the node by the path of the pane's listing, not by a stored pointer, so the answer
    // stays right after nodes come and go. It is null without a listing or when the path has no
    // node. The node found may be closed or hold another listing.
    if (!holder_.listing || !holder_.fileSystem) return nullptr;
    FileNameString inner = holder_.listing->GetPathFor(holder_.fileSystem);
    AutoString path(ConcatStr(holder_.fileSystem->RootPath(), inner));
    inner.Release();
    return tree_.FindNodeByPath(path);
}

// Takes over one file system reference from the caller and doesn't let go of an earlier listing,
// so PaneLetGo has to come first. The HasListener test keeps the one listener from being
// registered twice.
void TreeDirectoryWindow::PaneTake(FileSystem* fileSystem, DirListingCache* listing, bool registerListener) {
    holder_.fileSystem = fileSystem;
    holder_.listing = listing;
    listing->lock.Lock();
    if (registerListener && !listing->HasListener(&holder_.listener)) listing->AddListener(&holder_.listener);
    listing->lock.Unlock();
    NoteListingPath();
}

// Leaves the holder without listing and file system. A drop request is added only when no open
// node shares the listing, so the list may still be empty when it reaches StartDrops.
void TreeDirectoryWindow::PaneLetGo(CountedList* drops) {
    DirListingCache* listing = holder_.listing;
    FileSystem* fileSystem = holder_.fileSystem;
    if (!listing) {
        holder_.fileSystem = nullptr;
        if (fileSystem) fileSystem->ReleaseWhenIdle();
        return;
    }
    // The lookup reads the holder's fields and so must come before they are cleared.
    TreeNode* node = PaneNode();
    holder_.listing = nullptr;
    holder_.fileSystem = nullptr;
    if (node && node->listing == listing) {
        // The open node keeps the listing and the listener.
        fileSystem->ReleaseWhenIdle();
        return;
    }
    // Nobody else in this window uses the listing. The listener goes and the path is read under
    // the listing's lock; the request then carries the file system, so it isn't released here.
    listing->lock.Lock();
    if (listing->HasListener(&holder_.listener)) listing->RemoveListener(&holder_.listener);
    FileNameString path = listing->GetPathFor(fileSystem);
    listing->lock.Unlock();
    AddListingDropRequest(drops, fileSystem, path);
    path.Release();
}

void TreeDirectoryWindow::EmptyPane() {
    // The list loses its rows before the entries behind them are freed.
    if (entryList_) entryList_->SetItemCount(0);
    if (entries_) {
        entries_->FreeArray();
        delete entries_;
        entries_ = nullptr;
    }
    ClearStatus();
    listShown_ = false;
}

// Expects PaneTake to have put the new listing in the holder. The name is the entry to make
// current after the reload.
void TreeDirectoryWindow::ShowPaneListing(const RcString& name) {
    // The list starts at the top of the new directory, before its rows go.
    if (entryList_) {
        entryList_->SetItemCount(0);
        entryList_->ScrollTo(0, 1);
    }
    // The saved positions belong to the directory just left and would mean nothing in the new one.
    savedCurrent_ = savedTop_ = savedOffset_ = 0;
    viewClosed_ = false;
    listShown_ = true;
    // Reload takes the listing's entries in a vector of its own.
    Reload(name);
    ShowListingPath();
    RebuildMenus();
    MakeCurrentNode(PaneNode(), false);
    tree_.UpdateCaptionTexts();
}

// The node must be open, as both callers check. The pane needs a file system reference of its own
// beside the node's, but no second listener, since an open node's listing already has it.
void TreeDirectoryWindow::ShowNodeInPane(TreeNode* node, const RcString& name) {
    FileSystem* fileSystem = node->listingFileSystem;
    fileSystem->AddRef();
    PaneTake(fileSystem, node->listing, false);
    ShowPaneListing(name);
}

// Does nothing for a null node, a node without a row or a row already current. Without redraw the
// row is set without scrolling the tree.
void TreeDirectoryWindow::MakeCurrentNode(TreeNode* node, bool redraw) {
    if (!node || !tree_.list) return;
    const int32_t row = tree_.IndexOfNode(node);
    if (row < 0 || row == tree_.list->GetCurrent()) return;
    // The tree reports nothing back for a row the pane already follows.
    ++tree_.list->suppressCurrentReport;
    if (redraw)
        tree_.list->SetCurrent(row, false);
    else
        tree_.list->SetCurrentNoScroll(row);
    --tree_.list->suppressCurrentReport;
}

void TreeDirectoryWindow::Reload(const RcString& keepName) {
    ++paneReloads_;
    DirectoryWindow::Reload(keepName);
}

// --- Navigation ---------------------------------------------------------------

WindowDescription* TreeDirectoryWindow::NewPlacedDescription(const RcString& panePath) const {
    // Starts from own_, so type, filter and widths carry over, and then replaces the place and the
    // path. The pointers copied from own_ are cleared. secondPath, the new tree's root, is left
    // for each caller to set.
    auto* opened = new WindowDescription(own_);
    opened->x = GetLeft();
    opened->y = GetTop();
    opened->rootPart.Assign(AutoString(GetContainerPart(panePath)));
    opened->innerPath.Assign(AutoString(GetInnerPart(panePath)));
    opened->minimised = 0;
    opened->reportMissing = 1;
    opened->doneFlag = nullptr;
    opened->settingsSource = kSettingsAlreadyLoaded;
    opened->entries = nullptr;
    opened->currentName.Assign(SharedEmptyText());
    opened->paneFocus = entryList_ && GetFocusControl() == static_cast<const Control*>(entryList_) ? 1 : 0;
    return opened;
}

void TreeDirectoryWindow::ReplaceWindow(const RcString& treeRoot, const RcString& panePath, const RcString& name) {
    WindowDescription* opened = NewPlacedDescription(panePath);
    opened->currentName.Assign(name);
    opened->secondPath.Assign(treeRoot);
    // This window is the one being replaced, so callers must not count on it still existing after
    // the return.
    OpenFileWindowAndWait(opened, GetId());
}

// Shows a path with the least change that will do: another row, an open node's listing, a
// directory read for a closed node, or another window. The window may be gone on return.
void TreeDirectoryWindow::OpenPath(const RcString& path, int32_t mode, const RcString& currentName) {
    const bool newWindow = mode == kOpenInNewWindow;
    AutoString root(tree_.RootPath());
    AutoString name(RcString{});
    name->InitCopy(currentName);
    // A path ending in a colon qualifies only as a bare drive such as C: or when the part before
    // the colon is a container name. Anything else goes to another window.
    const bool namesContainer =
        !EndsWithColon(path) || IsBareDrivePath(path) || IsContainerName(AutoString(StripContainerColon(path)), false);
    const bool inTree = !tree_.closed && tree_.NodeCount() > 0 && LiesInTree(root.CStr(), path.CStr());
    if (!newWindow && inTree && namesContainer) {
        TreeNode* paneNode = PaneNode();
        TreeNode* target = tree_.FindNodeByPath(path);
        if (!paneNode || target == paneNode) {
            ShowNameInPane(name);
            return;
        }
        AutoString shown(GetFullPath());
        if (!target) {
            AutoString parent(GetDirPart(path));
            // A path without a node can be reached here only as a child of the directory shown.
            // With C:\A in the pane, C:\A\B can get its node by opening C:\A, but C:\A\B\C can't
            // and goes to a window with the same root.
            if (!SameNames(parent, shown)) {
                OpenInOtherWindow(path, mode, name, true);
                return;
            }
            if (!paneNode->IsOpen()) {
                // The pane's directory opens in the tree with the pane's
                // listing, so that its children are nodes.
                holder_.fileSystem->AddRef();
                const int32_t rows = tree_.OpenNode(paneNode, holder_.fileSystem, holder_.listing, true);
                tree_.list->OnExpanded(tree_.IndexOfNode(paneNode), rows, false);
            }
            target = tree_.FindNodeByPath(path);
            if (!target) return;
        }
        if (!target->IsOpen()) {
            ShowClosedNode(path, mode, name);
            return;
        }
        AutoString targetPath(target->GetPath());
        // Going up makes the directory just left the current row: from C:\A\B\C to C:\A the name
        // becomes B. A name given by the caller wins.
        if (name->IsEmpty() && LiesStrictlyBelow(targetPath.CStr(), shown.CStr()))
            name.Reset(ComponentName(targetPath, shown));
        // The old listing is let go before the new one is taken, as both use the same holder
        // fields. The drops start only once the pane shows its new directory.
        CountedList* drops = NewCountedList();
        if (entryList_) entryList_->SetItemCount(0);
        PaneLetGo(drops);
        ShowNodeInPane(target, name);
        StartDrops(drops);
        return;
    }
    OpenInOtherWindow(path, mode, name, inTree && namesContainer);
}

void TreeDirectoryWindow::ShowNameInPane(const RcString& name) {
    if (name.IsEmpty() || !holder_.fileSystem) return;
    // Entries are compared with the name in the file system's inner form. The first match becomes
    // current; without a match the row stays.
    FileNameString key = InnerPathFor(holder_.fileSystem, name);
    for (int32_t i = 0; i < GetEntryCount(); ++i) {
        if (CompareNamesNoCase(GetEntryAt(i)->name.CStr(), key.CStr(), false) != 0) continue;
        if (entryList_) entryList_->SetCurrent(i, false);
        break;
    }
    key.Release();
}

void TreeDirectoryWindow::ShowClosedNode(const RcString& path, int32_t mode, const RcString& name) {
    // The tree may already stand on the row just chosen. It goes back to the pane's node until the
    // read has succeeded.
    MakeCurrentNode(PaneNode(), false);
    AutoString read(RcString{});
    read->InitCopy(path);
    FileSystem* fileSystem = nullptr;
    bool gone = false;
    DirListingCache* listing = ReadListingUnlocked(&read.Get(), &fileSystem, kTextReadingDirectory, &gone);
    // No member may be touched on this way out.
    if (gone) return;
    bool again = false;
    if (!tree_.closed) {
        TreeNode* target = listing && PaneHasDirectory() ? tree_.FindNodeByPath(read) : nullptr;
        TreeNode* paneNode = target ? PaneNode() : nullptr;
        // The read failed, the pane lost its directory or it already shows the target. The rows
        // are only redrawn, and a listing that was read is dropped below.
        if (!target || !paneNode || target == paneNode) {
            if (tree_.list) tree_.list->DrawRows(0, tree_.list->GetVisibleRows());
        } else if (target->IsOpen()) {
            // The node was opened during the read and has its own listing. The one read here is
            // dropped, and OpenPath runs again to share the node's.
            again = true;
        } else {
            CountedList* drops = NewCountedList();
            if (entryList_) entryList_->SetItemCount(0);
            PaneLetGo(drops);
            PaneTake(fileSystem, listing, true);
            // The holder keeps the listing through its listener.
            listing->lock.Lock();
            // Gives back the hold from the read now that the listener is registered. Clearing the
            // pointer keeps the DropListing below from releasing it a second time.
            listing->ReleaseAndUnlock();
            listing = nullptr;
            ShowPaneListing(name);
            StartDrops(drops);
        }
    }
    if (listing) DropListing(fileSystem, listing);
    // A nonzero answer means the window was deleted, so nothing may follow.
    if (AfterNestedDialog(0)) return;
    if (again) OpenPath(path, mode, name);
}

void TreeDirectoryWindow::OpenInOtherWindow(const RcString& path, int32_t mode, const RcString& currentName,
                                            bool insideTree) {
    const bool newWindow = mode == kOpenInNewWindow;
    AutoString root(tree_.RootPath());
    AutoString name(RcString{});
    name->InitCopy(currentName);
    // When the new path lies above the root, the old branch is made current: from root C:\A\B to
    // C:\A the name is B.
    if (!newWindow && name->IsEmpty() && LiesStrictlyBelow(path.CStr(), root.CStr()))
        name.Reset(ComponentName(path, root));
    WindowDescription* opened = NewPlacedDescription(path);
    if (newWindow) PlaceOneCascadeStep(*this, opened);
    opened->currentName.Assign(name);
    // A path inside the tree keeps the present root. A path outside it, or a separate new window,
    // becomes the root itself.
    opened->secondPath.Assign(insideTree && !newWindow ? root.Get() : path);
    if (newWindow) {
        CreateTask(OpenFileWindowTask, opened, kTaskOrdinary);
        return;
    }
    OpenFileWindowAndWait(opened, GetId());
}

// The path already shown is left to the holder. Another drive replaces the window with a tree
// rooted at that drive, and a path on the same drive goes through OpenPath.
void TreeDirectoryWindow::GoToPath(const RcString& path) {
    AutoString shown(GetFullPath());
    if (SameNames(shown, path)) {
        holder_.GoToPath(path);
        return;
    }
    if (!SameDrive(path.CStr(), shown.CStr())) {
        AutoString drive(GetContainerPart(path));
        ReplaceWindow(drive, path, SharedEmptyText());
        return;
    }
    OpenPath(path, kOpenHere, SharedEmptyText());
}

void TreeDirectoryWindow::GoToParentOfPane() {
    AutoString shown(GetFullPath());
    // The colon is stripped first so that the parent of a container is the directory its file lies
    // in. An empty parent means there is nothing above, and the pane stays.
    AutoString parent(GetDirPart(AutoString(StripContainerColon(shown))));
    if (!parent->IsEmpty()) OpenPath(parent, kOpenHere, SharedEmptyText());
}

// --- Paths that go, closing and dialogs -------------------------------------------

void TreeDirectoryWindow::OnPathGone(const RcString& path) {
    if (tree_.closed || tree_.NodeCount() == 0) return;
    const auto beginsWith = [&](const RcString& root) {
        return root.GetLength() >= path.GetLength() &&
               CompareNamesNoCase(AutoString(root.Mid(0, path.GetLength())).CStr(), path.CStr(), false) == 0;
    };
    TreeNode* root = tree_.NodeAt(0);
    // With the root's file system gone no node is left to show, so the whole view closes.
    if (root->listingFileSystem && beginsWith(root->listingFileSystem->RootPath())) {
        CloseView();
        return;
    }
    const WindowSerialId id = GetId();
    if (holder_.listing && holder_.fileSystem && beginsWith(holder_.fileSystem->RootPath())) {
        AutoString parent(GetDirPart(AutoString(StripContainerColon(path))));
        if (!parent->IsEmpty()) OpenPath(parent, kOpenHere, SharedEmptyText());
        // OpenPath may have replaced this window or closed the tree, so both are checked before
        // the tree is used again.
        if (FindWindowBySerial(id) != this || tree_.closed) return;
    }
    TreeNode* node = tree_.FindNodeByPath(path);
    if (!node || node->IsRoot() || !node->IsOpen()) return;
    const int32_t row = tree_.IndexOfNode(node);
    CountedList* drops = NewCountedList();
    const int32_t removed = tree_.CloseNode(node, drops);
    StartDrops(drops);
    if (tree_.list) tree_.list->OnCollapsed(row, removed, 0, false);
}

// Without a modal child the window is deleted and the answer is 0. With one it must outlive the
// dialog, so it is only emptied and answers 1; AfterNestedDialog deletes it later.
int TreeDirectoryWindow::CloseView() {
    if (!GetModalChild()) {
        Delete(1);
        SetTaskError(kErrCancelled);
        return 0;
    }
    if (tree_.closed) return 1;
    tree_.StopBackgroundTask();
    EmptyPane();
    viewClosed_ = true;
    CountedList* drops = NewCountedList();
    TreeNode* paneNode = PaneNode();
    if (paneNode && paneNode->listing == holder_.listing) {
        // The node's drop request covers the shared listing.
        holder_.listing = nullptr;
    }
    // If the listing was cleared just above, this only releases the pane's file system reference;
    // otherwise it also queues the listing's drop.
    PaneLetGo(drops);
    StartDrops(drops);
    // Every node's listing, listener and file system (their own drop).
    tree_.ReleaseAll();
    return 1;
}

// Returns 1 when the window was deleted, after which callers must leave without touching it. A
// nonzero configLocked means the caller holds the config lock, which is released before the
// deletion.
int TreeDirectoryWindow::AfterNestedDialog(intptr_t configLocked) {
    if (tree_.closed) {
        if (configLocked) UnlockConfig();
        Delete(1);
        SetTaskError(kErrCancelled);
        return 1;
    }
    if (PaneHasDirectory() || tree_.NodeCount() == 0) return 0;
    // The pane's directory went while a dialog ran: the nearest open
    // ancestor in the tree.
    AutoString path(GetFullPath());
    TreeNode* node = nullptr;
    // Climbs one directory at a time and skips ancestors that are closed or have no node. If the
    // path runs out, the tree's first node is tried instead.
    while (!path->IsEmpty()) {
        node = tree_.FindNodeByPath(path);
        if (node && node->IsOpen()) break;
        node = nullptr;
        path.Reset(GetDirPart(AutoString(StripContainerColon(path))));
    }
    if (!node) node = tree_.NodeAt(0);
    if (!node->IsOpen()) return 0;
    CountedList* drops = NewCountedList();
    PaneLetGo(drops);
    StartDrops(drops);
    ShowNodeInPane(node, SharedEmptyText());
    return 0;
}
