// What the file-selection dialog does with the events of its controls and
// with what is dropped on it.
#include "app/commands/command.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/text/text_table.h"
#include "ui/controls/key_control.h"
#include "ui/fields/edit_field.h"
#include "ui/fields/edit_keys.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/key_routing.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_list.h"
#include "windows/drops/file_window_drops.h"
#include "windows/holder/drive_bar_services.h"
#include "windows/items/item_commands.h"
#include "windows/keys/input_hand_over.h"
#include "windows/selection/file_dialogs_install.h"
#include "windows/selection/file_selection_dialog.h"
#include "windows/selection/file_selection_lists.h"
#include "windows/selection/file_selection_services.h"

namespace {

// Only the first command of the drop is used: it is pointed at the given path and run. A drop
// without a command does nothing.
void RunDroppedCommandOnPath(DragItem* item, const RcString& path, int32_t kind, int32_t mode) {
    Command* command = FirstDroppedCommand(*item);
    if (!command) return;
    command->SetTarget(path, kind, mode);
    g_FileWindowDropServices.runCommand(command);
}

// The browser as every other browse of the program reaches it.
bool BrowseThroughUpcall(WindowBase* owner, RcString* path, int32_t* kind, const RcString& mask,
                         const RcString& title) {
    return g_UiUpcalls.browseForDirectory(owner, path, kind, mask, title) != 0;
}

// The initialisers are positional, so their order has to follow the order of the fields in
// FileSelectionServices.
const FileSelectionServices kDefaultServices = {ShowItemContextMenu, DispatchItemCommand, BrowseThroughUpcall,
                                                RunDroppedCommandOnPath};

}  // namespace

// The event methods below call through this table instead of the functions directly, so an entry
// can be replaced at run time; ResetFileSelectionServices puts the defaults back.
FileSelectionServices g_FileSelectionServices = kDefaultServices;

void ResetFileSelectionServices() { g_FileSelectionServices = kDefaultServices; }

namespace {

// A right-button action has the code of the left-button one shifted by kRightActionShift, so the
// plain and the shifted codes can be told apart by simple comparison.
constexpr int32_t kRightClick = kActionClick << kRightActionShift;
constexpr int32_t kRightDrag = kActionDrag << kRightActionShift;
constexpr int kTextBrowserTitle = 133;

bool IsDrag(int32_t code) { return code == kActionDrag || code == kRightDrag; }

// A container row ends in a colon, as in "C:\disk.img:". The length test keeps a bare drive out:
// "C:" also ends in a colon but has only two characters.
bool IsContainerRow(const RcString& path) { return path.GetLength() > 2 && path.CStr()[path.GetLength() - 1] == ':'; }

// Drops the last character unchecked, so callers test IsContainerRow first: "C:\disk.img:" becomes
// "C:\disk.img", the path of the file that holds the container.
RcString WithoutColon(const RcString& path) { return path.Mid(0, path.GetLength() - 1); }

bool IsCommandDrop(int32_t kind) {
    return kind == kDragCommands || kind == kDragOneCommand || kind == kDragForeignCommands;
}

// The keys of both lists with a meaning of their own.
enum class ListKey { kOther, kUp, kContextMenu, kOpenCurrent, kDriveRoot, kBrowser };

// Keys that open or leave a row count only in the directory list. In the file list '-', '+', '*'
// and the Ctrl arrows come out as kOther and so go on to the drive keys and item commands.
ListKey ClassifyKey(int32_t key, bool directoryList) {
    switch (key) {
    case kKeyBackspace: return ListKey::kUp;
    case '-':
    case kKeyCtrlLeft: return directoryList ? ListKey::kUp : ListKey::kOther;
    case kKeySpace:
    case kKeyApps:
    case kKeyShiftF10: return ListKey::kContextMenu;
    case '*':
    case '+':
    case kKeyCtrlRight: return directoryList ? ListKey::kOpenCurrent : ListKey::kOther;
    case '\\':
    case kKeyAltBackspace: return ListKey::kDriveRoot;
    case kKeyCtrlG:
    case kKeyAltF10: return ListKey::kBrowser;
    default: return ListKey::kOther;
    }
}

// The item of a list under a point relative to the list's drop area; -1
// for none.
int32_t ItemUnderPoint(ListBox* list, int32_t y) {
    // Negative y needs its own test, because the division rounds towards zero and would put y = -5
    // on the first visible row. The pitch test prevents a division by zero.
    if (!list || y < 0 || list->GetPitch() <= 0) return -1;
    const int32_t row = y / list->GetPitch();
    // With a pitch of 16, y = 35 is the third visible row (2); with top item 10 that gives item
    // 12, which exists only if the list has at least 13 items.
    const int32_t item = list->GetTopItem() + row;
    return item < list->GetCount() ? item : -1;
}

}  // namespace

