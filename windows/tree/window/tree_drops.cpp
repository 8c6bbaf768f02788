// What a tree window does with something dropped on it: commands run on
// the row under the point, files are copied into it, and a single path
// dropped elsewhere re-roots the window (its own path is read again).
#include "app/commands/command.h"
#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "menus/trees/menu_node.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/lists/list_box.h"
#include "ui/window/window_base.h"
#include "windows/description/window_description.h"
#include "windows/drops/drop_choice.h"
#include "windows/drops/file_window_drops.h"
#include "windows/tree/list/tree_list_control.h"
#include "windows/tree/model/tree_part.h"
#include "windows/tree/window/tree_command_table.h"
#include "windows/tree/window/tree_window.h"

namespace {

RcString RootPathOf(const TreePart& tree) {
    return ConcatStr(tree.description.rootPart, tree.description.innerPath);
}

// The row under the drop point on the list, -1 elsewhere and for the root.
int32_t RowUnderPoint(TreePart& tree, const DragItem& item) {
    if (item.target != kTreeDropAreaList || !tree.list) return -1;
    const SubWindow* rows = tree.host->HostWindow().GetSubWindow(tree.list->GetPane());
    if (!rows) return -1;
    // The point is relative to the list's area; the rows start in its pane.
    const int32_t rowsY = item.y + tree.list->GetTop() - rows->y;
    const int32_t row = DropRow(rowsY, tree.list->GetPitch(), tree.list->GetTopItem(), tree.NodeCount());
    return row > 0 ? row : -1;
}

RcString DropTarget(TreePart& tree, const DragItem& item) {
    const int32_t row = RowUnderPoint(tree, item);
    return row > 0 ? tree.NodeAt(row)->GetPath() : RootPathOf(tree);
}

bool IsContainerTarget(const RcString& path) {
    return path.GetLength() > 2 && path.CStr()[path.GetLength() - 1] == ':';
}

// A container target is given as its file.
void RunCommandsOnTarget(TreePart& tree, const DragItem& item) {
    Command* command = FirstDroppedCommand(item);
    if (!command) return;
    AutoString target(DropTarget(tree, item));
    if (IsContainerTarget(target)) {
        AutoString file(target->Mid(0, target->GetLength() - 1));
        command->SetTarget(file, kItemIsFile, kPathIsFile);
    } else {
        command->SetTarget(target, kItemIsDirectory, kPathIsDirectory);
    }
    g_FileWindowDropServices.runCommand(command);
}

bool SameNames(const RcString& a, const RcString& b) { return CompareNamesNoCase(a.CStr(), b.CStr(), false) == 0; }

}  // namespace

int TreePart::HandleTreeDrop(DragItem* item) {
    if (!item) return 0;
    switch (ChooseTreeDrop(item->target, item->kind, item->mode)) {
    case TreeDropAction::kCommandsOnTarget: RunCommandsOnTarget(*this, *item); return 1;
    case TreeDropAction::kCopyToTarget: {
        AutoString target(DropTarget(*this, *item));
        g_FileWindowDropServices.runCopyForDrop(item, target);
        return 1;
    }
    case TreeDropAction::kIgnore: return 1;
    case TreeDropAction::kDriveBar:
    case TreeDropAction::kReRoot: return 0;
    }
    return 0;
}

void TreeWindow::ReRootByDrop(const DragItem& item) {
    if (!item.data || (item.kind != kDragFile && item.kind != kDragDirectory)) return;
    const RcString& dropped = *static_cast<const RcString*>(item.data);
    // A single file opens as a container.
    const bool file = item.kind == kDragFile;
    AutoString container(file ? ConcatStrCStr(dropped, ":") : GetContainerPart(dropped));
    AutoString inner;
    if (!file) inner.Reset(GetInnerPart(dropped));
    AutoString opened(ConcatStr(container, inner));
    AutoString shown(RootPathOf(tree_));
    const bool unwatchedRoot = item.mode == kPathIsDriveRoot &&
                               g_FileWindowDropServices.isUnwatchedDriveRoot(container) &&
                               SameNames(container, tree_.description.rootPart);
    if (unwatchedRoot || SameNames(opened, shown)) {
        const RcString& path = unwatchedRoot ? container.Get() : opened.Get();
        g_FileWindowDropServices.runCommand(new Command(kCommandUpdateDirectory, CommandPath{path},
                                                        CommandMode{kNoMode}, CommandArguments{SharedEmptyText()}));
        return;
    }
    WindowDescription* description = NewTreeDescriptionOn(tree_.description, container, inner);
    description->x = GetLeft();
    description->y = GetTop();
    description->height = GetClientHeight();
    g_FileWindowDropServices.replaceWindow(description, GetId());
}
