// The window events, and the keys and mouse actions of the entry list.
#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "foundation/config/file_types.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/dir_entry.h"
#include "ui/controls/key_control.h"
#include "ui/input/input_loop.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/drag_item.h"
#include "ui/lists/list_box.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_list.h"
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/filewindow/file_window_work.h"

namespace {

constexpr int32_t kKeyBackspace = 8;
constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyEscape = 27;
constexpr int32_t kKeyBackslash = '\\';
constexpr int32_t kKeyAltBackspace = 260;
constexpr int32_t kKeyAltF11 = 510;

// The item mode of a file (directories are -1).
constexpr int32_t kFileItemMode = -3;

constexpr int32_t kLeftDoubleClick = 2;
constexpr int32_t kRightDoubleClick = 16;

// An action that opens a window or a wait notice takes the input loop
// over from the control that posted it.
bool TakeInputLoop() {
    // A count of zero means no control holds the input loop. The false result then keeps the
    // callers from setting kErrHandled for a loop they never released.
    if (g_InputLoopLock.count == 0) return false;
    ReleaseInputLoop();
    return true;
}

}  // namespace

// Window events and control ids share one switch, so a control's id alone picks its handler. Menu
// commands, status line events and the list input not handled here go on through the
// g_FileWindowWork table. Only the list and the header buttons pass back a result of their own.
int FileWindow::OnEvent(const ControlEvent& event) {
    switch (event.id) {
    case kEventCloseRequest: CloseView(); return 0;
    case kEventActivated: g_NewestFileWindow = GetId(); return 0;
    case kEventMousePressed:
        // The highlight of the current entry follows the input in use: a mouse press turns it off,
        // the next key turns it on again.
        if (entryList_) entryList_->SetCurrentHighlight(false);
        return 0;
    case kEventKey:
        if (entryList_) entryList_->SetCurrentHighlight(true);
        return 0;
    case kEventMenuCommand:
        g_FileWindowWork.menuCommand(*this, event.value);
        return 0;
    case kEntryListId: return OnListEvent(event);
    case kStatusLineId:
    case kMarkedStatusLineId:
        g_FileWindowWork.statusLine(*this, event);
        return 0;
    case kNameGripId:
    case kExtensionGripId:
        if (entryList_) static_cast<EntryListBox*>(entryList_)->OnGripEvent(event);
        return 0;
    default:
        // Header button ids are consecutive, one for each column code. The upper bound is
        // exclusive, so kFirstHeaderButtonId + kColumnCodeCount itself is ignored.
        if (event.id >= kFirstHeaderButtonId && event.id < kFirstHeaderButtonId + kColumnCodeCount)
            return OnHeaderEvent(event);
        return 0;
    }
}

void FileWindow::OnDrop(DragItem* item) { g_FileWindowWork.drop(*this, item); }

// One code carries both kinds of list input: values from kKeyEventCode up are keys, lower ones
// mouse actions. For example kKeyEventCode + 13 reaches OnListKey as 13, which is Enter.
int FileWindow::OnListEvent(const ControlEvent& event) {
    if (event.code >= kKeyEventCode) return OnListKey(event.code - kKeyEventCode);
    if (event.code != kLeftDoubleClick && event.code != kRightDoubleClick) {
        g_FileWindowWork.listMouse(*this, event);
        return 0;
    }
    // The loop is released before the open, which may show a window or a notice. kErrHandled is
    // set last, because OpenCurrentEntry clears the task error on its way and would wipe an
    // earlier value.
    const bool taken = TakeInputLoop();
    if (TakeRowUnderMouse(event.value2))
        OpenCurrentEntry(event.code == kRightDoubleClick ? OpenHow::kRightDoubleClick : OpenHow::kEnter);
    if (taken) SetTaskError(kErrHandled);
    return 0;
}

// The row counts from the top visible entry: with top item 40, row 3 is entry 43. A click below
// the last entry returns false and leaves the current entry as it was, so nothing opens.
bool FileWindow::TakeRowUnderMouse(int32_t row) {
    if (!entryList_) return false;
    const int32_t item = entryList_->GetTopItem() + row;
    if (item < 0 || item >= GetEntryCount()) return false;
    entryList_->SetCurrentNoScroll(item);
    return true;
}