int FileSelectionDialog::OnEvent(const ControlEvent& event) {
    switch (event.id) {
    case kEventKey:
    case kEventMousePressed:
        // Keyboard input turns the highlight of the current row on in both lists, a mouse press
        // turns it off. Either list pointer may be null, hence the tests.
        if (directoryList_) directoryList_->SetCurrentHighlight(event.id == kEventKey);
        if (fileList_) fileList_->SetCurrentHighlight(event.id == kEventKey);
        return 0;
    case kEventCloseRequest:
        // While a modal child is open the request is ignored, so the dialog does not go away
        // beneath its child.
        if (GetModalChild()) return 0;
        Delete(1);
        SetTaskError(kErrCancelled);
        return 0;
    case kSelectionCancelId:
        // Cancelling leaves the caller's result flag at the 0 set on construction. Once Delete has
        // been called, no member is used any more.
        Delete(1);
        SetTaskError(kErrCancelled);
        return 0;
    case kSelectionOkId: Accept(); return 0;
    case kSelectionMaskEditId:
        // The file list is filtered again only on Enter or when a text is chosen, not with each
        // character typed.
        if (event.code == kEditEventCode && (event.value == kEditEnterPressed || event.value == kEditTextChosen)) {
            // SetMaskText may return after the dialog has closed, so the serial number is taken
            // beforehand and looked up before the dialog is used again.
            const WindowSerialId id = GetId();
            AutoString mask(GetEditTextById(kSelectionMaskEditId));
            if (SetMaskText(mask) && FindWindowBySerial(id) == this) FillFileList(*this, false, SharedEmptyText());
        }
        return 0;
    case kSelectionDirectoryListId:
        if (directoryList_) OnDirectoryListEvent(event);
        return 0;
    case kSelectionFileListId:
        if (fileList_) OnFileListEvent(event);
        return 0;
    default: return 0;
    }
}

void FileSelectionDialog::OnDirectoryListEvent(const ControlEvent& event) {
    const int32_t row = directoryList_->GetTopItem() + event.value2;
    // value2 counts from the top visible row: with top item 10, a value2 of 3 means row 13. It is
    // tested by itself because -1 would otherwise give row 9, which looks valid.
    const bool onRow = event.value2 >= 0 && row >= 0 && row < directoryList_->GetCount();
    if (event.code == kActionClick) {
        if (!onRow) {
            // Forgetting the row here keeps a double click on the empty part of the list from
            // accepting the dialog.
            lastClickedRow_ = -1;
            return;
        }
        const int32_t before = directoryList_->GetCurrent();
        // In directory mode a click on the row that is already current writes its path into the
        // edit again, replacing whatever has been typed there.
        if (row == before && directoryMode_) SetEditTextById(kSelectionPathEditId, AutoString(RowPath(row)));
        const WindowSerialId id = GetId();
        GoToRow(row);
        // GoToRow can end with the dialog closed. The window lookup comes first because
        // directoryList_ may be read only if this object still exists.
        if (FindWindowBySerial(id) != this || !directoryList_) return;
        // In file mode, if the current row number is the same as before the click, the change
        // handler is run explicitly, so that a repeated click still takes effect.
        if (directoryList_->GetCurrent() == before && !directoryMode_) directoryList_->OnCurrentChanged();
        lastClickedRow_ = directoryList_->GetCurrent();
        return;
    }
    if (event.code == kActionDoubleClick) {
        // The position of the double click is not looked at; what counts is whether the click
        // before it ended on a row.
        if (lastClickedRow_ != -1) Accept();
        return;
    }
    if (event.code == kRightClick) {
        // Stays in scope until the method returns and so covers the whole time the menu is open.
        const InputLoopHandOver handOver;
        if (!onRow) {
            g_FileSelectionServices.showItemContextMenu(currentDirectory_, kPathIsDirectory, GetId());
            return;
        }
        // The row is marked without GoToRow, so the menu applies to it without this method
        // changing the shown directory.
        directoryList_->SetCurrentNoScroll(row);
        g_FileSelectionServices.showItemContextMenu(AutoString(RowPath(row)), kPathIsDirectory, GetId());
        return;
    }
    if (IsDrag(event.code)) {
        if (!onRow) return;
        AutoString path(RowPath(row));
        // A container row stands for a file on disk, so it is dragged as that file, without the
        // colon; other rows are dragged as directories.
        if (IsContainerRow(path))
            g_DriveBarServices.startDrag(AutoString(WithoutColon(path)), kDragFile, kPathIsFile);
        else
            g_DriveBarServices.startDrag(path, kDragDirectory, kPathIsDirectory);
        SetTaskError(kErrCancelled);
        return;
    }
    // Key events carry the key code plus kKeyEventCode (0x1000): '-' is 0x2D and arrives as
    // 0x102D.
    if (event.code > kKeyEventCode) OnListKey(event.code - kKeyEventCode, true);
}

