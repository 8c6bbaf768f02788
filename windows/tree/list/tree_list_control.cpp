// The tree list's rows: their texts, icons, colours and boxes, the ancestor
// walk of the connector lines, the widest row, the drop area and the
// report of a new current row.
#include "windows/tree/list/tree_list_control.h"

#include <algorithm>

#include "foundation/tasks/task_error.h"
#include "foundation/text/text_metrics.h"
#include "fs/file_system.h"
#include "fs/listing/dir_entry.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/window/window_base.h"
#include "windows/filewindow/file_window.h"
#include "windows/tree/list/path_icon.h"
#include "windows/tree/list/tree_row_box.h"
#include "windows/tree/model/tree_part.h"

namespace {

// Mouse actions the rows take: clicks, double clicks and drags of both
// buttons, as the tree windows answer them.
constexpr uint32_t kTreeListMouseActions = 0x2F3F;
// The rows' drop area: files dropped on a row go to its directory.
constexpr int32_t kTreeListDropArea = 5;
constexpr uint32_t kTreeListDropKinds = 51;

// Space the icon and the gap after it take before a row's text.
int32_t IconAndGap() { return kListItemMargin + g_SmallIconWidth + g_FontMetrics.blankWidth; }

// Inside archives and disk images the shell knows nothing of the paths.
bool IconsAreQuick(const FileSystem* fileSystem) {
    return fileSystem && (fileSystem->GetKind() & ~int32_t(kFsKindSubst)) != 0;
}

int32_t NodeIconId(const TreeNode& node) {
    DirEntry* entry = node.entry;
    const int open = node.IsOpen() ? 1 : 0;
    if (node.IsContainer()) return entry->GetContainerIconId(open);
    const int32_t kept = open ? entry->largeIconId : entry->smallIconId;
    if (kept != 0) return kept;
    // The listing that holds the entry is the open parent's.
    AutoString directory(node.parent->GetPath());
    return entry->GetIconId(directory, IconsAreQuick(node.fileSystem) ? 1 : 0, open);
}

}  // namespace

TreeListControl::TreeListControl(int32_t left, int32_t top, int32_t right, int32_t bottom, TreePart* treePart,
                                 int32_t controlId, int32_t currentRow, int32_t topRow, int32_t horizontalOffset,
                                 int32_t helpContext)
    : TreeListBox(left, top, right, bottom, &treePart->host->HostWindow(), controlId, helpContext), tree(treePart) {
    // Row drags go to the window, which drags the row's directory.
    explorerMarking_ = 1;
    SetHeaderHeight(g_FontMetrics.lineHeight + 4);
    Configure(ListSetup{g_IconRows.rowHeight, g_IconRows.rowGap, tree->NodeCount(), true, kTreeListMouseActions,
                        currentRow, topRow, horizontalOffset});
}

TreeNode* TreeListControl::NodeOfRow(int32_t item) const {
    return item >= 0 && item < tree->NodeCount() ? tree->NodeAt(item) : nullptr;
}

void TreeListControl::GetRootItem(ListItem* out) {
    AutoString root(tree->RootPath());
    const bool inContainer = tree->description.rootPart.GetLength() > 2;
    out->icon = GetPathIconId(root, inContainer, true);
    AutoString full(ConcatStr(root, tree->rootSuffix));
    out->text = ShortenPathText(full, InnerWidth() - IconAndGap() + 1);
}

void TreeListControl::GetItem(int32_t item, ListItem* out) {
    out->accelPosition = -1;
    out->icon = 0;
    if (item == 0) {
        GetRootItem(out);
        return;
    }
    TreeNode* node = NodeOfRow(item);
    if (!node) {
        out->text.InitCStr("");
        return;
    }
    out->text = node->GetName();
    out->icon = NodeIconId(*node);
}

void TreeListControl::DrawItem(int32_t item, int32_t y) {
    TreeNode* node = NodeOfRow(item);
    if (node && !node->IsRoot() && !node->IsOpen()) {
        const int32_t colour = RowColour(item);
        GetOwner()->SetColors(colour == kNoColour ? kColourWindow : colour, kColourDisabledText, GetPane());
    }
    TreeListBox::DrawItem(item, y);
}

int32_t TreeListControl::MeasureWidest() {
    // Row 0 is shortened to the width and never measured.
    int32_t widest = IconAndGap();
    for (int32_t item = 1; item < GetCount(); ++item) widest = std::max(widest, ItemWidth(item));
    return widest;
}

int32_t TreeListControl::GetLevel(int32_t item) {
    TreeNode* node = NodeOfRow(item);
    return node ? node->level : 0;
}

intptr_t TreeListControl::BeginAncestorWalk(int32_t item, int32_t* expandState) {
    TreeNode* node = NodeOfRow(item);
    if (!node) {
        *expandState = kTreeNoChildren;
        return 0;
    }
    const TreeRowFacts facts = {node->IsRoot(), node->IsOpen(), tree->NodeCount(), node->children.Count(),
                                node->entry ? node->entry->subdirState : kSubdirsNone};
    *expandState = TreeRowBoxKind(facts);
    return reinterpret_cast<intptr_t>(node);
}

bool TreeListControl::NextAncestor(intptr_t cursor, intptr_t* parent) {
    const TreeNode* node = reinterpret_cast<const TreeNode*>(cursor);
    *parent = node ? reinterpret_cast<intptr_t>(node->parent) : 0;
    if (!node || !node->parent) return true;
    const SortedVector& siblings = node->parent->children;
    return siblings.Count() == 0 || siblings.GetAt(siblings.Count() - 1) == node->entry;
}

bool TreeListControl::IsExpanded(int32_t item) {
    TreeNode* node = NodeOfRow(item);
    return node && node->IsOpen();
}

void TreeListControl::OnRowsRedrawn() {
    WindowBase* window = GetOwner();
    window->RemoveDropArea(kTreeListDropArea);
    window->AddControlDropArea(kTreeListDropArea, kTreeListDropKinds, GetId());
}

void TreeListControl::OnCurrentRowChanged() {
    // A click that follows knows its row was not current before.
    tree->currentJustReported = 1;
    if (suppressCurrentReport || GetCount() == 0) return;
    TreeNode* node = tree->CurrentNode();
    if (!node) return;
    AutoString path(node->GetPath());
    tree->host->OpenPath(path, kOpenHere, SharedEmptyText());
    // A window that went or failed left its error; this one may be gone.
    if (TakeTaskError(0) != 0) return;
    TreeNode* now = tree->CurrentNode();
    if (!now) return;
    AutoString nowPath(now->GetPath());
    if (!nowPath->Equals(path)) SetTaskError(kErrCancelled);
}
