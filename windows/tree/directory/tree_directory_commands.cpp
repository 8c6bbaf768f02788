// The command handler of the tree-with-directory window: its own menu
// codes and keys first, then the tree's handler, then the pane's. Drops,
// options and the saved state follow the pane and the tree's root.
#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_table.h"
#include "fs/file_system.h"
#include "fs/listing/file_set.h"
#include "fs/recent_directories.h"
#include "ui/controls/key_control.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/input_loop.h"
#include "ui/lists/list_box.h"
#include "ui/window/window_list.h"
#include "windows/drops/drop_choice.h"
#include "windows/drops/file_window_drops.h"
#include "windows/entrylist/entry_list_box.h"
#include "windows/filewindow/file_window_factory.h"
#include "windows/info/window_information.h"
#include "windows/menubar/file_window_menus.h"
#include "windows/menubar/path_menu.h"
#include "windows/tree/directory/tree_directory_rules.h"
#include "windows/tree/directory/tree_directory_window.h"
#include "windows/tree/list/tree_list_control.h"

namespace {

constexpr int kTextWindowTypeKey = 76;
constexpr int kTextTreeRootKey = 583;
constexpr int32_t kPathIconId = 9038;
// The pane's column headers and its two width grips.
constexpr int32_t kFirstHeaderControl = 6;
constexpr int32_t kLastHeaderControl = 17;
constexpr int32_t kFirstGripControl = 18;
constexpr int32_t kLastGripControl = 19;
// The drop areas of the pane's status lines.
constexpr int32_t kPaneStatusArea = 2;
constexpr int32_t kPaneMarkedStatusArea = 3;
constexpr int32_t kTreeListArea = 5;

// Gives up the input loop when its lock is held and reports whether it did. Callers must ask
// before they act and pass a true answer on by ending with SetTaskError(kErrHandled).
bool TakeInputLoop() {
    if (g_InputLoopLock.count == 0) return false;
    ReleaseInputLoop();
    return true;
}

bool SameNames(const RcString& a, const RcString& b) { return CompareNamesNoCase(a.CStr(), b.CStr(), false) == 0; }

}  // namespace

// Tries the window's own menu, close and splitter ids first, then keys from either list, then the
// tree's two controls; whatever is left goes to the pane. The tree therefore has to be tested
// before DirectoryWindow::OnEvent.
int TreeDirectoryWindow::OnEvent(const ControlEvent& event) {
    switch (event.id) {
    case kEventMenuCommand: return HandleMenuCommand(event.value);
    case kEventCloseRequest: CloseView(); return 0;
    case kSplitterId: OnSplitterEvent(event); return 0;
    default: break;
    }
    const bool inTree = event.id == kTreeListId;
    // Keys arrive as the event code raised by kKeyEventCode, so the offset is taken off before
    // classifying. A key that HandleKey answers with 0 carries on as an ordinary event of its
    // list.
    if ((inTree || event.id == kEntryListId) && event.code >= kKeyEventCode &&
        HandleKey(event.code - kKeyEventCode, inTree))
        return 0;
    if (inTree || event.id == kTreeCaptionId) {
        tree_.HandleTreeEvent(event);
        return 0;
    }
    // The pane's handler can end with this window deleted or replaced. The serial is taken
    // beforehand so that the check below can run before any member is touched.
    const WindowSerialId id = GetId();
    const int answer = DirectoryWindow::OnEvent(event);
    const bool header = event.id >= kFirstHeaderControl && event.id <= kLastHeaderControl;
    const bool grip = event.id >= kFirstGripControl && event.id <= kLastGripControl;
    // Header controls 6 to 17 pass false and copy only the filter and set names; grips 18 and 19
    // pass true, so the column widths are copied too.
    if ((header || grip) && FindWindowBySerial(id) == this) CopyPaneFilterToOwn(grip);
    return answer;
}

// Returns 1 when the key was used up and 0 when the caller should pass it on. The actions that
// open, browse or close first give up the input loop; a key forwarded to the pane leaves it alone.
int TreeDirectoryWindow::HandleKey(int32_t key, bool inTree) {
    const WindowSerialId id = GetId();
    bool taken = false;
    switch (ClassifyTreeDirectoryKey(key, inTree)) {
    case TreeDirectoryKeyAction::kNone: return 0;
    case TreeDirectoryKeyAction::kForwardToPane: {
        const int32_t current = entryList_ ? entryList_->GetCurrent() : -1;
        // The key is put back into event form, with its offset, as if it came from the entry list.
        // That holds even when it was pressed in the tree; the value is the pane's current row, or
        // -1 without a list.
        DirectoryWindow::OnEvent(ControlEvent{0, current, kEntryListId, key + kKeyEventCode});
        if (FindWindowBySerial(id) == this) CopyPaneFilterToOwn(false);
        return 1;
    }
    case TreeDirectoryKeyAction::kParent:
        taken = TakeInputLoop();
        GoToParentOfPane();
        break;
    case TreeDirectoryKeyAction::kCloseView:
        taken = TakeInputLoop();
        CloseView();
        break;
    case TreeDirectoryKeyAction::kShowLikeThis: {
        taken = TakeInputLoop();
        AutoString shown(GetFullPath());
        AutoString root(tree_.RootPath());
        RunNewCommand(kCommandShowDirectory, shown, kTreeWithDirectoryType, root);
        break;
    }
    case TreeDirectoryKeyAction::kBrowse:
        taken = TakeInputLoop();
        BrowseDirectory();
        break;
    }
    // Parent, close and browse may have destroyed this window by now, so only the local flag is
    // used from here on.
    if (taken) SetTaskError(kErrHandled);
    return 1;
}