void FileSelectionDialog::OnFileListEvent(const ControlEvent& event) {
    const int32_t row = fileList_->GetTopItem() + event.value2;
    const bool onRow = event.value2 >= 0 && row >= 0 && row < fileList_->GetCount();
    if (event.code == kActionClick || event.code == kActionDoubleClick) {
        if (!onRow) return;
        const WindowSerialId id = GetId();
        // Clicking the file that is already current calls the change handler directly, so the
        // click still has its effect.
        if (fileList_->GetCurrent() == row)
            fileList_->OnCurrentChanged();
        else
            fileList_->SetCurrent(row, false);
        // Changing the current row may have closed the dialog, so the lookup precedes Accept.
        if (event.code == kActionDoubleClick && FindWindowBySerial(id) == this) Accept();
        return;
    }
    if (event.code == kRightClick) {
        const InputLoopHandOver handOver;
        if (!onRow) {
            g_FileSelectionServices.showItemContextMenu(currentDirectory_, kPathIsDirectory, GetId());
            return;
        }
        fileList_->SetCurrent(row, false);
        g_FileSelectionServices.showItemContextMenu(AutoString(FilePath(fileList_->GetCurrent())), kPathIsFile,
                                                    GetId());
        return;
    }
    if (IsDrag(event.code)) {
        if (onRow) g_DriveBarServices.startDrag(AutoString(FilePath(row)), kDragFile, kPathIsFile);
        SetTaskError(kErrCancelled);
        return;
    }
    if (event.code > kKeyEventCode) OnListKey(event.code - kKeyEventCode, false);
}

// A key is tried in three stages: the meanings shared by the lists, then the drive keys of the
// holder, then the item commands for the current row. The list for directoryList must exist; both
// callers test it.
void FileSelectionDialog::OnListKey(int32_t key, bool directoryList) {
    const InputLoopHandOver handOver;
    ListBox* list = directoryList ? static_cast<ListBox*>(directoryList_) : static_cast<ListBox*>(fileList_);
    const bool empty = list->GetCount() == 0;
    switch (ClassifyKey(key, directoryList)) {
    // GoToRow counts rows of the directory list, whose levels come before the subdirectories, so
    // this moves up even when the key was pressed in the file list.
    case ListKey::kUp: GoToRow(levelCount_ - 1); return;
    // ClassifyKey returns this only for the directory list, so the current item is a valid
    // argument for GoToRow.
    case ListKey::kOpenCurrent: GoToRow(list->GetCurrent()); return;
    // The first two characters are the drive, so from "C:\work\disk.img:" this goes to "C:",
    // leaving the container as well.
    case ListKey::kDriveRoot: GoToPath(AutoString(currentDirectory_.Mid(0, 2))); return;
    case ListKey::kBrowser: {
        if (directoryList && !empty) {
            BrowseForDirectory(AutoString(RowPath(list->GetCurrent())));
        } else {
            BrowseForDirectory(currentDirectory_);
        }
        return;
    }
    case ListKey::kContextMenu:
        if (directoryList) {
            if (!empty)
                g_FileSelectionServices.showItemContextMenu(AutoString(RowPath(list->GetCurrent())), kPathIsDirectory,
                                                            GetId());
        } else if (empty) {
            g_FileSelectionServices.showItemContextMenu(currentDirectory_, kPathIsDirectory, GetId());
        } else {
            g_FileSelectionServices.showItemContextMenu(AutoString(FilePath(list->GetCurrent())), kPathIsFile, GetId());
        }
        return;
    case ListKey::kOther: break;
    }
    // Comes before the item commands, so a key the holder takes as a drive key does not reach
    // them.
    if (holder_.HandleDriveKey(key)) return;
    if (directoryList) {
        if (empty) return;
        AutoString path(RowPath(list->GetCurrent()));
        const ItemRef item = {path.Get(), kItemIsDirectory, kPathIsDirectory, &SharedEmptyText(), 0};
        g_FileSelectionServices.dispatchItemCommand(GetId(), key, item);
        return;
    }
    // With no file to act on, the command gets the shown directory. An empty directory list drops
    // the key instead.
    if (empty) {
        const ItemRef item = {currentDirectory_, kItemIsDirectory, kPathIsDirectory, &SharedEmptyText(), 0};
        g_FileSelectionServices.dispatchItemCommand(GetId(), key, item);
        return;
    }
    // The local string has to outlive the dispatch, since the item holds a pointer to it.
    AutoString path(FilePath(list->GetCurrent()));
    const ItemRef item = {path.Get(), kItemIsFile, kPathIsFile, &path.Get(), 0};
    g_FileSelectionServices.dispatchItemCommand(GetId(), key, item);
}

