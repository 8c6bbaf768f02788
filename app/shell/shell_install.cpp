/*
 * Plugs the shell icon code and the Properties command into the service tables of other modules,
 * through small adapters that fit each table's argument order, path type and result.
 * InstallShellNamespace only sets these entries; the work happens when a module calls through
 * them.
 */
#include "app/shell/shell_install.h"

#include "app/commands/command_runner.h"
#include "app/icons/icon_store.h"
#include "app/shell/shell_icon_extract.h"
#include "app/shell/shell_icons.h"
#include "app/shell/shell_properties.h"
#include "foundation/config/file_types.h"
#include "fs/drives/drive_rescan.h"
#include "fs/listing/dir_entry.h"
#include "ui/ui_upcalls.h"

namespace {

constexpr int32_t kUsualPicture = 0;
constexpr int32_t kNoShellIcon = 0;

int FileTypeShellIcons(const RcString& path, HICON* large, HICON* small, int index) {
    return ExtractShellIcons(path.CStr(), large, small, index) ? 1 : 0;
}

// This hook passes the small handle first, while ExtractShellIcons takes the large one first. Both
// have the same type, so the compiler would not notice a missing swap.
int DriveShellIcons(const char* root, HICON* smallIcon, HICON* largeIcon) {
    return ExtractShellIcons(root, largeIcon, smallIcon, kUsualPicture) ? 1 : 0;
}

bool StoreShellIcons(const char* path, bool open, HICON* largeIcon, HICON* smallIcon) {
    return ExtractShellIcons(path, largeIcon, smallIcon, open ? kOpenFolderPicture : kUsualPicture);
}

int32_t EntryShellIconId(const RcString& path, int openIcon) {
    // Ids of shell images are -10 and below, so 0 is never one of them.
    int32_t id = kNoShellIcon;
    return GetShellIconId(path.CStr(), &id, openIcon != 0) ? id : kNoShellIcon;
}

}  // namespace

void InstallShellNamespace() {
    g_FileTypeServices.extractShellIcons = FileTypeShellIcons;
    g_DriveRescanHooks.extractShellIcons = DriveShellIcons;
    g_EntryIconServices.shellIconId = EntryShellIconId;
    g_UiUpcalls.smallImageList = ShellSmallImageList;
    g_CommandTargets.shellProperties = ShowShellProperties;
    SetShellIconSource(StoreShellIcons);
}
