// The tree-with-directory window is built: the tree's root read, the nodes
// along the pane's path opened, and the pane given the deepest one's
// listing. Destruction hands the shared listing back once.
#include "windows/tree/directory/tree_directory_window.h"

#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/file_set.h"
#include "ui/boxes/error_box.h"
#include "ui/boxes/info_window.h"
#include "ui/lists/list_box.h"
#include "ui/window/window_list.h"
#include "windows/filewindow/file_window_metrics.h"
#include "windows/tree/directory/tree_directory_rules.h"
#include "windows/tree/list/tree_list_control.h"

namespace {

constexpr int kTextTreeDirectorySection = 486;
constexpr int kTextPathNotOpened = 533;
constexpr int kTextReadingTree = 575;
constexpr int kTextOk = 1;
constexpr int32_t kPathIconId = 9038;
// The pane's inset beyond the frame metric before the first layout.
constexpr int32_t kPaneInsetBeyondFrame = 4;

// A free function because its result feeds the base class's constructor, which runs before any
// member of the window exists.
int32_t FirstPaneInset() { return CurrentDescriptionMetrics().frameWidth + kPaneInsetBeyondFrame; }

}  // namespace

TreeDirectoryWindow::TreeDirectoryWindow(const WindowDescription& description)
    : DirectoryWindow(description, EmbeddedPane{FirstPaneInset()}),
      tree_(this, description),
      own_(description) {
    // The listener must be complete before Build, because LoadTreeRoot registers it on the root's
    // listing.
    holder_.listener.callback = OnListingEvent;
    holder_.listener.context = reinterpret_cast<uintptr_t>(this);
    if (!Build(description)) SetTaskError(kErrWindowNotBuilt);
    Lock().Unlock();
}

TreeDirectoryWindow::~TreeDirectoryWindow() {
    // The background task is stopped first, so that it no longer runs while the nodes are taken
    // apart below.
    tree_.StopBackgroundTask();
    CountedList* drops = NewCountedList();
    // The node of the pane's directory lets go of the shared listing, so
    // that it is dropped once, through the holder.
    if (holder_.listing) {
        TreeNode* node = PaneNode();
        if (node && node->listing == holder_.listing) {
            // An open node holds a file-system reference of its own. It is given back here and the
            // fields are cleared, so that ReleaseAll finds no listing left on this node.
            if (node->listingFileSystem) node->listingFileSystem->ReleaseWhenIdle();
            node->listing = nullptr;
            node->listingFileSystem = nullptr;
            node->expandPending = 0;
        }
        PaneLetGo(drops);
    }
    // The list goes with the window: nothing more is drawn.
    tree_.list = nullptr;
    tree_.ReleaseAll();
    // Comes last: the drop requests collected by PaneLetGo are handed over once the tree has
    // released its nodes.
    DropListingsTask(drops);
}

