// The tree's model: loading, opening and closing nodes, and following the
// listing events of the directories it shows.
#include <windows.h>

#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/listing/file_set.h"
#include "fs/listing/walk_identity.h"
#include "ui/boxes/error_box.h"
#include "ui/boxes/info_window.h"
#include "ui/window/window_base.h"
#include "windows/holder/directory_holder.h"
#include "windows/tree/list/tree_list_control.h"
#include "windows/tree/model/tree_part.h"

namespace {

constexpr int kTextPathNotOpened = 533;
constexpr int kTextReadingTree = 575;
constexpr int kTextOk = 1;
constexpr int32_t kTreePathIconId = 9038;

// The levels a marked node's expansion may still open, itself included;
// a node marked by itself starts a walk of its own.
int32_t ExpansionDepthOf(const TreeNode& node) {
    return node.expandDepth > 0 ? node.expandDepth : WalkDepthLimit() + 1;
}

// Hands a drop list to its task, or frees it at once when it is empty.
void StartDropListings(CountedList* drops) {
    if (drops->Count() == 0) {
        DropListingsTask(drops);
        return;
    }
    CreateTask(DropListingsTask, drops, kTaskOrdinary);
}

// The listing's full path, as its own file system names it.
RcString ListingFullPath(const DirListingCache* listing) {
    FileSystem* fileSystem = listing->fileSystem;
    FileNameString inner = listing->GetPathFor(fileSystem);
    RcString path = fileSystem ? ConcatStr(fileSystem->RootPath(), inner) : ConcatStr(SharedEmptyText(), inner);
    inner.Release();
    return path;
}

}  // namespace

// Only the texts and the empty, ordered vector are set up here; the rows come with LoadTree.
TreePart::TreePart(TreeHost* treeHost, const WindowDescription& treeDescription)
    : host(treeHost), description(treeDescription) {
    freeSpaceText.InitCopy(SharedEmptyText());
    rootSuffix.InitCopy(SharedEmptyText());
    nodes.Init(0, CompareTreeNodesByPath, 0);
}

TreePart::~TreePart() {
    StopBackgroundTask();
    // The list goes with the window: nothing more is drawn.
    list = nullptr;
    // With the list pointer already null, ReleaseAll gives the references back without telling the
    // control.
    if (!closed) ReleaseAll();
    nodes.FreeArray();
    freeSpaceText.Release();
    rootSuffix.Release();
}

ListingListener* TreePart::Listener() { return &host->HostHolder().listener; }

bool TreePart::IsTreeEntry(const DirEntry* entry) const {
    // Null counts as no tree entry, so the event handler can ask about an old or new entry that an
    // event lacks.
    if (!entry || entry->IsPlaceholder()) return false;
    if (entry->IsDirectory()) return true;
    return showContainers && IsContainerNameEntry(entry->name);
}

// --- Telling the list ------------------------------------------------------

void TreePart::ListInserted(int32_t row, int32_t descendants) {
    if (list) list->OnItemInserted(row, descendants, false);
}

void TreePart::ListRemoved(int32_t row, int32_t descendants, int32_t widest, int32_t level) {
    if (list) list->OnItemRemoved(row, descendants, widest, level, false);
}

void TreePart::ListExpanded(int32_t row, int32_t rows) {
    if (list) list->OnExpanded(row, rows, false);
}

void TreePart::ListChanged(int32_t row, int32_t oldWidth) {
    if (list) list->ItemChanged(row, oldWidth, false);
}

int32_t TreePart::RowWidth(int32_t row) { return list ? list->ItemWidth(row) : 0; }

// Both ends are included. The rows must still be in the vector, so callers measure before they
// remove anything; without a list the answer is 0.
int32_t TreePart::WidestOfRows(int32_t first, int32_t last) {
    int32_t widest = 0;
    if (!list) return 0;
    for (int32_t row = first; row <= last; ++row) {
        const int32_t width = list->ItemWidth(row);
        if (width > widest) widest = width;
    }
    return widest;
}

