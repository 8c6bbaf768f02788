/*
 * Connects the file-selection dialog and the directory browser to the hooks through which the rest
 * of the program reaches them. Both choosers run to their end inside a constructor call, so the
 * Run functions can read the outcome from local variables right after it. The installation also
 * chains the dialogs' refresh behind the drive-table hook that was set before and registers the
 * module that creates and destroys the list of open dialogs.
 */
#include "windows/selection/file_dialogs_install.h"

#include "app/startup/saved_windows.h"
#include "app/startup/start_entries.h"
#include "foundation/text/rc_string.h"
#include "fs/drives/drive_rescan.h"
#include "fs/listing/in_use_marking.h"
#include "ui/ui_upcalls.h"
#include "windows/browser/directory_browser_dialog.h"
#include "windows/selection/file_dialog_list.h"
#include "windows/selection/file_selection_dialog.h"

namespace {

constexpr int kFileSelectionDialogsModule = 9;

// What the drive rescan told before the dialogs joined in (the placement's
// relayout of the file windows).
void (*g_EarlierDriveTableChanged)(uint32_t) = nullptr;

void RefreshAfterDriveTableChanged(uint32_t driveGeneration) {
    // The earlier hook still gets its call, and gets it before the dialogs refresh.
    if (g_EarlierDriveTableChanged) g_EarlierDriveTableChanged(driveGeneration);
    RefreshDialogsAfterDriveScan();
}

int BrowseForPath(WindowBase* window, RcString* path, int32_t* kind, const RcString& filter, const RcString& title) {
    return RunFileSelection(window, path, kind, filter, title) ? 1 : 0;
}

int BrowseForDirectory(WindowBase* window, RcString* path, int32_t* kind, const RcString& filter,
                       const RcString& title) {
    return RunDirectoryBrowser(window, path, kind, filter, title) ? 1 : 0;
}

}  // namespace

bool RunFileSelection(WindowBase* owner, RcString* path, int32_t* kind, const RcString& mask, const RcString& title) {
    // The flag lives here because the dialog is already freed when it is read. It stays 0 unless
    // the dialog accepts a selection.
    int32_t chosen = 0;
    // The dialog runs inside its constructor and frees itself at its close.
    new BrowseDialog(path, kind, mask, title, &chosen, owner);
    return chosen == 1;
}

bool RunDirectoryBrowser(WindowBase* owner, RcString* path, int32_t* kind, const RcString& mask,
                         const RcString& title) {
    AutoString result(RcString{});
    // The browser writes to this separate text, so an empty result means that nothing was chosen
    // and the caller's path stays as it was.
    result->InitCopy(SharedEmptyText());
    DirectoryBrowserRequest request = {path, &result.Get(), kind, {}, {}, owner};
    request.maskText.InitCopy(mask);
    request.title.InitCopy(title);
    // Like the file selection, the browser runs inside its constructor.
    new DirectoryBrowserDialog(request);
    request.maskText.Release();
    request.title.Release();
    if (result->IsEmpty()) return false;
    path->Assign(result);
    return true;
}

void InstallFileDialogs() {
    g_UiUpcalls.browseForPath = BrowseForPath;
    g_UiUpcalls.browseForDirectory = BrowseForDirectory;
    g_SavedWindowOpeners.reloadDialog = StartReloadDialogTask;
    g_ContainerReleaseHooks.releasePathInFileDialogs = ReleaseDialogsOnPath;
    // A second installation must not store RefreshAfterDriveTableChanged as its own predecessor,
    // or the function would call itself without end.
    if (g_DriveRescanHooks.driveTableChanged != RefreshAfterDriveTableChanged) {
        g_EarlierDriveTableChanged = g_DriveRescanHooks.driveTableChanged;
        g_DriveRescanHooks.driveTableChanged = RefreshAfterDriveTableChanged;
    }
    g_AppModules[kFileSelectionDialogsModule] =
        AppModule{"file-selection dialogs", CreateFileSelectionDialogList, DestroyFileSelectionDialogList};
}