// Works in two stages. Codes for the pane or the tree are forwarded with the input loop still
// held; the window's own actions come after the loop is given up.
int TreeDirectoryWindow::HandleMenuCommand(int32_t code) {
    const TreeDirectoryMenuCommand command = ClassifyTreeDirectoryMenuCode(code);
    const WindowSerialId id = GetId();
    switch (command.action) {
    case TreeDirectoryAction::kPaneCommand:
        return DirectoryWindow::OnEvent(ControlEvent{code, 0, kEventMenuCommand, 0});
    case TreeDirectoryAction::kPaneViewCommand: {
        const int answer = DirectoryWindow::OnEvent(ControlEvent{code, 0, kEventMenuCommand, 0});
        // The forwarded command may have changed the filter or set, but it may also have closed
        // the window, hence the serial check before the copy.
        if (FindWindowBySerial(id) == this) CopyPaneFilterToOwn(false);
        return answer;
    }
    case TreeDirectoryAction::kTreeCommand:
        // The tree gets the translated command.value, not the menu code that came in, while the
        // pane above gets the code unchanged.
        tree_.HandleTreeEvent(ControlEvent{command.value, 0, kEventMenuCommand, 0});
        return 0;
    default: break;
    }
    const bool taken = TakeInputLoop();
    switch (command.action) {
    case TreeDirectoryAction::kPathMenu: {
        AutoString shown(GetFullPath());
        AutoString path(PathForPathMenuEntry(shown, command.value));
        // Another drive opens where the user was last on it.
        if (IsBareDrive(path) && command.value != 1) path.Reset(RecentDirectories::GetLatest(path));
        GoToPath(path);
        break;
    }
    case TreeDirectoryAction::kInformation: {
        AutoString inner(GetInnerPath());
        WindowInfoText(kTreeWithDirectoryType, GetHiddenCount() > 0, holder_.fileSystem, entries_, inner);
        break;
    }
    case TreeDirectoryAction::kUpdateTree: {
        const RcString& drive = tree_.description.rootPart;
        // The update is aimed at the tree's root part, not at the pane's path. A bare drive goes
        // out as a drive root and any other root part as a directory.
        RunNewCommand(kCommandUpdateDirectory, drive, IsBareDrive(drive) ? kPathIsDriveRoot : kPathIsDirectory,
                      SharedEmptyText());
        break;
    }
    case TreeDirectoryAction::kParent: GoToParentOfPane(); break;
    default: break;
    }
    if (taken) SetTaskError(kErrHandled);
    return 0;
}

// The pane edits description_, while own_ is what SaveOptions writes and what new windows are
// copied from. Without this copy a filter changed in the pane would be lost to both. LoadOptions
// copies the other way.
void TreeDirectoryWindow::CopyPaneFilterToOwn(bool widths) {
    own_.filter.Assign(description_.filter);
    own_.setName.Assign(description_.setName);
    own_.baseSetName.Assign(description_.baseSetName);
    if (!widths) return;
    own_.nameWidth = description_.nameWidth;
    own_.extWidth = description_.extWidth;
}

// --- Drops --------------------------------------------------------------------