void FileSelectionDialog::BrowseForDirectory(const RcString& start) {
    // The browser writes its choice into the string it starts from, and start may be
    // currentDirectory_ itself, so it works on a copy.
    AutoString path(RcString{});
    path->InitCopy(start);
    int32_t kind = kChooseDirectoryKind;
    const bool chosen = g_FileSelectionServices.browseDirectory(this, &path.Get(), &kind, SharedEmptyText(),
                                                                GetText(kTextBrowserTitle));
    // Runs after a cancelled browse too, and before any other use of the dialog; a nonzero answer
    // ends the method at once.
    if (AfterNestedDialog(0)) return;
    if (chosen && !path->IsEmpty()) ChangeDirectory(path);
}

// --- drops

void FileSelectionDialog::OnDrop(DragItem* item) {
    if (!item) return;
    // The order of the tests decides: commands are handled before the edits, so a command dropped
    // on the path edit is run and not inserted as text.
    if (item->target == kDriveBarControlId) {
        holder_.OnDriveBarDrop(item);
        return;
    }
    if (IsCommandDrop(item->kind)) {
        DropCommands(item);
        return;
    }
    // The data is read as a path only for these two kinds. For others the pointer stays null,
    // which the later tests use to recognise a single file or directory.
    const RcString* dropped = item->kind == kDragFile || item->kind == kDragDirectory
                                  ? static_cast<const RcString*>(item->data)
                                  : nullptr;
    if (item->target == kSelectionMaskEditId && dropped) {
        SetEditTextById(kSelectionMaskEditId, AutoString(GetNamePart(AutoString(GetInnerPart(*dropped)))));
        return;
    }
    if (item->target == kSelectionPathEditId) {
        DropIntoEditById(kSelectionPathEditId, *item);
        return;
    }
    // A file list is copied wherever it lands apart from the targets handled above; other items
    // are copied only when dropped on one of the two lists.
    if (item->kind == kDragFileList || item->target == kSelectionDirectoryListId ||
        item->target == kSelectionFileListId) {
        AutoString target(CopyTargetUnder(*item));
        g_FileWindowDropServices.runCopyForDrop(item, target);
        return;
    }
    if (!dropped) return;
    // A single item dropped elsewhere is shown. A file is entered as a container by adding the
    // colon, "C:\disk.img" becoming "C:\disk.img:".
    if (item->kind == kDragDirectory)
        GoToPath(*dropped);
    else
        GoToPath(AutoString(ConcatStrCStr(*dropped, ":")));
}

void FileSelectionDialog::DropCommands(DragItem* item) {
    if (item->target == kSelectionFileListId) {
        const int32_t file = ItemUnderPoint(fileList_, item->y);
        if (file >= 0) {
            g_FileSelectionServices.runDroppedCommandOnPath(item, AutoString(FilePath(file)), kItemIsFile, kPathIsFile);
            return;
        }
    }
    if (item->target == kSelectionDirectoryListId) {
        const int32_t row = ItemUnderPoint(directoryList_, item->y);
        if (row >= 0) {
            AutoString path(RowPath(row));
            // Commands see a container row as the file itself, so the colon is removed and the
            // kind is file, as when dragging.
            if (IsContainerRow(path))
                g_FileSelectionServices.runDroppedCommandOnPath(item, AutoString(WithoutColon(path)), kItemIsFile,
                                                           kPathIsFile);
            else
                g_FileSelectionServices.runDroppedCommandOnPath(item, path, kItemIsDirectory, kPathIsDirectory);
            return;
        }
    }
    // Reached for drops outside the lists and for points below the last row.
    g_FileSelectionServices.runDroppedCommandOnPath(item, currentDirectory_, kItemIsDirectory, kPathIsDirectory);
}

RcString FileSelectionDialog::CopyTargetUnder(const DragItem& item) const {
    if (item.target == kSelectionDirectoryListId) {
        const int32_t row = ItemUnderPoint(directoryList_, item.y);
        // A container row keeps its colon here, unlike in DropCommands, so that the copy goes into
        // the container.
        if (row >= 0) return RowPath(row);
    }
    if (item.target == kSelectionFileListId) {
        const int32_t file = ItemUnderPoint(fileList_, item.y);
        if (file >= 0) {
            AutoString path(FilePath(file));
            // A file whose name marks it as a container becomes a target inside it; on any other
            // file the drop goes to the shown directory.
            if (IsContainerNameEntry(AutoString(GetNamePart(path)))) return ConcatStrCStr(path, ":");
        }
    }
    // The caller receives a string of its own, as from RowPath, and not the member.
    RcString target;
    target.InitCopy(currentDirectory_);
    return target;
}
