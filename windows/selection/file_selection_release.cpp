// The file-selection dialog gives way to an operation that takes its
// directory away (a delete, a disk copy, a format): instead of closing it
// lets go of the directory, shows a notice and leaves a section for the
// restore that follows the operation, which shows the directory again.
// While the program ends it writes nothing: it closes next, and a section
// naming it could not be matched by the next start.
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "app/startup/saved_windows.h"
#include "fs/drives/drive_table.h"
#include "fs/file_system.h"
#include "ui/boxes/info_window.h"
#include "ui/window/window_list.h"
#include "windows/filewindow/saved_state_section.h"
#include "windows/selection/file_dialog_list.h"
#include "windows/selection/file_selection_dialog.h"
#include "windows/selection/file_selection_lists.h"

namespace {

constexpr int kTextReleaseNotice = 641;
constexpr int kTextWindowTypeKey = 76;
constexpr int kTextDialogKey = 642;

// The notice a released dialog shows, and the dialog.
struct ReleaseNotice {
    WindowSerialId dialog;
    WindowSerialId notice;
};

// Waits for the reload to close the notice; when it does not come, the
// notice goes and the dialog shows the default drive root.
void CloseReleaseNoticeTask(void* argument) {
    const ReleaseNotice watched = *static_cast<ReleaseNotice*>(argument);
    delete static_cast<ReleaseNotice*>(argument);
    for (int32_t look = 0; look < kReleaseNoticeLooks; ++look) {
        if (!FindWindowBySerial(watched.notice)) return;
        SleepTask(kReleaseNoticeLookMs);
    }
    // A dialog that closed took its notice with it.
    FileSelectionDialog* dialog = LockFileSelectionDialog(watched.dialog);
    if (!dialog) return;
    if (dialog->NoticeWindowId() == watched.notice && dialog->CloseReleaseNotice()) dialog->AfterNestedDialog(0);
    SetTaskError(0);
    if (FindFileSelectionDialog(watched.dialog) == dialog) UnlockWindowBySerial(watched.dialog);
}

}  // namespace

int FileSelectionDialog::SaveState(const RcString& section) {
    if (g_UserInterfaceEnding) return 0;
    LetGoOfDirectory();
    if (holder_.fileSystem) {
        holder_.fileSystem->Lock();
        holder_.fileSystem->Release(1);
        holder_.fileSystem = nullptr;
    }
    reloadPending_ = true;
    EmptySelectionLists(*this);
    bool noticeOpened = false;
    if (!GetModalChild()) {
        // The notice is the dialog's modal child, so the close request
        // that follows is ignored. Making it gives the dialog's lock away;
        // the caller holds it again as before.
        auto* notice = new InfoWindow(GetText(kTextReleaseNotice), this, false);
        notice->Restore();
        Lock().LockRecursive();
        noticeWindowId_ = notice->GetId();
        noticeOpened = true;
    }
    {
        const SavedStateSection saving(section);
        WriteConfigInt(section, GetText(kTextWindowTypeKey), kSavedFileDialog);
        WriteConfigInt(section, GetText(kTextDialogKey), GetId());
    }
    if (noticeOpened)
        CreateTask(CloseReleaseNoticeTask, new ReleaseNotice{GetId(), noticeWindowId_}, kTaskOrdinary);
    return 1;
}

int FileSelectionDialog::AfterNestedDialog(intptr_t configLocked) {
    if (!reloadPending_) return 0;
    reloadPending_ = false;
    if (configLocked) UnlockConfig();
    const WindowSerialId id = GetId();
    AutoString root(GetDefaultDriveRoot());
    ChangeDirectory(root);
    if (TakeTaskError(0) != 0 || FindFileSelectionDialog(id) != this) return 1;
    ApplyDirectoryRow(*this);
    if (configLocked) LockConfig();
    return 0;
}

bool FileSelectionDialog::CloseReleaseNotice() {
    const WindowSerialId id = GetId();
    const WindowSerialId noticeId = noticeWindowId_;
    noticeWindowId_ = -1;
    WindowBase* notice = noticeId == -1 ? nullptr : LockWindowBySerial(noticeId);
    if (!notice) return true;
    // The notice takes the dialog's lock back for its closer as it goes,
    // so the closer lets go of it first (the lock SaveState took after
    // making the notice ends here). A dialog on its way out is no longer
    // listed and gets nothing back.
    const bool listed = FindWindowBySerial(id) == this;
    if (listed) Lock().Unlock();
    notice->Delete(1);
    return listed && FindFileSelectionDialog(id) == this;
}

void FileSelectionDialog::ReloadAfterRelease() {
    if (!reloadPending_) return;
    reloadPending_ = false;
    const WindowSerialId id = GetId();
    AutoString shown(RcString{});
    shown->InitCopy(currentDirectory_);
    ChangeDirectory(shown);
    if (FindFileSelectionDialog(id) != this) return;
    ApplyDirectoryRow(*this);
    // A directory that could not be shown while the notice was open is
    // given up now: the default drive root.
    if (CloseReleaseNotice()) AfterNestedDialog(0);
}