// Sets up the descriptions and the layout, then reads the tree's root, opens the nodes towards the
// pane's path and fills the pane from the deepest one. On false the constructor sets the task
// error, so the errors cleared in here do not hide the failure.
bool TreeDirectoryWindow::Build(const WindowDescription& description) {
    SetOptionsSection(GetText(kTextTreeDirectorySection));
    own_.desktop = kCurrentDesktopIndex;
    own_.paneFocus = 0;
    own_.doneFlag = nullptr;
    own_.currentName.Assign(SharedEmptyText());
    tree_.description.type = kTreeOnlyType;
    description_.type = kDirectoryWindow;
    Relayout();
    if (description.minimised)
        Minimize(0);
    else
        Restore();

    // The tree's root: the second path when one is given, else the drive
    // (or container) of the pane's path.
    if (!own_.secondPath.IsEmpty()) {
        tree_.description.rootPart.Assign(AutoString(GetContainerPart(own_.secondPath)));
        tree_.description.innerPath.Assign(AutoString(GetInnerPart(own_.secondPath)));
        // The second path is used up here; from now on the tree's description holds its two parts.
        own_.secondPath.Assign(SharedEmptyText());
    } else {
        tree_.description.rootPart.Assign(own_.rootPart);
        tree_.description.innerPath.Assign(SharedEmptyText());
    }

    FileSystem* fileSystem = nullptr;
    // A drive that is not ready leaves the pointer null, so it ends in the same failure branch as
    // a file system that cannot be opened.
    if (CheckDriveReady(tree_.description.rootPart))
        fileSystem = OpenFileSystem(tree_.description.rootPart, kCreateNever);
    if (!fileSystem) {
        SetTaskError(0);
        description.ReportOutcome(kWindowOpenFailed);
        if (description.reportMissing) ShowErrorBox1(kTextPathNotOpened, kTextOk);
        return false;
    }
    description.ReportOutcome(1);
    tree_.StartBackgroundTask();
    // Keeps PaneHasDirectory false until the pane has been given a listing.
    listShown_ = false;
    // This notice stays up during all the reads of the build, which is why ExpandAlong passes no
    // wait text of its own. Each way out below has to delete it.
    auto* notice = new InfoWindow(GetText(kTextReadingTree), this, false);
    const bool report = description.reportMissing != 0;
    if (!LoadTreeRoot(fileSystem, report)) {
        notice->Delete(1);
        // No message box for a window that was closed during the read.
        if (!tree_.closed && report) {
            SetTaskError(0);
            ShowErrorBox1(kTextPathNotOpened, kTextOk);
        }
        return false;
    }
    AutoString panePath(ConcatStr(own_.rootPart, own_.innerPath));
    TreeNode* deepest = ExpandAlong(panePath);
    notice->Delete(1);
    if (tree_.closed || !deepest) return false;

    tree_.list->SetItemCount(tree_.NodeCount());
    if (description.paneFocus && entryList_) SetFocusControl(entryList_);
    // The name is converted for the file system of the deepest node, which can differ from the
    // root's when the path leads into a container.
    FileNameString name = InnerPathFor(deepest->listingFileSystem, description.currentName);
    ShowNodeInPane(deepest, name);
    name.Release();
    // Centred on the current row.
    const int32_t row = tree_.IndexOfNode(deepest);
    // With the node in row 30 and 21 visible rows the list scrolls to 30 - 10 = 20.
    const int32_t rows = tree_.list->GetVisibleRows();
    tree_.list->ScrollTo(row - rows / 2, 1);
    SetTaskError(0);
    return true;
}

// Takes over the caller's file-system reference: the root node keeps it on success, and it is
// released here on failure.
bool TreeDirectoryWindow::LoadTreeRoot(FileSystem* fileSystem, bool report) {
    fileSystem->Lock();
    FileNameString path = InnerPathFor(fileSystem, tree_.description.innerPath);
    const int32_t reportMode = fileSystem->GetErrorReportMode();
    // Errors are silenced only when the caller wants no report and there is a directory to climb
    // from; a read of the bare root keeps the report mode it had.
    const bool silent = !report && !path.IsEmpty();
    if (silent) fileSystem->SetErrorReportMode(kReportNothing);
    DirListingCache* listing = fileSystem->GetListing(path, 0);
    // Climbs one directory at a time until a listing can be read. An empty path is the last try,
    // and closing the window ends the climb early.
    while (!listing && !path.IsEmpty() && !tree_.closed) {
        SetTaskError(0);
        FileNameString parent = GetDirPartOfFileName(path);
        path.Release();
        path = parent;
        listing = fileSystem->GetListing(path, 0);
    }
    if (silent) fileSystem->SetErrorReportMode(reportMode);
    path.Release();
    if (tree_.closed || !listing) {
        // The window can be closed although the read succeeded; the listing's reference then has
        // to go back as well, before the file system's.
        if (listing) {
            listing->lock.Lock();
            fileSystem->ReleaseLockedListing(listing);
        }
        fileSystem->Release(1);
        return false;
    }
    fileSystem->Unlock();

    // The path is taken from the listing, not from the request, because the climb may have ended
    // at a parent.
    FileNameString inner = listing->GetPathFor(fileSystem);
    tree_.description.rootPart.Assign(fileSystem->RootPath());
    tree_.description.innerPath.Assign(inner);
    inner.Release();
    SetIconId(tree_.description.innerPath.IsEmpty() ? GetRootIconId(fileSystem->RootPath(), 1) : kPathIconId);
    // The root node holds the reference of the file system and, through
    // the listener, the listing.
    auto* root = new TreeNode(nullptr, nullptr, nullptr, fileSystem, listing);
    tree_.nodes.Insert(root);
    listing->lock.Lock();
    SortedVector* entries = listing->GetEntries();
    // The listener is added before the read's own reference is released, so the listing is never
    // without a user in between.
    listing->AddListener(&holder_.listener);
    listing->ReleaseAndUnlock();
    tree_.AddChildren(root, fileSystem, entries);
    return true;
}