void TreePart::RebuildHostMenus() {
    PathNavigator* navigator = host->HostHolder().navigator;
    if (navigator) navigator->RebuildMenus();
}

// --- Looking nodes up ------------------------------------------------------

int32_t TreePart::IndexOfNode(const TreeNode* node) const {
    if (!node) return -1;
    const int32_t index = nodes.IndexOf(node);
    if (index >= 0) return index;
    // A vector that a rename left unsorted for a moment: by address.
    for (int32_t i = 0; i < nodes.Count(); ++i)
        if (nodes.GetAt(i) == node) return i;
    return -1;
}

TreeNode* TreePart::FindNodeByPath(const RcString& path) const {
    return static_cast<TreeNode*>(nodes.Search(CompareTreeNodePathKey, &path));
}

TreeNode* TreePart::FindNodeOfEntry(const DirEntry* entry) const {
    if (!entry) return nullptr;
    auto* node = static_cast<TreeNode*>(nodes.Search(CompareTreeNodeEntryKey, entry));
    // The search stops at a node that compares equal, which need not hold this very entry, so the
    // pointer decides.
    if (node && node->entry == entry) return node;
    // Equal names in one listing differ only in case: walk the run.
    for (int32_t i = 0; i < nodes.Count(); ++i)
        if (NodeAt(i)->entry == entry) return NodeAt(i);
    return nullptr;
}

TreeNode* TreePart::FindNodeOfListing(const DirListingCache* listing) const {
    if (!listing) return nullptr;
    AutoString path(ListingFullPath(listing));
    TreeNode* node = FindNodeByPath(path);
    if (node && node->listing == listing) return node;
    // A node below the root is ordered by its entry's path, which can differ from the path of its
    // own listing. The pointers settle it when the search misses.
    for (int32_t i = 0; i < nodes.Count(); ++i)
        if (NodeAt(i)->listing == listing) return NodeAt(i);
    return nullptr;
}

TreeNode* TreePart::CurrentNode() const {
    if (!list) return nullptr;
    return NodeAt(list->GetCurrent());
}

RcString TreePart::RootPath() const { return ConcatStr(description.rootPart, description.innerPath); }

bool TreePart::StartsBelowRoot() const { return !description.innerPath.IsEmpty(); }

// --- Loading ---------------------------------------------------------------

