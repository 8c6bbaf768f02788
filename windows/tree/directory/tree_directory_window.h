#pragma once
#include <cstdint>

#include "windows/filewindow/directory_window.h"
#include "windows/tree/model/tree_part.h"
// The tree-with-directory window: a directory tree on the left and, right
// of a movable splitter, a directory pane that always shows the directory
// of the tree's current node. Both halves share the window, its directory
// holder (whose listing is the pane's) and one listing listener.

class TreeDirectoryWindow : public DirectoryWindow, public TreeHost {
public:
    explicit TreeDirectoryWindow(const WindowDescription& description);
    ~TreeDirectoryWindow() override;

    // TreeHost.
    WindowBase& HostWindow() override { return *this; }
    DirectoryHolder& HostHolder() override { return holder_; }
    int32_t HostWindowType() const override { return kTreeWithDirectoryType; }
    void OpenPath(const RcString& path, int32_t mode, const RcString& currentName) override;
    int CloseView() override;
    void OnPathGone(const RcString& path) override;
    void GoToPath(const RcString& path) override;
    int AfterNestedDialog(intptr_t configLocked) override;

    TreePart& Tree() { return tree_; }
    int32_t SplitterPosition() const { return own_.treeWidth; }

private:
    TreePart tree_;
    WindowDescription own_;  // type 5: the pane's path, the tree root as second path, the tree width
};