void TreeDirectoryWindow::OnDrop(DragItem* item) {
    // The tests run from the narrowest case to the widest: drive bar, commands, drops for the
    // pane's own handler, then files and directories. What is left gives the window a new root.
    if (!item) return;
    const int32_t area = item->target;
    const bool onPaneLines = area == kPaneStatusArea || area == kPaneMarkedStatusArea;
    const bool onPaneList = area == kDropAreaEntryList;
    if (area == kDropAreaDriveBar) {
        holder_.OnDriveBarDrop(item);
        return;
    }
    if (item->kind == kDragCommands) {
        if (area == kTreeListArea)
            tree_.HandleTreeDrop(item);
        else
            DirectoryWindow::OnDrop(item);
        return;
    }
    // Text lines count wherever they land. Directories with a mode of 0 or more and file lists
    // count only on the pane's two status lines; elsewhere they continue to the tests below.
    const bool selects = item->kind == kDragTextLines ||
                         (onPaneLines && ((item->kind == kDragDirectory && item->mode >= 0) ||
                                          item->kind == kDragFileList));
    if (selects) {
        DirectoryWindow::OnDrop(item);
        return;
    }
    const bool notDriveRoot = item->mode != kPathIsDriveRoot;
    // A drive root dropped on either list fails this test and reaches RerootAt. A file list always
    // passes: on the tree or the pane's list that half takes it, and anywhere else it is copied to
    // the pane's path.
    if (item->kind == kDragFileList || ((area == kTreeListArea || onPaneList) && notDriveRoot)) {
        if (area == kTreeListArea) {
            tree_.HandleTreeDrop(item);
        } else if (onPaneList) {
            DirectoryWindow::OnDrop(item);
        } else {
            AutoString target(GetFullPath());
            g_FileWindowDropServices.runCopyForDrop(item, target);
        }
        return;
    }
    RerootAt(*item);
}

// Expects item.data to point to an RcString. A dropped file gets a colon appended, which makes it
// a container path; any other item is joined again from its container and inner parts.
void TreeDirectoryWindow::RerootAt(const DragItem& item) {
    if (!item.data) return;
    const RcString& dropped = *static_cast<const RcString*>(item.data);
    AutoString path(item.kind == kDragFile ? ConcatStrCStr(dropped, ":") : ConcatStr(AutoString(GetContainerPart(dropped)),
                                                                                  AutoString(GetInnerPart(dropped))));
    AutoString shown(GetFullPath());
    AutoString drive(GetContainerPart(path));
    const bool unwatchedRoot = item.mode == kPathIsDriveRoot && g_FileWindowDropServices.isUnwatchedDriveRoot(drive) &&
                               SameNames(drive, tree_.description.rootPart);
    // Dropping what the pane already shows, or the unwatched drive root the tree already stands
    // on, runs an update command and leaves the window in place.
    if (unwatchedRoot || SameNames(path, shown)) {
        const RcString& updated = unwatchedRoot ? drive.Get() : path.Get();
        g_FileWindowDropServices.runCommand(new Command(kCommandUpdateDirectory, CommandPath{updated},
                                                        CommandMode{kNoMode}, CommandArguments{SharedEmptyText()}));
        return;
    }
    WindowDescription* opened = NewPlacedDescription(path);
    // The dropped path serves as both the pane's path and the tree's root, so the replacing window
    // starts with the two halves on the same directory.
    opened->secondPath.Assign(path);
    g_FileWindowDropServices.replaceWindow(opened, GetId());
}

// --- Options and state ----------------------------------------------------------

int TreeDirectoryWindow::LoadOptions(const RcString& section, int configLocked) {
    if (!own_.Load(section)) return 0;
    if (configLocked) UnlockConfig();
    description_.setName.Assign(own_.setName);
    description_.baseSetName.Assign(own_.baseSetName);
    description_.filter.Assign(own_.filter);
    description_.nameWidth = own_.nameWidth;
    description_.extWidth = own_.extWidth;
    RebuildMenus();
    ComputeColumns();
    if (PaneHasDirectory()) Reload(SharedEmptyText());
    // The resize is forced even at an unchanged size, because the loaded options can still carry
    // another tree width.
    Resize(own_.width, own_.height, kResizeEvenUnchanged);
    return 1;
}

void TreeDirectoryWindow::SaveOptions(const RcString& section) {
    own_.Save(section);
    description_.setName.Assign(own_.setName);
}

int TreeDirectoryWindow::SaveState(const RcString& section) {
    // The pane's state (its path, the window's place) and the own options,
    // then the window's own type and the tree's root.
    DirectoryWindow::SaveState(section);
    LockConfig();
    // Change tracking is switched off for the two writes below and put back to its earlier value,
    // all while the config lock is held.
    const int32_t tracking = g_ConfigTrackChanges;
    g_ConfigTrackChanges = 0;
    WriteConfigInt(section, GetText(kTextWindowTypeKey), own_.type);
    AutoString root(tree_.RootPath());
    WriteConfigString(section, GetText(kTextTreeRootKey), root);
    g_ConfigTrackChanges = tracking;
    UnlockConfig();
    return 1;
}

void TreeDirectoryWindow::RebuildMenus() {
    DirectoryWindow::RebuildMenus();
    if (tree_.list) tree_.list->DrawRows(0, tree_.list->GetVisibleRows());
    // An empty inner path means the tree starts at the root itself, which shows that root's icon;
    // any deeper start shows the path icon.
    SetIconId(tree_.description.innerPath.IsEmpty() ? GetRootIconId(tree_.description.rootPart, 1) : kPathIconId);
}