bool TreePart::LoadTree(WindowDescription& treeDescription) {
    WindowBase& window = host->HostWindow();
    FileSystem* fileSystem = nullptr;
    if (CheckDriveReady(treeDescription.rootPart)) fileSystem = OpenFileSystem(treeDescription.rootPart, kCreateNever);
    if (!fileSystem) {
        SetTaskError(0);
        treeDescription.ReportOutcome(kWindowOpenFailed);
        if (treeDescription.reportMissing) ShowErrorBox1(kTextPathNotOpened, kTextOk);
        SetTaskError(kErrWindowNotBuilt);
        return false;
    }
    // Both descriptions take the root as the file system spells it, because node paths are built
    // from that same text.
    treeDescription.rootPart.Assign(fileSystem->RootPath());
    description.rootPart.Assign(fileSystem->RootPath());
    RebuildHostMenus();
    if (startsBackgroundTask) StartBackgroundTask();
    auto* notice = new InfoWindow(GetText(kTextReadingTree), &window, false);
    treeDescription.ReportOutcome(1);

    fileSystem->Lock();
    const bool report = treeDescription.reportMissing != 0;
    const int32_t reportMode = fileSystem->GetErrorReportMode();
    if (!report) fileSystem->SetErrorReportMode(kReportNothing);
    FileNameString path;
    path.Init(description.innerPath, fileSystem->GetCaseMode());
    DirListingCache* listing = fileSystem->GetListing(path, 0);
    bool moved = false;
    // Climbs until a directory can be listed: for a\b\c with c and b gone, it tries a\b, then a,
    // and stops there. The empty path is the last one tried; if that fails too, listing stays
    // null. The closed flag is tested because the tree may be released during the reads.
    while (!listing && !closed && !path.IsEmpty()) {
        // The failed try's error is cleared so that it does not outlast a later success.
        SetTaskError(0);
        FileNameString parent = GetDirPartOfFileName(path);
        path.Release();
        path = parent;
        listing = fileSystem->GetListing(path, 0);
        moved = true;
    }
    path.Release();
    if (listing && moved) {
        // The path is taken from the listing, not from the climb, so both descriptions hold the
        // form the file system uses.
        FileNameString seen = listing->GetPathFor(fileSystem);
        description.innerPath.Assign(seen);
        treeDescription.innerPath.Assign(seen);
        seen.Release();
        if (host->HostWindowType() == kTreeOnlyType) host->RetitleTree();
        RebuildHostMenus();
    }
    if (!report) fileSystem->SetErrorReportMode(reportMode);
    fileSystem->Unlock();
    notice->Delete(1);

    if (closed || !listing) {
        // No node has taken the references yet, so they are given back here. A tree closed
        // meanwhile shows no error box.
        if (listing) {
            fileSystem->Lock();
            fileSystem->ReleaseListing(listing);
            fileSystem->Unlock();
        }
        fileSystem->ReleaseWhenIdle();
        SetTaskError(0);
        if (!closed && report) ShowErrorBox1(kTextPathNotOpened, kTextOk);
        SetTaskError(kErrWindowNotBuilt);
        return false;
    }
    DirectoryHolder& holder = host->HostHolder();
    // Lent to the holder without a reference of its own while the root is set up; it goes back to
    // null once the children are in.
    holder.fileSystem = fileSystem;
    if (host->HostWindowType() == kTreeOnlyType)
        window.SetIconId(StartsBelowRoot() ? kTreePathIconId : GetRootIconId(description.rootPart, 1));
    // The callback has to be in place before AddListener below. In a tree with directory the
    // record is left alone, since that window receives the events first.
    if (host->HostWindowType() != kTreeWithDirectoryType) {
        holder.listener.callback = OnListingEvent;
        holder.listener.context = reinterpret_cast<uintptr_t>(this);
    }
    auto* root = new TreeNode(nullptr, nullptr, nullptr, fileSystem, listing);
    // The root is already open, so its mark does not enter pendingCount, which counts marked nodes
    // that are still closed. The mark matters because AddChildren passes it on to the directories.
    if (StartsBelowRoot()) root->expandPending = 1;
    nodes.Insert(root);
    // Taking the entries and joining as listener happen under one hold of the lock, so that no
    // change made under it falls between the two and is missed.
    listing->lock.Lock();
    SortedVector* entries = listing->GetEntries();
    listing->AddListener(Listener());
    listing->ReleaseAndUnlock();
    AddChildren(root, fileSystem, entries);
    holder.fileSystem = nullptr;
    if (list) list->SetItemCount(NodeCount());
    host->RefreshTreeCaption();
    SetTaskError(0);
    return true;
}

// --- Children, opening and closing ----------------------------------------

int32_t TreePart::InsertChild(TreeNode* node, FileSystem* fileSystem, DirEntry* entry) {
    auto* child = new TreeNode(node, fileSystem, entry, nullptr, nullptr);
    // undeterminedCount follows the nodes whose entry has an unknown subdirectory state; each way
    // a node leaves or changes its state has to adjust it.
    if (entry->subdirState == kSubdirsUnknown) ++undeterminedCount;
    // A directory inherits the mark with one level less to go; container
    // files are never expanded without being asked.
    if (!child->IsContainer() && node->expandPending) {
        // If WalkDepthLimit() were 3, a node marked by itself would have 4 levels, its children 3,
        // then 2, then 1. The children of that last one get 0 and stay unmarked, so the walk opens
        // three levels below its start.
        const int32_t depth = ExpansionDepthOf(*node) - 1;
        if (depth > 0) {
            child->expandPending = 1;
            child->expandDepth = depth;
            ++pendingCount;
        }
    }
    // The TreeNode constructor takes no reference, so the child's is added here; it is given back
    // when the node is removed.
    fileSystem->AddRef();
    node->children.Insert(entry);
    return nodes.Insert(child);
}

