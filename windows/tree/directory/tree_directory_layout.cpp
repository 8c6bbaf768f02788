// The layout of the tree-with-directory window: the drive bar across it,
// the tree on the left, the splitter and the directory pane on the right;
// the splitter's drags and the zoom keep the tree's width.
#include <algorithm>

#include "fs/drives/drive_table.h"
#include "ui/controls/push_button.h"
#include "ui/lists/list_box.h"
#include "ui/ui_upcalls.h"
#include "windows/filewindow/file_window_metrics.h"
#include "windows/holder/drive_bar.h"
#include "windows/tree/directory/tree_directory_rules.h"
#include "windows/tree/directory/tree_directory_window.h"
#include "windows/tree/list/tree_list_control.h"

namespace {

// Drop area kinds: what the whole window and the lists take, and what the
// splitter takes.
constexpr uint32_t kListDropKinds = 0x33;
constexpr uint32_t kSplitterDropKinds = 0x133;
constexpr int32_t kWholeWindowDropArea = 1;
constexpr int32_t kTreeListArea = 5;
// The splitter: an invisible button that posts its hold's start, its
// moves and its release.
constexpr uint32_t kSplitterFlags = 0x104;
constexpr int32_t kSplitterWidth = 4;
constexpr int32_t kSplitterHelp = int32_t(0xE600E33F);
constexpr int32_t kTreeListHelp = int32_t(0xBC3BEEB5);
constexpr int32_t kHoldStart = 4;
constexpr int32_t kHoldMove = 0x804;
constexpr int32_t kHoldRelease = 0x404;
// The drag cursor kinds of a held splitter: the fixed sizing cursor
// wherever the mouse goes, and none once it is let go.
constexpr int32_t kSplitterDragKind = 7;
constexpr int32_t kNoDragKind = 0;
// The room the tree leaves below it for the pane's two status lines.
constexpr int32_t kStatusRoomBeyondLines = 12;
// Beside a list's widest row.
constexpr int32_t kRowSlack = 6;

}  // namespace

int32_t TreeDirectoryWindow::FrameMetric() const { return CurrentDescriptionMetrics().frameWidth; }

void TreeDirectoryWindow::GetMinimumSize(int32_t* width, int32_t* height) {
    const DescriptionMetrics metrics = CurrentDescriptionMetrics();
    const WindowSize least = MinimumWindowSize(metrics, kTreeDirectoryWindow);
    *width = std::max(metrics.directoryMenuBarWidth, least.width);
    *height = least.height;
}

void TreeDirectoryWindow::GetPreferredSize(int32_t* width, int32_t* height) {
    int32_t leastWidth = 0, leastHeight = 0;
    GetMinimumSize(&leastWidth, &leastHeight);
    if (!entryList_) return;
    const int32_t treeWidth = tree_.list ? tree_.list->GetWidest() + kRowSlack : own_.treeWidth;
    const int32_t line = TextLineHeight();
    entryList_->AdjustWindowSize(width, height, treeWidth + 2 * holder_.leftInset + kRowSlack,
                                 holder_.topInset + holder_.bottomInset + 2 * line + 16, leastWidth, leastHeight);
}

void TreeDirectoryWindow::BeforeLayout() {
    DirectoryWindow::BeforeLayout();
    if (!tree_.list) return;
    tree_.savedCurrent = tree_.list->GetCurrent();
    tree_.savedTop = tree_.list->GetTopItem();
    tree_.savedOffset = tree_.list->GetOffset();
}

