/*
 * Hands this program's drive popup and volume label dialog to the taskbar, the file system's drive
 * menus and its drive table as function pointers. InstallDriveMenus stores the pointers and shows
 * nothing, so it has to run before those callers use them. The adapters fix the kind mask at 0 and
 * fit the signatures.
 */
#include "app/drives/drive_menus.h"

#include "app/drives/drive_popup.h"
#include "app/drives/volume_label_dialog.h"
#include "app/tray/taskbar_actions.h"
#include "fs/drives/drive_table.h"
#include "fs/recent_directories.h"
#include "ui/boxes/text_popup_menu.h"

namespace {

// Drives alone: no archive kind.
constexpr int32_t kDriveKindMask = 0;

void ShowPopupOfDrive(const RcString& drive) { ShowDrivePopup(drive, kDriveKindMask); }
int TrackDriveMenu(const RcString& lines, int bringForward) { return TrackTextPopupMenu(lines, bringForward != 0); }
RcString DriveEntries(const RcString& driveRoot) { return BuildDrivePopupText(driveRoot, kDriveKindMask); }
void RunDriveEntry(int index, const RcString& driveRoot) { RunDrivePopupChoice(kDriveKindMask, index, driveRoot); }

}  // namespace

void InstallDriveMenus() {
    g_TaskbarActionServices.showDrivePopup = ShowPopupOfDrive;
    g_DriveMenuServices = DriveMenuServices{TrackDriveMenu, DriveEntries, RunDriveEntry};
    g_DriveTableHooks.lineInputDialog = AskVolumeLabelLine;
}
