#pragma once
#include <cstdint>

#include "windows/filewindow/directory_window.h"
#include "windows/tree/model/tree_part.h"
// The tree-with-directory window: a directory tree on the left and, right
// of a movable splitter, a directory pane that always shows the directory
// of the tree's current node. Both halves share the window, its directory
// holder (whose listing is the pane's) and one listing listener.
//
// The holder's listing is also the listing of the tree node of the pane's
// directory while that node is open: the node then holds only its own
// file-system reference, and the listener is registered once, through the
// holder.

struct CountedList;
struct ListingEvent;

// The splitter's control id, and its drop area.
constexpr int32_t kSplitterId = 65;
constexpr int32_t kSplitterDropArea = 6;

class TreeDirectoryWindow : public DirectoryWindow, public TreeHost {
public:
    // A failed build leaves task error 3002; the factory deletes the window.
    explicit TreeDirectoryWindow(const WindowDescription& description);
    ~TreeDirectoryWindow() override;

    // The own operations of both halves.
    void OpenPath(const RcString& path, int32_t mode, const RcString& currentName) override;
    int CloseView() override;
    void OnPathGone(const RcString& path) override;
    void Reload(const RcString& keepName) override;
    // The directory browser from the pane's path: a choice inside the tree
    // is shown here, one outside it replaces the window.
    void BrowseDirectory() override;

    // WindowBase.
    void OnUnzoom() override;
    void OnZoom() override;
    void OnZoomRect(int32_t left, int32_t top, int32_t width, int32_t height) override;
    void GetPreferredSize(int32_t* width, int32_t* height) override;
    void GetMinimumSize(int32_t* width, int32_t* height) override;
    void BeforeLayout() override;
    void Layout(int32_t width, int32_t height) override;
    int LoadOptions(const RcString& section, int configLocked) override;
    void SaveOptions(const RcString& section) override;
    int SaveState(const RcString& section) override;
    int AfterNestedDialog(intptr_t configLocked) override;
    int OnEvent(const ControlEvent& event) override;
    void OnDrop(DragItem* item) override;

    // PathNavigator.
    void RebuildMenus() override;
    void GoToPath(const RcString& path) override;

    // TreeHost.
    WindowBase& HostWindow() override { return *this; }
    DirectoryHolder& HostHolder() override { return holder_; }
    int32_t HostWindowType() const override { return kTreeWithDirectoryType; }
    void RefreshTreeCaption() override;

    // This window replaced by one with the tree rooted at treeRoot and the
    // pane on panePath (name made current there), at this window's place.
    void ReplaceWindow(const RcString& treeRoot, const RcString& panePath, const RcString& name);

    // The listener of both halves, context = the window.
    static int OnListingEvent(uintptr_t context, ListingEvent* event);

    // Read access for the probes and the tests.
    TreePart& Tree() { return tree_; }
    int32_t SplitterPosition() const { return own_.treeWidth; }
    const WindowDescription& OwnDescription() const { return own_; }
    // Reloads of the pane since the window was made.
    int32_t PaneReloadCount() const { return paneReloads_; }
    // The pane shows a directory (not emptied by a vanished directory or a
    // closed view).
    bool PaneHasDirectory() const { return listShown_ && holder_.listing != nullptr; }

private:
    // Construction: false (task error 3002) when the tree could not be read.
    bool Build(const WindowDescription& description);
    // The root node on the tree root's listing (nearest readable parent);
    // false when none could be read.
    bool LoadTreeRoot(FileSystem* fileSystem, bool report);
    // Opens the nodes along the pane's path below the tree's root with the
    // window lock released around each read; the deepest node reached. Null
    // when the window went meanwhile.
    TreeNode* ExpandAlong(const RcString& panePath);

    // The pane takes the listing (one file-system reference handed over);
    // registers the listener unless it already listens there.
    void PaneTake(FileSystem* fileSystem, DirListingCache* listing, bool registerListener);
    // The holder lets go of its listing: only its file-system reference when
    // an open node keeps the listing, else listener removed and a drop
    // request collected.
    void PaneLetGo(CountedList* drops);
    // After the pane took a listing: its list from the top, the rows read
    // with the name, the path, menus, the node made current, the captions.
    void ShowPaneListing(const RcString& name);
    void EmptyPane();
    // The pane on an open node's listing (a new file-system reference).
    void ShowNodeInPane(TreeNode* node, const RcString& name);
    // The node of the pane's directory, or null.
    TreeNode* PaneNode() const;
    // The tree's current row set to the node.
    void MakeCurrentNode(TreeNode* node, bool redraw);
    // Reads a listing while a notice (text waitText, or the one already
    // shown with 0) holds the window lock back: null when the read failed;
    // *gone when the window went meanwhile (nothing may be touched then).
    // The path becomes the listing's canonical path.
    DirListingCache* ReadListingUnlocked(RcString* path, FileSystem** fileSystem, int32_t waitText, bool* gone);
    void DropListing(FileSystem* fileSystem, DirListingCache* listing);
    // OpenPath's cases: only the name made current; a closed node's
    // directory read for the pane; another window (insideTree: its tree
    // keeps this one's root).
    void ShowNameInPane(const RcString& name);
    void ShowClosedNode(const RcString& path, int32_t mode, const RcString& name);
    void OpenInOtherWindow(const RcString& path, int32_t mode, const RcString& name, bool insideTree);
    void GoToParentOfPane();
    void CopyPaneFilterToOwn(bool widths);
    // A path dropped elsewhere: the window re-rooted there, or its own path
    // updated.
    void RerootAt(const DragItem& item);
    WindowDescription* NewPlacedDescription(const RcString& panePath) const;

    // The splitter and the layout.
    int32_t FrameMetric() const;
    void OnSplitterEvent(const ControlEvent& event);
    int HandleKey(int32_t key, bool inTree);
    int HandleMenuCommand(int32_t code);
    // Listing events.
    int HandleListingEvent(ListingEvent* event);
    void OnListingGone(ListingEvent* event);
    void OnListingRenamed(ListingEvent* event);

    TreePart tree_;
    int32_t paneReloads_ = 0;
    int32_t splitterX_ = 0;        // while the splitter is dragged
    int32_t splitterStartX_ = 0;
    int32_t savedTreeWidth_ = 0;   // before the window was zoomed
    int32_t treeSavedCurrent_ = 0, treeSavedTop_ = 0, treeSavedOffset_ = 0;
    WindowDescription own_;  // type 5: the pane's path, the tree root as second path, the tree width
};