// The list control is not told about the new rows. The caller does that, either with the returned
// number or, as LoadTree does, by setting the whole count.
int32_t TreePart::AddChildren(TreeNode* node, FileSystem* fileSystem, SortedVector* entries) {
    int32_t added = 0;
    if (!entries) return 0;
    for (int32_t i = entries->LastIndex(); i >= 0; --i) {
        auto* entry = static_cast<DirEntry*>(entries->GetAt(i));
        if (!IsTreeEntry(entry)) continue;
        InsertChild(node, fileSystem, entry);
        ++added;
    }
    // Only the array and the vector object go; the entries still belong to the listing and the new
    // nodes point at them.
    entries->FreeArray();
    delete entries;
    return added;
}

int32_t TreePart::OpenNode(TreeNode* node, FileSystem* listingFileSystem, DirListingCache* listing, bool keepLock) {
    // The node must be closed on entry. It leaves the pending count now, but expandPending stays
    // set so that AddChildren can hand the mark down.
    if (node->expandPending) --pendingCount;
    node->listing = listing;
    node->listingFileSystem = listingFileSystem;
    listing->lock.Lock();
    SortedVector* entries = listing->GetEntries();
    // The holder's own listing already carries this listener record, so it is not registered a
    // second time.
    if (listing != host->HostHolder().listing) listing->AddListener(Listener());
    if (keepLock)
        listing->lock.Unlock();
    else
        listing->ReleaseAndUnlock();
    return AddChildren(node, listingFileSystem, entries);
}

void TreePart::LetGoOfListing(TreeNode* node, CountedList* dropList) {
    // The directory holder keeps its own listing and registration.
    if (node->listing == host->HostHolder().listing) {
        // Only the node's file system reference goes back; no drop request is made for a listing
        // the holder still uses.
        node->listingFileSystem->ReleaseWhenIdle();
        return;
    }
    DirListingCache* listing = node->listing;
    listing->lock.Lock();
    // The path is read under the listing's lock. The request takes over the node's file system
    // reference, so there is no ReleaseWhenIdle on this way. The node's fields stay set; callers
    // clear them or delete the node.
    FileNameString path = listing->GetPathFor(node->listingFileSystem);
    AddListingDropRequest(dropList, node->listingFileSystem, path);
    path.Release();
    listing->RemoveListener(Listener());
    listing->lock.Unlock();
}

int32_t TreePart::CloseNode(TreeNode* node, CountedList* dropList) {
    const int32_t index = IndexOfNode(node);
    if (index < 0) return 0;
    // A subtree is the run of deeper rows right after its node. With levels 1, 2, 3, 2, 1 in rows
    // 4 to 8, closing row 4 finds last = 7, removes rows 5 to 7 and returns 3.
    int32_t last = index;
    while (last + 1 < nodes.Count() && NodeAt(last + 1)->level > node->level) ++last;
    // From the end upwards, so that the rows still to be visited keep their indexes and
    // descendants go before their parents.
    for (int32_t row = last; row >= index; --row) {
        TreeNode* closing = NodeAt(row);
        if (!closing->IsOpen()) {
            // A marked closed node leaves the count here, except the node being closed, which is
            // handled after the loop and would otherwise be counted off twice.
            if (closing->expandPending && row != index) --pendingCount;
        } else {
            LetGoOfListing(closing, dropList);
        }
        // The node itself keeps its row, its entry's file system and its place in
        // undeterminedCount; only what lies below it is removed.
        if (row == index) break;
        if (closing->fileSystem) closing->fileSystem->ReleaseWhenIdle();
        if (closing->entry && closing->entry->subdirState == kSubdirsUnknown) --undeterminedCount;
        RemoveTreeNodeAt(&nodes, row);
    }
    // A closed node that was still marked counts as pending no more.
    if (!node->IsOpen() && node->expandPending) --pendingCount;
    // Cleared only after the test above. An open node left the pending count in OpenNode, and with
    // its listing already null it would look closed and be counted off again.
    node->listing = nullptr;
    node->listingFileSystem = nullptr;
    node->expandPending = 0;
    node->expandDepth = 0;
    // The removed nodes were not taken out of their parents' children one by one: those parents
    // went too, and this node's list is emptied here as a whole.
    node->children.FreeArray();
    markScanFrom_ = 0;
    return last - index;
}

