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

    // The background task: started by the loader; stopping clears its run
    // flag. One step of it, for the task and for tests: 1 when it did
    // something.
    void StartBackgroundTask();
    void StopBackgroundTask();
    int RunBackgroundStep();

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
};
