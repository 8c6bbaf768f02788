// The folder tree window's events: OK checks both paths and hands the
// entries to link to the shortcut-creation dialog; Cancel and the close box
// close the view; the folders of the first menu replace the window by one
// on that folder.
#include <windows.h>

#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/file_errors.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/path_normalizer.h"
#include "ui/boxes/info_window.h"
#include "ui/boxes/message_box.h"
#include "ui/window/window_list.h"
#include "windows/description/window_description.h"
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/folder/folder_tree_menus.h"
#include "windows/folder/folder_tree_window.h"
#include "windows/shortcuts/shortcut_list_dialog.h"
#include "windows/tree/window/tree_window_services.h"
#include "windows/windowlist/window_choice.h"

namespace {

constexpr int kTextOk = 1;
constexpr int kTextPleaseWait = 202;
constexpr int kTextNothingToWorkOn = 611;
constexpr int kTextMarkFirst = 612;
constexpr int kTextCreatingShortcuts = 615;
constexpr int kTextSourceRefused = 613;
constexpr int kTextTargetRefused = 614;
constexpr int32_t kHideWindow = 1;
// The paths of the marked entries, in full.
constexpr uint32_t kMarkedFullPaths = 0;

// What the user typed, as a canonical path outside any container (its
// container part at most a drive); the empty text when it is not one.
RcString PathOutsideContainers(const RcString& typed, WindowBase* owner) {
    RcString path = NormalizePath(typed, 0, owner);
    SetTaskError(0);
    if (!path.IsEmpty() && IsValidCompositePath(path) && AutoString(GetContainerPart(path))->GetLength() <= 2)
        return path;
    path.Assign(SharedEmptyText());
    return path;
}

// The asking task deletes the box itself, so the owner's lock comes back to
// it.
void ShowOk(const RcString& text, WindowBase* owner) {
    BoxPlace place = DefaultBoxPlace();
    place.owner = owner;
    place.creatorCloses = true;
    ShowMessage1(text, GetText(kTextOk), place);
}

// The activity of the task while the shortcuts are made, given back after.
class ActivityWhile {
public:
    ActivityWhile(int32_t owner, int textId) {
        GetTaskActivity(&kind_, &owner_, &name_);
        SetTaskActivity(kTaskOperation, owner, NewStringCopy(GetText(textId)));
    }
    ~ActivityWhile() { SetTaskActivity(TaskKind(kind_), owner_, name_); }
    ActivityWhile(const ActivityWhile&) = delete;
    ActivityWhile& operator=(const ActivityWhile&) = delete;

private:
    uint32_t kind_ = 0;
    int32_t owner_ = 0;
    RcString* name_ = nullptr;
};

// The source's full path as its file system names it; the file system
// stays held for the caller.
RcString CanonicalSource(FileSystem* fileSystem, const RcString& source) {
    fileSystem->Lock();
    FileNameString inner = InnerPathFor(fileSystem, AutoString(GetInnerPart(source)));
    FileNameString normalized = fileSystem->NormalizePath(inner, 1, 0);
    const bool failed = TakeTaskError(1) != 0;
    RcString full = ConcatStr(fileSystem->RootPath(), failed ? inner : normalized);
    inner.Release();
    normalized.Release();
    fileSystem->Unlock();
    return full;
}

CountedList* SingleEntry(const RcString& path) {
    CountedList* entries = NewCountedList();
    entries->InsertAt(NewStringCopy(path), 0);
    return entries;
}

}  // namespace

int FolderTreeWindow::OnEvent(const ControlEvent& event) {
    switch (event.id) {
    case kFolderCancelButton:
    case kEventCloseRequest: CloseView(); return 0;
    case kFolderOkButton: Accept(); return 0;
    case kFolderSourceField:
    case kFolderTargetField:
    case kFolderArgumentsField:
    case kFolderAllBox: return 0;
    case kEventMenuCommand: {
        AutoString folder(FolderOfMenuCode(event.value));
        if (!folder->IsEmpty()) {
            GoToPath(folder);
            return 0;
        }
        break;
    }
    default: break;
    }
    return TreeWindow::OnEvent(event);
}

void FolderTreeWindow::GoToPath(const RcString& path) {
    auto* description = new WindowDescription(kFolderTreeType, path, GetLeft(), GetTop(), 1);
    description->width = GetClientWidth();
    description->height = GetClientHeight();
    description->settingsSource = kSettingsAlreadyLoaded;
    description->minimised = 0;
    description->entries = NewKeptTexts();
    description->entriesRelease = DeleteLineListTask;
    g_TreeWindowServices.replaceWindow(description, GetId());
}

