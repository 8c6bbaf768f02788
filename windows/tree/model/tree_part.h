#pragma once
#include <cstdint>

#include "foundation/containers/sorted_vector.h"
#include "foundation/text/rc_string.h"
#include "windows/description/window_description.h"
#include "windows/tree/model/tree_node.h"
// The tree half of a tree window (a tree of its own, or the left half of a
// tree-with-directory window): the node vector that is also the list of
// rows, the counts the background task works from, the list control, the
// caption texts and the description of the tree's root. The window it
// lives in answers through TreeHost.
//
// The node vector is guarded by the window's task lock: the list's
// operations, the listener and the background task take it, and the
// background task gives it back around every file-system call, finding its
// node again by path afterwards.

class WindowBase;
class DirectoryHolder;
class TreeListControl;
struct CountedList;
struct ListingEvent;
struct ListingListener;
struct ControlEvent;
struct DragItem;

// What the tree asks of the window it lives in.
class TreeHost {
public:
    virtual WindowBase& HostWindow() = 0;
    // Holds the drive bar, the listener record and, in a tree with
    // directory, the pane's file system and listing.
    virtual DirectoryHolder& HostHolder() = 0;
    // WindowType: 3 tree, 4 folder tree, 5 tree with directory.
    virtual int32_t HostWindowType() const = 0;
    // The window's own operations, which the two kinds of tree window
    // answer differently: show a path (mode kOpenHere or kOpenInNewWindow;
    // the tree's current node reports here), close the view (1: stays
    // until its dialog ends), a path that goes away, navigation, the end
    // of a nested dialog (1: the window went). The signatures are those of
    // the file window and the window base, so that one override in a tree
    // with directory serves both halves.
    virtual void OpenPath(const RcString& path, int32_t mode, const RcString& currentName) = 0;
    virtual int CloseView() = 0;
    virtual void OnPathGone(const RcString& path) = 0;
    virtual void GoToPath(const RcString& path) = 0;
    virtual int AfterNestedDialog(intptr_t configLocked) = 0;
    // The tree's root moved (its start directory was gone and a parent
    // took its place, or a directory above it was renamed): a tree window
    // of its own sets its title again. Nothing by default.
    virtual void RetitleTree() {}
    // The caption texts may have changed (the tree was loaded, the
    // settings changed): the window brings its caption band up to date.
    // Nothing by default.
    virtual void RefreshTreeCaption() {}

protected:
    ~TreeHost() = default;
};

// Window types with a tree.
constexpr int32_t kTreeOnlyType = 3;
constexpr int32_t kFolderTreeType = 4;
constexpr int32_t kTreeWithDirectoryType = 5;

// The list control's id and its caption band's.
constexpr int32_t kTreeListId = 33;
constexpr int32_t kTreeCaptionId = 34;

// What the last background step did, for tests: the file systems it
// opened, the listings it read, the subdirectory questions it asked, the
// directories it left closed because they lead back into an ancestor, and
// what it cost from the scheduling counter.
struct TreeStepCounts {
    int32_t fileSystemsOpened;
    int32_t listingsRead;
    int32_t subdirQuestions;
    int32_t loopsRefused;
    int32_t cost;
};

class TreePart {
public:
    // The description names the tree's root (its type is set to 3 for a
    // tree with directory, whose own description keeps type 5).
    TreePart(TreeHost* treeHost, const WindowDescription& treeDescription);
    // Releases what is left (CloseView released the rest).
    ~TreePart();
    TreePart(const TreePart&) = delete;
    TreePart& operator=(const TreePart&) = delete;

    // --- The model -------------------------------------------------------
    // Builds the tree of a new type 3 or 4 window from the description;
    // false (task error 3002) when it failed.
    bool LoadTree(WindowDescription& treeDescription);
    // Child nodes for the entries (freeing the list, not its entries);
    // the number of nodes added.
    int32_t AddChildren(TreeNode* node, FileSystem* fileSystem, SortedVector* entries);
    // Attaches a listing to a closed node; keepLock: the caller's lock and
    // reference on the listing stay. The number of rows added.
    int32_t OpenNode(TreeNode* node, FileSystem* listingFileSystem, DirListingCache* listing, bool keepLock);
    // Closes an open node and removes its subtree, collecting the listings
    // to drop; the number of rows removed.
    int32_t CloseNode(TreeNode* node, CountedList* dropList);
    void InsertEntryNode(DirEntry* entry);
    void RemoveEntryNode(DirEntry* entry);
    void ReplaceEntryNode(DirEntry* oldEntry, DirEntry* newEntry);
    void OnSubdirStateChanged(DirEntry* entry, bool hadNoOldEntry);
    // The tree's reaction to a listing event (the listener of a type 3 or
    // 4 window calls it directly; a tree with directory routes first).
    int HandleListingEvent(ListingEvent* event);
    // The listener callback of a tree window, context = the TreePart.
    static int OnListingEvent(uintptr_t context, ListingEvent* event);
    // Every node released (drop requests, listeners, references), the
    // vector cleared, the list emptied, the closed flag set.
    void ReleaseAll();