// --- Listing events ----------------------------------------------------------

void TreePart::InsertEntryNode(DirEntry* entry) {
    // An entry that already has a node is ignored, so a repeated event adds no second row.
    if (!entry || FindNodeOfEntry(entry)) return;
    // The parent is the node that has the entry's listing open. If there is none, the tree does
    // not show that directory and nothing is added.
    TreeNode* parent = FindNodeOfListing(entry->owner);
    if (!parent) return;
    const int32_t row = InsertChild(parent, parent->listingFileSystem, entry);
    // The new row can lie before the place where the search for marked nodes would resume, so that
    // search starts at the top again.
    markScanFrom_ = 0;
    ListInserted(row, 0);
}

// Expects a node without rows below it; callers run CloseNode first if it was open. Neither the
// subtree nor the list control is handled here.
void TreePart::RemoveNodeRow(int32_t row) {
    TreeNode* node = NodeAt(row);
    if (node->expandPending && !node->IsOpen()) --pendingCount;
    if (node->entry && node->entry->subdirState == kSubdirsUnknown) --undeterminedCount;
    if (node->fileSystem) node->fileSystem->ReleaseWhenIdle();
    // The entry has to leave the parent's children while the node still exists to name both.
    if (node->parent && node->entry) node->parent->children.Remove(node->entry);
    RemoveTreeNodeAt(&nodes, row);
    markScanFrom_ = 0;
}

void TreePart::RemoveEntryNode(DirEntry* entry) {
    TreeNode* node = FindNodeOfEntry(entry);
    if (!node || node->IsRoot()) return;
    int32_t row = IndexOfNode(node);
    const int32_t level = node->level;
    int32_t last = row;
    while (last + 1 < nodes.Count() && NodeAt(last + 1)->level > level) ++last;
    // Measured now, because the list needs the widest removed row and the rows cannot be asked
    // once they are gone.
    const int32_t widest = WidestOfRows(row, last);
    if (node->IsOpen()) {
        CountedList* drops = NewCountedList();
        // CloseNode removes only rows after this one, so row still points at the node for
        // RemoveNodeRow.
        CloseNode(node, drops);
        StartDropListings(drops);
    }
    RemoveNodeRow(row);
    ListRemoved(row, last - row, widest, level);
}

void TreePart::ReplaceEntryNode(DirEntry* oldEntry, DirEntry* newEntry) {
    TreeNode* node = FindNodeOfEntry(oldEntry);
    if (!node) {
        InsertEntryNode(newEntry);
        return;
    }
    // Row, width and old state are taken before the entry is exchanged, since the lookups depend
    // on the old entry.
    const int32_t row = IndexOfNode(node);
    const int32_t oldWidth = RowWidth(row);
    const int32_t oldState = oldEntry->subdirState;
    const bool wasFile = !oldEntry->IsDirectory();
    node->entry = newEntry;
    if (node->parent) {
        node->parent->children.Remove(oldEntry);
        node->parent->children.Insert(newEntry);
    }
    // Both sides are counted: unknown to unknown leaves the number as it was, unknown to known
    // lowers it by one.
    if (oldState == kSubdirsUnknown) --undeterminedCount;
    if (newEntry->subdirState == kSubdirsUnknown) ++undeterminedCount;
    const bool renamed = !FileNameString::Equals(oldEntry->name, newEntry->name);
    // For an open node the paths of all its descendants change with the name, so moving a single
    // row would not restore the order.
    if (renamed && node->IsOpen()) {
        // Its subtree moves with it.
        OnDirectoryRenamed();
    } else if (wasFile || renamed) {
        // The order may have changed: out and in again.
        nodes.RemoveAt(row);
        // RemoveAt took the node out without deleting it, so the same node goes back in at its new
        // position and the list can be told of a move.
        const int32_t now = nodes.Insert(node);
        markScanFrom_ = 0;
        if (list) list->ItemMoved(row, now, oldWidth, false);
    } else if (oldState != newEntry->subdirState) {
        // Here the name and the place are unchanged and only the subdirectory state differs, so
        // redrawing the row is enough.
        ListChanged(row, oldWidth);
    }
}

