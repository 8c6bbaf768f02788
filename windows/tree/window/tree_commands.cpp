// The tree's command handler: its menu commands, the clicks and keys of
// its list and the clicks on the caption band above the rows, for the tree
// window and for the tree half of the tree-with-directory window.
#include <windows.h>

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "foundation/config/config_store.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/containers/line_list.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/listing/dir_entry.h"
#include "ui/controls/key_control.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/drag_item.h"
#include "ui/lists/multi_select_list.h"
#include "ui/window/window_base.h"
#include "windows/description/window_description.h"
#include "windows/filewindow/file_window.h"
#include "windows/holder/directory_holder.h"
#include "windows/items/item_commands.h"
#include "windows/keys/input_hand_over.h"
#include "windows/keys/window_item.h"
#include "windows/listing/drop_files.h"
#include "windows/menubar/path_menu.h"
#include "windows/menubar/settings_set_menu.h"
#include "windows/tree/list/tree_list_control.h"
#include "windows/tree/model/tree_part.h"
#include "windows/tree/window/tree_command_table.h"
#include "windows/tree/window/tree_window.h"
#include "windows/tree/window/tree_window_list.h"
#include "windows/tree/window/tree_window_services.h"

namespace {

constexpr int32_t kLeftClick = kActionClick;
constexpr int32_t kLeftDoubleClick = kActionDoubleClick;
// The right button's codes are the left button's moved up by kRightActionShift, so a single event
// code tells both the button and the action.
constexpr int32_t kRightClick = kActionClick << kRightActionShift;
constexpr int32_t kRightDoubleClick = kActionDoubleClick << kRightActionShift;
// Holds are reported when they start, with the button still down.
constexpr int32_t kLeftHold = kActionDrag;
constexpr int32_t kRightHold = kActionDrag << kRightActionShift;

// The root's context menu shows the tree as a tree item.
constexpr int kRootAsTreeItem = 2;
constexpr int kMenuShown = 1;
// The drive popup takes the file system's kind without its bits 1 and 4.
constexpr int32_t kDrivePopupKindMask = 0xFA;
// The report flag of a window the user asked for.
constexpr int32_t kReportMissingPath = 1;

bool SingleClickOption() { return (g_NumericSettings[8] & kExplorerMarkingBit) != 0; }

RcString RootPathOf(const TreePart& tree) {
    return ConcatStr(tree.description.rootPart, tree.description.innerPath);
}

// The row's path; the root path below the last row.
RcString RowPath(const TreePart& tree, int32_t row) {
    // Callers pass -1 when no row was hit and rely on getting the root path for it.
    if (row >= 0 && row < tree.NodeCount()) return tree.NodeAt(row)->GetPath();
    return RootPathOf(tree);
}

RcString CurrentPath(const TreePart& tree) {
    // Without a list the row is -1, so the root path stands in for the current one.
    return RowPath(tree, tree.list ? tree.list->GetCurrent() : -1);
}

// Two characters are a drive alone, such as "C:", with no directory behind it.
bool IsBarePath(const RcString& path) { return path.GetLength() == 2; }

// --- Menu commands -----------------------------------------------------

void LinesToEditorOrPrinter(TreePart& tree, int32_t kind) {
    if (!tree.list) return;
    CountedList* lines = tree.list->BuildTextLines();
    // Only the printer gets ANSI text; the editor takes the lines as the list built them.
    if (kind == kCommandPrint) LinesOemToAnsi(lines);
    Command* command = Command::NewWithLines(kind, nullptr);
    // From here the lines go with the command; unlike LinesToClipboard, this function does not
    // delete them.
    command->SetTextLines(lines);
    g_TreeWindowServices.runCommand(command);
}

void LinesToClipboard(TreePart& tree) {
    if (!tree.list) return;
    CountedList* lines = tree.list->BuildTextLines();
    // MakePathBlock returns null when there is no current node or its path lies inside a
    // container; the service is then called with the text lines and a null block.
    g_TreeWindowServices.writeClipboard(lines, true, tree.MakePathBlock());
    DeleteStringList(lines);
}

void SaveAsTypeDefaults(TreePart& tree) {
    WindowBase& window = tree.host->HostWindow();
    AutoString section(ConcatStr(window.GetOptionsSection(), GetText(kTextDefaultSectionSuffix)));
    // The lock is held from the existence test until the options are saved, because in between the
    // section is empty and not yet a usable set of defaults.
    LockConfig();
    // An existing section is emptied first, so that no old entry survives which SaveOptions does
    // not write again.
    if (ConfigSectionExists(section))
        ClearConfigSection(section);
    else
        CreateConfigSection(section);
    window.SaveOptions(section);
    UnlockConfig();
    tree.host->HostHolder().navigator->RebuildMenus();
}

// Some node other than the root is closed.
bool NotFullyExpanded(const TreePart& tree) {
    // Starts at row 1 to leave the root out, so an empty tree or a root without rows counts as
    // fully expanded.
    for (int32_t i = 1; i < tree.NodeCount(); ++i)
        if (!tree.NodeAt(i)->IsOpen()) return true;
    return false;
}

void ShowInformation(TreePart& tree) {
    FileSystem* fileSystem = tree.NodeCount() > 0 ? tree.NodeAt(0)->listingFileSystem : nullptr;
    // Without a root row or its listing file system there is nothing to describe, and no box
    // appears.
    if (!fileSystem) return;
    g_TreeWindowServices.showInformation(tree.host->HostWindowType(), NotFullyExpanded(tree), fileSystem,
                                         tree.description.innerPath);
}

void UpdateRoot(TreePart& tree) {
    AutoString root(RootPathOf(tree));
    // "C:" is sent as a drive root, "C:\TOOLS" as a directory.
    const int32_t mode = IsBarePath(root) ? kPathIsDriveRoot : kPathIsDirectory;
    g_TreeWindowServices.runCommand(new Command(kCommandUpdateDirectory, CommandPath{root.Get()}, CommandMode{mode},
                                                CommandArguments{SharedEmptyText()}));
}

// Builds a description of the new window from the old one: the same root path, the place of the
// old frame and the old client size, with keepGivenSize set. The old window is read completely
// before the replacement is asked for, and neither it nor the tree is used after that call.
void SwitchWindowType(TreePart& tree, int32_t type) {
    WindowBase& window = tree.host->HostWindow();
    AutoString root(RootPathOf(tree));
    const RECT frame = window.GetNormalRect();
    auto* description = new WindowDescription(type, root, frame.left, frame.top, kReportMissingPath);
    description->width = window.GetClientWidth();
    description->height = window.GetClientHeight();
    description->doneFlag = nullptr;
    description->minimised = 0;
    description->keepGivenSize = 1;
    // The tree-with-directory type shows a second path beside the tree; it starts at the tree's
    // root.
    if (type == kTreeTableTreeDirectoryType) description->secondPath.Assign(root);
    g_TreeWindowServices.replaceWindow(description, window.GetId());
}

// The tree window of its own whose settings were saved.
TreeWindow* OwnTreeWindow(WindowBase& window) {
    // Looks the window up by address in the list instead of casting it, so a window that is not in
    // the tree-window list gives null. The walk runs with task switching held off, so that the
    // list stays the same between the count and the access.
    TreeWindow* found = nullptr;
    EnterNoSwitch();
    for (int32_t i = 0; i < TreeWindowCount() && !found; ++i)
        if (TreeWindowAt(i) == &window) found = TreeWindowAt(i);
    LeaveNoSwitch();
    return found;
}

// The saved set is the one the window now uses.
void TakeSavedSetName(WindowBase& window, const RcString& chosenSection) {
    TreeWindow* tree = OwnTreeWindow(window);
    if (!tree) return;
    // The set's name is what follows the options section and the separator: with a prefix of 12
    // characters and a chosen section of 16, the last 4 are the name. Only the lengths are
    // compared, so the chosen section has to begin with this prefix. If it is not longer, the
    // names stay as they are, but the menus are rebuilt all the same.
    AutoString prefix(ConcatStr(window.GetOptionsSection(), GetText(kTextSetSeparator)));
    const int32_t prefixLength = prefix->GetLength();
    if (chosenSection.GetLength() > prefixLength) {
        WindowDescription& description = tree->Tree().description;
        description.setName.Assign(
            AutoString(chosenSection.Mid(prefixLength, chosenSection.GetLength() - prefixLength)));
        description.baseSetName.Assign(SharedEmptyText());
    }
    tree->RebuildMenus();
}

void ChooseSet(TreePart& tree, int32_t entry) {
    // TakeSavedSetName is handed over as a callback. It receives the window and not the tree,
    // which is why it has to find the tree again through the window list.
    ChooseSettingsSet(TakeSavedSetName, entry, tree.host->HostWindow(), tree.description);
}

void GoToPathMenuEntry(TreePart& tree, int32_t entry) {
    AutoString root(RootPathOf(tree));
    AutoString path(PathForPathMenuEntry(root, entry));
    // An empty path means that the entry leads nowhere, and the window stays where it is.
    if (!path->IsEmpty()) tree.host->GoToPath(path);
}

// A tree-with-directory window hands its tree only the copy, editor and
// print entries; the rest of its bar is the pane's.
bool TreeHandlesMenu(const TreePart& tree, TreeMenuAction action) {
    if (tree.host->HostWindowType() != kTreeTableTreeDirectoryType) return true;
    return action == TreeMenuAction::kCopyToClipboard || action == TreeMenuAction::kToEditor ||
           action == TreeMenuAction::kToPrinter;
}

// Returns 1 for a command the tree took, even if it found nothing to do, and 0 for one it leaves
// to the rest of the window.
int RunMenuCommand(TreePart& tree, int32_t code) {
    const TreeMenuCommand command = DecodeTreeMenuCode(code, tree.host->HostWindowType());
    if (!TreeHandlesMenu(tree, command.action)) return 0;
    // Made after the refusal above, so a command that is not the tree's does not hand over the
    // input loop. It lives until the return and thus spans whatever the command opens.
    const InputLoopHandOver handOver;
    switch (command.action) {
    case TreeMenuAction::kCopyToClipboard: LinesToClipboard(tree); break;
    case TreeMenuAction::kToEditor: LinesToEditorOrPrinter(tree, kCommandEditor); break;
    case TreeMenuAction::kToPrinter: LinesToEditorOrPrinter(tree, kCommandPrint); break;
    case TreeMenuAction::kSaveDefaults: SaveAsTypeDefaults(tree); break;
    case TreeMenuAction::kInformation: ShowInformation(tree); break;
    case TreeMenuAction::kUpdateDirectory: UpdateRoot(tree); break;
    case TreeMenuAction::kSwitchType: SwitchWindowType(tree, command.argument); break;
    case TreeMenuAction::kSettingsSet: ChooseSet(tree, command.argument); break;
    case TreeMenuAction::kPathMenuEntry: GoToPathMenuEntry(tree, command.argument); break;
    // The folder tree's shell folders come with the folder tree window.
    case TreeMenuAction::kStartMenuFolder:
    case TreeMenuAction::kDesktopFolder:
    case TreeMenuAction::kNamedPathEntry: break;
    }
    return 1;
}

// --- List clicks and keys ------------------------------------------------

// Opens a closed row or closes an open one (not the root's own box).
void ToggleCurrent(TreePart& tree) {
    // Works on the current row, not on a clicked one, so a click handler must make its row current
    // first and must stop if that failed.
    TreeNode* node = tree.CurrentNode();
    if (!node || !tree.list) return;
    if (node->IsOpen())
        tree.list->Collapse();
    else if (!node->IsRoot())
        tree.list->Expand();
}

// Makes the row current; false when that left a task error.
bool MakeCurrent(TreePart& tree, int32_t row) {
    tree.list->SetCurrentNoScroll(row);
    // Taking the error also keeps it from being found by a later, unrelated check. The click
    // handlers give up on false, so no toggle or menu follows a failed selection.
    return TakeTaskError(0) == 0;
}

int32_t ClickedRow(const TreePart& tree, const ControlEvent& event) {
    // The event counts rows from the first visible one: with row 40 on top, a value2 of 3 is row
    // 43. A click below the last row gives -1.
    const int32_t row = tree.list->GetTopItem() + event.value2;
    return row >= 0 && row < tree.NodeCount() ? row : -1;
}

// Adding the offset keeps the indentation test right in a list scrolled sideways: at offset 30 a
// click at 10 counts as 40, which at level 2 is already past the indentation.
int32_t ClickX(const TreePart& tree, const ControlEvent& event) { return event.value + tree.list->GetOffset(); }

void OnLeftClick(TreePart& tree, const ControlEvent& event) {
    const int32_t row = ClickedRow(tree, event);
    // A set flag says that the row became current just before this click, so it does not count as
    // current beforehand.
    const bool wasCurrent = !tree.currentJustReported;
    // Cleared before the early return, or a click on empty space would leave the flag for the next
    // click.
    tree.currentJustReported = 0;
    if (row < 0) return;
    TreeNode* node = tree.NodeAt(row);
    // Chosen before MakeCurrent, from the state the row had when it was clicked.
    const TreeClickAction action =
        ChooseTreeClick(ClickX(tree, event), node->level, SingleClickOption(), node->IsOpen(), wasCurrent);
    if (!MakeCurrent(tree, row)) return;
    if (action == TreeClickAction::kMakeCurrentAndToggle) ToggleCurrent(tree);
}

void OnLeftDoubleClick(TreePart& tree, const ControlEvent& event) {
    const int32_t row = ClickedRow(tree, event);
    // A double click below the last row has no node to ask. It skips the toggle and offers the
    // view choice for the root path.
    const int32_t level = row >= 0 ? tree.NodeAt(row)->level : 0;
    if (row >= 0 && TreeDoubleClickToggles(ClickX(tree, event), level, SingleClickOption())) {
        if (MakeCurrent(tree, row)) ToggleCurrent(tree);
        return;
    }
    const InputLoopHandOver handOver;
    AutoString path(RowPath(tree, row));
    g_TreeWindowServices.openWithViewChoice(path);
    tree.host->AfterNestedDialog(0);
}

void OnRightClick(TreePart& tree, const ControlEvent& event) {
    const int32_t row = ClickedRow(tree, event);
    // Empty space below the rows has no context menu, whereas a left double click there acts on
    // the root.
    if (row < 0) return;
    if (!MakeCurrent(tree, row)) return;
    const InputLoopHandOver handOver;
    AutoString path(RowPath(tree, row));
    g_TreeWindowServices.showItemContextMenu(path, kPathIsDirectory, tree.host->HostWindow().GetId());
}

// A hold drags the row's path: a container as its file, any other row as
// a directory.
void OnHold(TreePart& tree, const ControlEvent& event) {
    // The row is not made current, so a drag leaves the selection as it was.
    const int32_t row = ClickedRow(tree, event);
    if (row < 0) return;
    AutoString path(RowPath(tree, row));
    const RowDrag drag = ChoosePathRowDrag(path->CStr(), path->GetLength(), true);
    // Both buttons' holds arrive here; the last argument tells the drag whether it was the right
    // one.
    StartPathDrag(path, drag, nullptr, event.code == kRightHold);
}

void OnRightDoubleClick(TreePart& tree, const ControlEvent& event) {
    // The same limit as in the key table, where the new-window key does not work in folder trees.
    if (tree.host->HostWindowType() == kTreeTableFolderTreeType) return;
    const int32_t row = ClickedRow(tree, event);
    if (row < 0) return;
    const InputLoopHandOver handOver;
    AutoString path(RowPath(tree, row));
    tree.host->OpenPath(path, kOpenInNewWindow, SharedEmptyText());
}

// The nearest row above with a smaller level; -1 for the root.
int32_t ParentRow(const TreePart& tree, int32_t row) {
    // Relies on the rows standing in display order, each parent above its children. With the
    // levels 0, 1, 2, 2, 1, row 3 finds row 1 and row 4 finds row 0.
    if (row <= 0 || row >= tree.NodeCount()) return -1;
    const int32_t level = tree.NodeAt(row)->level;
    for (int32_t i = row - 1; i >= 0; --i)
        if (tree.NodeAt(i)->level < level) return i;
    return -1;
}

// Below the root this only moves the current row within the tree. On the root row, or with no
// valid row, the whole window goes to the directory above its root path.
void GoToParent(TreePart& tree) {
    const int32_t row = tree.list->GetCurrent();
    if (row > 0 && row < tree.NodeCount()) {
        const int32_t parent = ParentRow(tree, row);
        if (parent >= 0) tree.list->SetCurrent(parent, false);
        return;
    }
    AutoString root(RootPathOf(tree));
    AutoString parent(GetDirPart(AutoString(StripContainerColon(root))));
    // A root with no directory above it has nowhere to go, so the key does nothing.
    if (parent->IsEmpty()) return;
    // This is the one branch that needs the hand-over, which is why it is made here and
    // TreeKeyOpensDialog answers false for kParent.
    const InputLoopHandOver handOver;
    tree.host->GoToPath(parent);
}

void RunItemKey(TreePart& tree, int32_t key) {
    // The drive keys come first; a key taken there never becomes an item command.
    if (tree.host->HostHolder().HandleDriveKey(key)) return;
    // With no current row the command applies to the root path.
    AutoString path(CurrentPath(tree));
    const ItemRef item = {path.Get(), kItemIsDirectory, kPathIsDirectory, &SharedEmptyText(), 0};
    g_TreeWindowServices.dispatchItemCommand(tree.host->HostWindow().GetId(), key, item);
}

void RunKeyAction(TreePart& tree, TreeKeyAction action) {
    switch (action) {
    case TreeKeyAction::kContextMenu: {
        AutoString path(CurrentPath(tree));
        g_TreeWindowServices.showItemContextMenu(path, kPathIsDirectory, tree.host->HostWindow().GetId());
        return;
    }
    case TreeKeyAction::kCloseView: tree.host->CloseView(); return;
    case TreeKeyAction::kDriveRoot:
        // The first two characters of the root part are the drive, such as "C:".
        tree.host->GoToPath(AutoString(tree.description.rootPart.Mid(0, 2)));
        return;
    case TreeKeyAction::kViewChoice: {
        AutoString path(CurrentPath(tree));
        g_TreeWindowServices.openWithViewChoice(path);
        tree.host->AfterNestedDialog(0);
        return;
    }
    case TreeKeyAction::kSecondWindow: {
        AutoString root(RootPathOf(tree));
        // For this command the mode carries the window type, so a second window of type 3 opens on
        // the root path.
        g_TreeWindowServices.runCommand(new Command(kCommandShowDirectory, CommandPath{root.Get()},
                                                    CommandMode{kTreeTableTreeType},
                                                    CommandArguments{SharedEmptyText()}));
        return;
    }
    case TreeKeyAction::kNewWindow: {
        AutoString path(CurrentPath(tree));
        tree.host->OpenPath(path, kOpenInNewWindow, SharedEmptyText());
        return;
    }
    // OnListKey deals with both before it calls this function; they stand here so that the switch
    // names each action.
    case TreeKeyAction::kParent:
    case TreeKeyAction::kNone: return;
    }
}

void OnListKey(TreePart& tree, int32_t key) {
    const TreeKeyAction action = FindTreeKey(key, tree.host->HostWindowType());
    if (action == TreeKeyAction::kNone) {
        RunItemKey(tree, key);
        return;
    }
    if (action == TreeKeyAction::kParent) {
        GoToParent(tree);
        return;
    }
    // Past the two tests above, kSecondWindow is the only action that runs without the hand-over,
    // since it just issues a command.
    if (!TreeKeyOpensDialog(action)) {
        RunKeyAction(tree, action);
        return;
    }
    // Has to live until RunKeyAction returns, because the popup or dialog runs inside that call.
    const InputLoopHandOver handOver;
    RunKeyAction(tree, action);
}

// Without a list the event is left to others (0). Otherwise it counts as taken, even with a code
// that nothing here answers.
int OnListEvent(TreePart& tree, const ControlEvent& event) {
    if (!tree.list) return 0;
    // Keys share the code field with the mouse actions: from kKeyEventCode up, the distance from
    // it is the key code. They are split off before the switch, which knows only mouse codes.
    if (event.code >= kKeyEventCode) {
        OnListKey(tree, event.code - kKeyEventCode);
        return 1;
    }
    switch (event.code) {
    case kLeftClick: OnLeftClick(tree, event); return 1;
    case kLeftDoubleClick: OnLeftDoubleClick(tree, event); return 1;
    case kRightClick: OnRightClick(tree, event); return 1;
    case kRightDoubleClick: OnRightDoubleClick(tree, event); return 1;
    case kLeftHold:
    case kRightHold: OnHold(tree, event); return 1;
    default: return 1;
    }
}

// --- The caption band ----------------------------------------------------

// The file system the drive popup is for: the holder's, else the current
// node's, else the root's.
FileSystem* CaptionFileSystem(const TreePart& tree) {
    if (FileSystem* held = tree.host->HostHolder().fileSystem) return held;
    // An open node gives the file system it lists, a closed one the one in its own field. Either
    // may be null, and the root is not tried then; OnCaptionEvent falls back on the drive letters
    // instead.
    if (TreeNode* node = tree.CurrentNode()) return node->IsOpen() ? node->listingFileSystem : node->fileSystem;
    return tree.NodeCount() > 0 ? tree.NodeAt(0)->listingFileSystem : nullptr;
}

void OnCaptionEvent(TreePart& tree, const ControlEvent& event) {
    const InputLoopHandOver handOver;
    if (event.code == kLeftClick) {
        AutoString root(RootPathOf(tree));
        FileSystem* rootSystem = tree.NodeCount() > 0 ? tree.NodeAt(0)->listingFileSystem : nullptr;
        // Before the root has a file system its case rules are unknown, and the menu is told so.
        const int32_t caseMode = rootSystem ? rootSystem->GetCaseMode() : kCaseUndecided;
        g_TreeWindowServices.showFileContextMenu(root, kRootAsTreeItem, tree.host->HostWindow().GetId(), kMenuShown,
                                                 caseMode);
        return;
    }
    if (event.code != kRightClick) return;
    FileSystem* fileSystem = CaptionFileSystem(tree);
    if (fileSystem) {
        g_TreeWindowServices.showDrivePopup(fileSystem->RootPath(), fileSystem->GetKind() & kDrivePopupKindMask);
        return;
    }
    // With no file system to ask, the popup gets the first two characters of the root part and a
    // kind of 0.
    g_TreeWindowServices.showDrivePopup(AutoString(tree.description.rootPart.Mid(0, 2)), 0);
}

}  // namespace

// Sorts the events by the control they come from and returns 1 for those the tree took. For an id
// that is not the tree's, and for a menu command it refuses, the result is 0, so the hosting
// window can go on with the event.
int TreePart::HandleTreeEvent(const ControlEvent& event) {
    switch (event.id) {
    case kEventMenuCommand: return RunMenuCommand(*this, event.value);
    case kTreeListId: return OnListEvent(*this, event);
    case kTreeCaptionId:
        OnCaptionEvent(*this, event);
        return 1;
    default: return 0;
    }
}