    int32_t NodeCount() const { return nodes.Count(); }
    TreeNode* NodeAt(int32_t row) const { return static_cast<TreeNode*>(nodes.GetAt(row)); }
    int32_t IndexOfNode(const TreeNode* node) const;
    TreeNode* FindNodeByPath(const RcString& path) const;
    TreeNode* FindNodeOfEntry(const DirEntry* entry) const;
    // The list's current node, or null.
    TreeNode* CurrentNode() const;
    // The root's path: the description's drive part and inner path. New.
    [[nodiscard]] RcString RootPath() const;
    // The tree starts below the root of its file system.
    bool StartsBelowRoot() const;
    // Marks the node of a row and every closed directory below it for the
    // background expansion (container files below it stay closed); the
    // expansion goes down at most kMaxSetWalkDepth levels from this node.
    // The list's "expand all" calls it.
    void MarkForExpansion(int32_t row);
    // Whether an entry of a listing becomes a node.
    bool IsTreeEntry(const DirEntry* entry) const;

    // The background task: started by the loader; stopping clears its run
    // flag. One step of it, for the task and for tests: 1 when it did
    // something.
    void StartBackgroundTask();
    void StopBackgroundTask();
    int RunBackgroundStep();
    // The task body (argument: the TreePart).
    static void BackgroundTask(void* part);

    // --- The window's tree commands --------------------------------------
    // Caption texts: the free space of the current node's drive and the
    // root's label after the root path.
    void UpdateCaptionTexts();
    // A file-drop block holding the current node's path; null inside a
    // container.
    [[nodiscard]] void* MakePathBlock() const;
    // The events of the tree list and its caption band, and the tree's
    // menu commands; 1 when handled.
    int HandleTreeEvent(const ControlEvent& event);
    // Drops on the tree list (area 5): 1 when handled.
    int HandleTreeDrop(DragItem* item);
    // A path goes away (a drive or container root, or a directory holding
    // one): the view closes when the tree lies on it, else its open node
    // closes.
    void OnTreePathGone(const RcString& path);

    TreeHost* host;
    int32_t folderTreeMode = 0;
    int32_t showContainers = 1;
    int32_t undeterminedCount = 0;
    int32_t captionGeneration = -1;
    RcString freeSpaceText;
    RcString rootSuffix;
    TreeListControl* list = nullptr;
    WindowDescription description;   // the tree's root: drive part and inner path
    int32_t closed = 0;
    volatile int32_t* runFlag = nullptr;
    int32_t pendingCount = 0;
    SortedVector nodes;              // owning, CompareTreeNodesByPath
    int32_t savedCurrent = 0, savedTop = 0, savedOffset = 0;
    // 0: LoadTree starts no background task (tests run the steps).
    int32_t startsBackgroundTask = 1;
    // Expansion steps until the next check step (a check costs 1, or 4
    // when it opens a container).
    int32_t stepCounter = 0;
    TreeStepCounts lastStep = {};
    // Set when the list's current row changed; a click reads and clears it
    // to know whether its row was current before.
    int32_t currentJustReported = 0;

private:
    // The listener record the tree registers on its listings.
    ListingListener* Listener();
    // Tells the list, when there is one.
    void ListInserted(int32_t row, int32_t descendants);
    void ListRemoved(int32_t row, int32_t descendants, int32_t widest, int32_t level);
    void ListExpanded(int32_t row, int32_t rows);
    void ListChanged(int32_t row, int32_t oldWidth);
    int32_t RowWidth(int32_t row);
    int32_t WidestOfRows(int32_t first, int32_t last);
    // A new node for an entry of node's listing, counted and inserted;
    // its row.
    int32_t InsertChild(TreeNode* node, FileSystem* fileSystem, DirEntry* entry);
    // Removes a closed node's row: counts, its file system, its entry in
    // the parent's children.
    void RemoveNodeRow(int32_t row);
    // An open node gives its listing back: a drop request for it (the
    // listing file system's reference goes with it) and the listener
    // leaves it; the directory holder's own listing only loses the
    // reference.
    void LetGoOfListing(TreeNode* node, CountedList* dropList);
    // The node whose open listing is this one, or null.
    TreeNode* FindNodeOfListing(const DirListingCache* listing) const;
    void OnDirectoryGone(DirListingCache* listing);
    void OnDirectoryRenamed();
    void RebuildHostMenus();
    // The steps of the background task, with the window lock held; they
    // give it back around file-system calls and take it again, false when
    // the tree went meanwhile.
    bool Step(volatile int32_t* run);
    bool ExpansionStep(volatile int32_t* run);
    bool CheckStep(volatile int32_t* run);
    // Takes the window lock once it is free; false when the task was
    // stopped or the tree closed meanwhile.
    bool RetakeWindowLock(volatile int32_t* run);
    TreeNode* FirstMarkedClosedNode();
    // The idle pass: menus and caption texts after a settings change.
    void IdlePass();

    // Where the search for the first marked closed node may start.
    int32_t markScanFrom_ = 0;
};