void TreePart::OnSubdirStateChanged(DirEntry* entry, bool hadNoOldEntry) {
    TreeNode* node = FindNodeOfEntry(entry);
    if (!node) return;
    // A missing old entry stands for a state that was undetermined until now. Going from unknown
    // to none therefore lowers the count by one and returns before any redraw.
    if (hadNoOldEntry) --undeterminedCount;
    if (entry->subdirState == kSubdirsUnknown) ++undeterminedCount;
    // An undetermined row and an empty one look the same.
    if (hadNoOldEntry && entry->subdirState == kSubdirsNone) return;
    const int32_t row = IndexOfNode(node);
    ListChanged(row, RowWidth(row));
}

// Expects the window lock to be held on entry and gives it back on each way out except the one
// through window.Delete.
void TreePart::OnDirectoryGone(DirListingCache* listing) {
    if (listing->HasListener(Listener())) listing->RemoveListener(Listener());
    TreeNode* node = FindNodeOfListing(listing);
    WindowBase& window = host->HostWindow();
    if (!node) {
        window.Lock().Unlock();
        return;
    }
    if (node->listingFileSystem) node->listingFileSystem->ReleaseWhenIdle();
    // With the listing cleared, CloseNode below treats the node as closed and makes no drop
    // request for a directory that is already gone. The file system's reference was given back
    // just above.
    node->listing = nullptr;
    node->listingFileSystem = nullptr;
    // Closed in place: its mark no longer counts, it goes with its row.
    node->expandPending = 0;
    if (node->IsRoot()) {
        // The window can be deleted at once only if no modal child is open on it; otherwise
        // CloseView takes care of the closing.
        if (!window.GetModalChild()) {
            StopBackgroundTask();
            window.Delete(1);
            return;
        }
        host->CloseView();
        window.Lock().Unlock();
        return;
    }
    const int32_t row = IndexOfNode(node);
    const int32_t level = node->level;
    int32_t last = row;
    while (last + 1 < nodes.Count() && NodeAt(last + 1)->level > level) ++last;
    const int32_t widest = WidestOfRows(row, last);
    CountedList* drops = NewCountedList();
    CloseNode(node, drops);
    StartDropListings(drops);
    RemoveNodeRow(row);
    ListRemoved(row, last - row, widest, level);
    window.Lock().Unlock();
}

void TreePart::OnDirectoryRenamed() {
    // Kept as a pointer, because sorting changes the row numbers; its new row is looked up again
    // below.
    TreeNode* current = CurrentNode();
    nodes.Sort();
    markScanFrom_ = 0;
    TreeNode* root = NodeAt(0);
    // The rename may have hit the root's directory or one above it, so the description's inner
    // path is read again from the listing.
    if (root && root->listing) {
        FileNameString inner = root->listing->GetPathFor(root->listingFileSystem);
        description.innerPath.Assign(inner);
        inner.Release();
    }
    if (list) {
        list->SetItemCount(NodeCount());
        if (current) list->SetCurrentNoScroll(IndexOfNode(current));
    }
    if (host->HostWindowType() == kTreeOnlyType) host->RetitleTree();
}