void FolderTreeWindow::Accept() {
    AutoString source(PathOutsideContainers(AutoString(GetEditTextById(kFolderSourceField)), this));
    if (source->IsEmpty()) {
        ShowOk(GetText(kTextSourceRefused), this);
        AfterNestedDialog(0);
        return;
    }
    AutoString target(PathOutsideContainers(AutoString(GetEditTextById(kFolderTargetField)), this));
    if (target->IsEmpty()) {
        ShowOk(GetText(kTextTargetRefused), this);
        AfterNestedDialog(0);
        return;
    }
    const ActivityWhile activity(GetId(), kTextCreatingShortcuts);
    CreateShortcutsFor(source, target);
}

CountedList* FolderTreeWindow::EntriesToLink(const RcString& source, WindowBase* notice) {
    const WindowSerialId noticeId = notice->GetId();
    for (;;) {
        // The notice stands over this window: the window list opens over it,
        // with its lock held as a modal owner's.
        if (LockWindowBySerial(noticeId) != notice) return nullptr;
        int32_t serial = kNoWindow;
        const int chosen = ChooseFileWindowForPath(notice, sourceKind_, source, &serial);
        UnlockWindowBySerial(noticeId);
        SetTaskError(0);
        if (chosen < 0) return nullptr;
        if (chosen == 0) return SingleEntry(source);
        FileWindow* window = LockFileWindowBySerial(serial);
        // Gone meanwhile, or showing something else: the user is asked again.
        if (!window) continue;
        if (window->IsViewClosed() || !FileWindowShowsPath(*window, source)) {
            UnlockWindowBySerial(serial);
            continue;
        }
        CountedList* entries = window->GetEntryPaths(kMarkedFullPaths);
        UnlockWindowBySerial(serial);
        if (entries && entries->Count() > 0) return entries;
        DeleteLineListIfAny(entries);
        AutoString text(RcString{});
        text->InitCopy(GetText(kTextNothingToWorkOn));
        AppendOwned(text.Get(), ShortenPathText(source, kFsMessagePathWidth));
        AppendStr(text.Get(), GetText(kTextMarkFirst));
        if (LockWindowBySerial(noticeId) != notice) return nullptr;
        notice->Minimize(kHideWindow);
        ShowOk(text, notice);
        UnlockWindowBySerial(noticeId);
        return nullptr;
    }
}

namespace {

// Makes the shortcuts for the entries (taken over) with the dialog over the
// notice; true when every entry was handled.
bool MakeShortcuts(CountedList* entries, const RcString& targetFolder, const RcString& arguments, int32_t all,
                   WindowBase* notice, const RcString& title, int32_t iconId) {
    const WindowSerialId noticeId = notice->GetId();
    if (LockWindowBySerial(noticeId) != notice) {
        DeleteLineListIfAny(entries);
        return false;
    }
    notice->Minimize(kHideWindow);
    auto* dialog = new ShortcutListDialog(entries, targetFolder, arguments, all, notice, title, iconId);
    const WindowSerialId dialogId = dialog->GetId();
    const bool done = dialog->PrepareShortcuts() && dialog->CreateShortcuts();
    SetTaskError(0);
    if (LockWindowBySerial(dialogId) == dialog) dialog->Delete(1);
    SetTaskError(0);
    if (FindWindowBySerial(noticeId) == notice) UnlockWindowBySerial(noticeId);
    return done;
}

}  // namespace

void FolderTreeWindow::CreateShortcutsFor(const RcString& source, const RcString& targetFolder) {
    const WindowSerialId id = GetId();
    const int32_t all = GetCheckById(kFolderAllBox);
    AutoString arguments(GetEditTextById(kFolderArgumentsField));
    AutoString title(RcString{});
    title->InitCopy(GetTitle());
    const int32_t iconId = GetIconId();
    auto* notice = new InfoWindow(GetText(kTextPleaseWait), this, false);
    bool done = false;
    FileSystem* fileSystem = OpenFileSystem(AutoString(GetContainerPart(source)), kCreateNever);
    SetTaskError(0);
    if (fileSystem) {
        AutoString full(CanonicalSource(fileSystem, source));
        CountedList* entries = EntriesToLink(full, notice);
        if (entries && FindWindowBySerial(id) == this) {
            Minimize(kHideWindow);
            done = MakeShortcuts(entries, targetFolder, arguments, all, notice, title, iconId);
            if (!done && FindWindowBySerial(id) == this) Restore();
        } else {
            DeleteLineListIfAny(entries);
        }
        fileSystem->Lock();
        fileSystem->Release(1);
    }
    notice->Delete(1);
    SetTaskError(0);
    if (FindWindowBySerial(id) != this) return;
    if (done)
        CloseView();
    else
        AfterNestedDialog(0);
}