// Keys that open, move or close take the input loop first and end in kErrHandled. A case that
// breaks early leaves taken false, and the key then has no effect at all.
int FileWindow::OnListKey(int32_t key) {
    const bool severalDirectories = description_.type == kSearchResultWindow;
    bool taken = false;
    switch (key) {
    case kKeyEnter:
        taken = TakeInputLoop();
        OpenCurrentEntry(OpenHow::kEnter);
        break;
    case kKeyAltF11:
        taken = TakeInputLoop();
        OpenCurrentEntry(OpenHow::kAltF11);
        break;
    case kKeyBackspace: {
        if (severalDirectories) break;
        AutoString full(GetFullPath());
        // A container's root goes up to the directory holding its file; a
        // bare drive has no parent.
        AutoString parent(GetDirPart(AutoString(StripContainerColon(full))));
        // Tested before the loop is taken, so at a bare drive the control keeps its input loop.
        if (parent->IsEmpty()) break;
        taken = TakeInputLoop();
        OpenPath(parent, kOpenHere, SharedEmptyText());
        break;
    }
    case kKeyEscape:
        taken = TakeInputLoop();
        CloseView();
        break;
    case kKeyBackslash:
    case kKeyAltBackspace: {
        if (severalDirectories) break;
        // The first two characters of the container part are the drive, such as C: from C:\Work.
        AutoString drive(description_.rootPart.Mid(0, 2));
        taken = TakeInputLoop();
        GoToPath(drive);
        break;
    }
    default:
        // Drive keys get the first try; what they don't use goes to the work table. Neither path
        // releases the input loop here.
        if (HandleDriveKey(key)) return 0;
        g_FileWindowWork.listKey(*this, key);
        return 0;
    }
    if (taken) SetTaskError(kErrHandled);
    return 0;
}

// The order of the tests decides what opens: a directory, then a shortcut to one, then for Enter a
// container by its name or the file menu. The other two ways probe the file's content as a
// container and fall back to the viewer. With no current entry nothing happens.
void FileWindow::OpenCurrentEntry(OpenHow how) {
    const int32_t index = GetCurrentIndex();
    const DirEntry* entry = GetEntryAt(index);
    if (!entry) return;
    AutoString full(GetFullPath());
    AutoString path(ConcatStrCStr(full, "\\"));
    AppendStr(path.Get(), entry->name);
    if (entry->IsDirectory()) {
        OpenPath(path, how == OpenHow::kRightDoubleClick ? kOpenInNewWindow : kOpenHere, SharedEmptyText());
        return;
    }
    // A shortcut to a directory opens that directory.
    AutoString target(g_FileTypeServices.resolveShellLink(path, 0));
    // A target equal to the path means there was no link to follow. A shortcut to a file also
    // falls through and is handled below under its own path.
    if (!target->Equals(path) && GetPathKind(target) == kPathDirectory) {
        if (how == OpenHow::kRightDoubleClick)
            OpenPath(target, kOpenInNewWindow, SharedEmptyText());
        else
            GoToPath(target);
        return;
    }
    // A trailing colon names the inside of a container: C:\Work\a.zip becomes C:\Work\a.zip: here.
    AutoString container(ConcatStrCStr(path, ":"));
    const WindowSerialId id = GetId();
    if (how == OpenHow::kEnter) {
        if (IsContainerNameEntry(entry->name)) {
            OpenPath(container, kOpenHere, SharedEmptyText());
            return;
        }
        // What a file runs is the file-type menu's business; the window is
        // free meanwhile.
        const int32_t caseMode = holder_.fileSystem ? holder_.fileSystem->GetCaseMode() : kCaseUndecided;
        Lock().Unlock();
        g_UiUpcalls.showFileContextMenu(path, 0, kFileItemMode, 0, caseMode);
        LockWindowBySerial(id);
        return;
    }
    // A right double click and Alt+F11 try the file as a container first.
    FileSystem* probed = OpenFileSystem(container, kCreateNever);
    SetTaskError(0);
    if (probed) {
        probed->ReleaseWhenIdle();
        if (AfterNestedDialog(0)) return;
        OpenPath(container, how == OpenHow::kRightDoubleClick ? kOpenInNewWindow : kOpenHere, SharedEmptyText());
        return;
    }
    // Files of a registered type get their type's command once the file
    // types come; until then every other file is viewed.
    RunNewCommand(kCommandViewFile, path, kFileItemMode, SharedEmptyText());
    AfterNestedDialog(0);
}