// The result is 0 except for two questions: kEventMayUpdate answers 1 while someone else holds the
// window lock, and kEventReleaseRequest answers the window's id.
int TreePart::HandleListingEvent(ListingEvent* event) {
    switch (event->code) {
    case kEventRemoved:
        if (IsTreeEntry(event->oldEntry)) RemoveEntryNode(event->oldEntry);
        break;
    case kEventAdded:
        if (IsTreeEntry(event->newEntry)) InsertEntryNode(event->newEntry);
        break;
    case kEventChanged: {
        const bool oldIn = IsTreeEntry(event->oldEntry);
        const bool newIn = IsTreeEntry(event->newEntry);
        // A change can carry an entry across the tree's filter: a file renamed to a container name
        // had no row before and is inserted, and the reverse removes its row.
        if (oldIn && newIn)
            ReplaceEntryNode(event->oldEntry, event->newEntry);
        else if (oldIn)
            RemoveEntryNode(event->oldEntry);
        else if (newIn)
            InsertEntryNode(event->newEntry);
        break;
    }
    case kEventRedraw:
        if (list) list->DrawRows(0, list->GetVisibleRows());
        break;
    // The lock taken here is held until the matching kEventUpdateEnded, so the two events have to
    // come in pairs.
    case kEventUpdateBegun: host->HostWindow().Lock().LockRecursive(); break;
    case kEventUpdateEnded: host->HostWindow().Lock().Unlock(); break;
    case kEventMayUpdate: return host->HostWindow().Lock().IsHeldByOther() ? 1 : 0;
    case kEventDirectoryGone: OnDirectoryGone(event->listing); break;
    case kEventReleaseRequest: return host->HostWindow().GetId();
    case kEventRenamed: OnDirectoryRenamed(); break;
    case kEventSubdirStateChanged: OnSubdirStateChanged(event->newEntry, event->oldEntry == nullptr); break;
    default: break;
    }
    return 0;
}

int TreePart::OnListingEvent(uintptr_t context, ListingEvent* event) {
    return reinterpret_cast<TreePart*>(context)->HandleListingEvent(event);
}

void TreePart::ReleaseAll() {
    // A second call does nothing, so the destructor can follow an earlier release.
    if (closed) return;
    StopBackgroundTask();
    CountedList* drops = NewCountedList();
    // This loop only gives references back and collects drop requests, for which the nodes must
    // still exist; they are deleted together afterwards.
    for (int32_t row = nodes.LastIndex(); row >= 0; --row) {
        TreeNode* node = NodeAt(row);
        if (node->IsOpen()) LetGoOfListing(node, drops);
        if (node->fileSystem) node->fileSystem->ReleaseWhenIdle();
    }
    ClearTreeNodeVector(&nodes);
    pendingCount = 0;
    undeterminedCount = 0;
    markScanFrom_ = 0;
    StartDropListings(drops);
    if (list) list->SetItemCount(0);
    closed = 1;
}

void TreePart::MarkForExpansion(int32_t row) {
    TreeNode* origin = NodeAt(row);
    if (!origin) return;
    // The origin may open itself and the levels down to the limit below it.
    const int32_t limit = WalkDepthLimit() + 1;
    for (int32_t i = row; i < nodes.Count(); ++i) {
        TreeNode* node = NodeAt(i);
        // The first row that is not deeper than the origin ends its subtree.
        if (i > row && node->level <= origin->level) break;
        // A closed container below the origin is passed over; one that is already open is marked,
        // so that directories added to it later inherit the mark.
        if (i > row && node->IsContainer() && !node->IsOpen()) continue;
        // With a limit of 4 and an origin at level 2, the origin gets 4, a row at level 4 gets 2,
        // and a row at level 6 gets 0 and is skipped.
        const int32_t depth = limit - (node->level - origin->level);
        // A mark that already reaches as deep or deeper is kept, so overlapping requests do not
        // shorten each other.
        if (depth <= 0 || (node->expandPending && ExpansionDepthOf(*node) >= depth)) continue;
        // Only a closed node that was not marked before raises the count; deepening an existing
        // mark leaves it alone.
        if (!node->IsOpen() && !node->expandPending) ++pendingCount;
        node->expandPending = 1;
        node->expandDepth = depth;
    }
    // The start is moved back only, since moving it forward could pass over marked rows that are
    // still waiting before it.
    if (row < markScanFrom_) markScanFrom_ = row;
}