TreeNode* TreeDirectoryWindow::ExpandAlong(const RcString& panePath) {
    // The root node is the answer whenever nothing below it can be opened, also when the pane's
    // path lies outside the tree.
    TreeNode* deepest = tree_.NodeAt(0);
    AutoString root(tree_.RootPath());
    if (!LiesStrictlyBelow(root.CStr(), panePath.CStr())) return deepest;
    // With root "T:" and pane path "T:\A\B" the end moves from 2 to 4 to 6, so "T:\A" is opened
    // before "T:\A\B". A node has to be open before its children can be found in the tree.
    int32_t end = root->GetLength();
    while (end < panePath.GetLength()) {
        end = NextComponentEnd(panePath.CStr(), end);
        AutoString prefix(panePath.Mid(0, end));
        // A prefix ending in ':' is followed only when the name before the colon is that of a
        // container; otherwise the walk stops at the node reached so far.
        if (prefix->CStr()[end - 1] == ':' &&
            !IsContainerName(AutoString(StripContainerColon(prefix)), false))
            break;
        AutoString path(RcString{});
        // A copy, because the read replaces its argument with the canonical path; the loop goes on
        // cutting from panePath.
        path->InitCopy(prefix);
        FileSystem* fileSystem = nullptr;
        bool gone = false;
        DirListingCache* listing = ReadListingUnlocked(&path.Get(), &fileSystem, 0, &gone);
        // The window no longer exists, so no member may be read from here on. The listing was
        // already dropped by the read.
        if (gone) return nullptr;
        TreeNode* node = tree_.closed || !listing ? nullptr : tree_.FindNodeByPath(path);
        // A missing or already open node cannot take the listing, so the references just obtained
        // are given back here.
        if (!node || node->IsOpen()) {
            if (listing) DropListing(fileSystem, listing);
            break;
        }
        // The node takes over the listing and the file-system reference; this function does not
        // release them afterwards.
        tree_.OpenNode(node, fileSystem, listing, false);
        deepest = node;
    }
    return deepest;
}

// On success the caller owns a reference to the listing and one to the file system, and passes
// both to a node, the pane or DropListing. On failure both results are null.
DirListingCache* TreeDirectoryWindow::ReadListingUnlocked(RcString* path, FileSystem** fileSystemOut,
                                                        int32_t waitText, bool* gone) {
    *gone = false;
    *fileSystemOut = nullptr;
    // Remembered before the read, because the window may be destroyed while its lock is released
    // and its members cannot be asked then.
    const WindowSerialId id = GetId();
    // The notice, modal over the window, holds the window's lock back
    // while it shows (the build's own notice already does).
    InfoWindow* notice = waitText ? new InfoWindow(GetText(waitText), this, false) : nullptr;
    AutoString container(GetContainerPart(*path));
    AutoString innerText(GetInnerPart(*path));
    DirListingCache* listing = nullptr;
    FileSystem* fileSystem = OpenFileSystem(container, kCreateNever);
    if (fileSystem) {
        fileSystem->Lock();
        FileNameString inner = InnerPathFor(fileSystem, innerText);
        const int32_t reportMode = fileSystem->GetErrorReportMode();
        // A failed read is an expected outcome here, so it stays silent; the old mode is put back
        // before the result is looked at.
        fileSystem->SetErrorReportMode(kReportNothing);
        listing = fileSystem->GetListing(inner, 0);
        fileSystem->SetErrorReportMode(reportMode);
        inner.Release();
        if (listing) {
            FileNameString canonical = listing->GetPathFor(fileSystem);
            AutoString full(ConcatStr(fileSystem->RootPath(), canonical));
            canonical.Release();
            path->Assign(full);
            fileSystem->Unlock();
        } else {
            fileSystem->Release(1);
            fileSystem = nullptr;
        }
    }
    SetTaskError(0);
    if (notice) notice->Delete(1);
    // Only the saved id and the pointer's value are used for this test, so it works even when the
    // window is gone.
    if (FindWindowBySerial(id) != this) {
        *gone = true;
        if (listing) DropListing(fileSystem, listing);
        return nullptr;
    }
    *fileSystemOut = fileSystem;
    return listing;
}

// Works from its two arguments alone and reads no member of the window.
void TreeDirectoryWindow::DropListing(FileSystem* fileSystem, DirListingCache* listing) {
    // Never listened to: the reference goes, and with it the listing when
    // nobody else uses it.
    fileSystem->Lock();
    // The listing goes first, while the file system is locked and still held by the reference
    // released next.
    fileSystem->ReleaseListing(listing);
    fileSystem->Release(1);
}
