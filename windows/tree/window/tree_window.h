#pragma once
#include <cstdint>

#include "ui/window/window_base.h"
#include "windows/holder/directory_holder.h"
#include "windows/tree/model/tree_part.h"
// The tree window: the directory tree of a drive, disk image or archive,
// or of one directory's subtree, as an outline list with a menu bar and a
// drive bar.

// A copy of a tree's description that opens a window on another path (its
// container part and inner path): not minimised, errors reported, nothing
// to make current, no opener to tell. New description.
[[nodiscard]] WindowDescription* NewTreeDescriptionOn(const WindowDescription& from, const RcString& container,
                                                      const RcString& inner);

class TreeWindow : public WindowBase, public PathNavigator, public TreeHost {
public:
    // A failed load leaves task error 3002; the factory deletes the window.
    explicit TreeWindow(const WindowDescription& description);
    ~TreeWindow() override;

    // WindowBase.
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
    int32_t HostWindowType() const override { return tree_.description.type; }
    void OpenPath(const RcString& path, int32_t mode, const RcString& currentName) override;
    int CloseView() override;
    void OnPathGone(const RcString& path) override;
    void RetitleTree() override;
    void RefreshTreeCaption() override;

    TreePart& Tree() { return tree_; }

    // The window base's frame of a derived tree window.
    struct Frame {
        int32_t x, y, width, height;
        const RcString* title;
        uint32_t style;
        int32_t iconId, helpContext, desktop;
    };

protected:
    // For a derived window that lays itself out, loads its options and its
    // tree itself: the window base with the frame, the holder without a
    // drive bar, the tree part on the description (which keeps no list), the
    // window in the tree windows' list. Returns locked, inside the factory's
    // and the window base's no-switch regions.
    TreeWindow(const WindowDescription& description, const Frame& frame);
    // Leaves both no-switch regions and reads the tree from its
    // description; false (task error 3002) when that failed.
    bool LoadOwnTree();

private:
    // A single file or directory dropped outside the list: the window shows
    // it instead (its own path is read again).
    void ReRootByDrop(const DragItem& item);

    DirectoryHolder holder_;
    TreePart tree_;
};