void TreeDirectoryWindow::Layout(int32_t width, int32_t height) {
    const Control* focusBefore = GetFocusControl();
    AddControlDropArea(-1, kListDropKinds, -1);
    AddDropArea(kWholeWindowDropArea, kListDropKinds, 0, 0, width - 1, height - 1);
    {
        AutoString path(GetFullPath());
        holder_.CreateDriveBar(width, DriveIndexOfRoot(path), 0);
    }
    const int32_t inset = holder_.leftInset;
    if (GetChangeBits() & kChangedLeftEdge) own_.treeWidth += width - own_.width;
    own_.treeWidth = ClampTreeWidth(own_.treeWidth, width, FrameMetric(), inset);
    own_.width = width;
    own_.height = height;
    paneInset_ = own_.treeWidth - 2 * inset;

    // The tree, down to the pane's list bottom.
    const int32_t line = TextLineHeight();
    const int32_t treeHeight = height - 2 * line - kStatusRoomBeyondLines;
    tree_.list = new TreeListControl(inset + 2, holder_.topInset + 6 + line, own_.treeWidth - inset - 3,
                                     treeHeight - holder_.bottomInset - 3, &tree_, kTreeListId, tree_.savedCurrent,
                                     tree_.savedTop, tree_.savedOffset, kTreeListHelp);
    tree_.list->SetItemCount(tree_.NodeCount());
    AddControlDropArea(kTreeListArea, kListDropKinds, kTreeListId);

    // The pane, right of the tree by its inset.
    DirectoryWindow::Layout(width + 2 * inset - own_.treeWidth, height);

    PushButton::NewInvisible(own_.treeWidth - inset - 2, holder_.topInset + 2, kSplitterWidth,
                             treeHeight - holder_.topInset - holder_.bottomInset - 4, this, kSplitterId, kSplitterFlags,
                             0, kSplitterHelp);
    AddControlDropArea(kSplitterDropArea, kSplitterDropKinds, kSplitterId);
    if (!focusBefore || focusBefore == static_cast<const Control*>(holder_.driveBar))
        SetFocusControl(own_.paneFocus && entryList_ ? static_cast<Control*>(entryList_) : tree_.list);
}

void TreeDirectoryWindow::OnSplitterEvent(const ControlEvent& event) {
    const int32_t width = GetClientWidth();
    const int32_t inset = holder_.leftInset;
    const int32_t top = holder_.topInset;
    const int32_t bottom = GetClientHeight() - holder_.bottomInset - 1;
    // The frame stands 2 pixels left to 1 pixel right of the splitter line.
    const auto frameAt = [&](int32_t treeWidth, bool show) {
        const int32_t x = treeWidth - inset;
        if (show)
            ShowFocusFrame(x - 2, top, x + 1, bottom);
        else
            HideFocusFrame(x - 2, top, x + 1, bottom);
    };
    switch (event.code) {
    case kHoldStart:
        splitterStartX_ = splitterX_ = own_.treeWidth;
        frameAt(splitterX_, true);
        g_UiUpcalls.setDragCursorKind(kSplitterDragKind);
        return;
    case kHoldMove: {
        const int32_t moved = ClampTreeWidth(splitterStartX_ + event.value, width, FrameMetric(), inset);
        if (moved == splitterX_) return;
        frameAt(splitterX_, false);
        splitterX_ = moved;
        frameAt(splitterX_, true);
        return;
    }
    case kHoldRelease: {
        g_UiUpcalls.setDragCursorKind(kNoDragKind);
        frameAt(splitterX_, false);
        if (event.value == 0) return;
        own_.treeWidth = std::min(splitterStartX_ + event.value, width - 4 - FrameMetric());
        Resize(width, GetClientHeight(), kResizeEvenUnchanged);
        return;
    }
    default: return;
    }
}

void TreeDirectoryWindow::RefreshTreeCaption() {
    if (tree_.list) tree_.list->RebuildCaptionBand();
}

void TreeDirectoryWindow::OnZoom() { savedTreeWidth_ = own_.treeWidth; }

void TreeDirectoryWindow::OnUnzoom() {
    own_.treeWidth = savedTreeWidth_;
    // When the left edge moves back, the layout gives the whole change of
    // width to the tree; adding it here first brings the tree back to the
    // width it had before the zoom.
    RECT frame;
    GetFrameRect(&frame);
    const RECT restored = GetZoomRect();
    if (restored.left != frame.left) own_.treeWidth += (frame.right - frame.left) - restored.right;
}

void TreeDirectoryWindow::OnZoomRect(int32_t left, int32_t, int32_t width, int32_t) {
    if (left != GetLeft()) own_.treeWidth += width - own_.width;
    own_.treeWidth = ClampTreeWidth(own_.treeWidth, width, FrameMetric(), holder_.leftInset);
}
