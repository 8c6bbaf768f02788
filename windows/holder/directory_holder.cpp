#include "windows/holder/directory_holder.h"

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/text/rc_string.h"
#include "fs/drives/drive_table.h"
#include "fs/file_system.h"
#include "ui/startup/dialog_metrics.h"
#include "windows/holder/drive_bar.h"
#include "windows/holder/drive_keys.h"

namespace {

// Settings word 7 names the drives that get tabs; word 8 hides all bars.
constexpr int kBarDrivesWord = 7;
constexpr int kDriveBarOptionsWord = 8;
constexpr uint32_t kHideDriveBarsBit = 0x40;
constexpr uint32_t kAllDrives = (uint32_t(1) << kDriveLetterCount) - 1;

}  // namespace

bool SettingsHideDriveBars() { return (uint32_t(g_NumericSettings[kDriveBarOptionsWord]) & kHideDriveBarsBit) != 0; }

DirectoryHolder::DirectoryHolder(WindowBase* ownerWindow, PathNavigator* ownerNavigator)
    : owner(ownerWindow), navigator(ownerNavigator) {
    showBar = !SettingsHideDriveBars();
    if (showBar) {
        const DriveBarInsets insets = GetDriveBarInsets();
        leftInset = insets.left;
        topInset = insets.top;
        bottomInset = insets.bottom;
    }
    barDriveMask = uint32_t(g_NumericSettings[kBarDrivesWord]) & kAllDrives;
}

DirectoryHolder::~DirectoryHolder() {
    // The owner window deletes its controls after its members are gone.
    if (driveBar) driveBar->ForgetHolder();
    driveBar = nullptr;
    if (!fileSystem) return;
    ReleaseListing();
    fileSystem->Lock();
    fileSystem->Release(1);
    fileSystem = nullptr;
}

void DirectoryHolder::ReleaseListing() {
    if (!listing) return;
    listing->lock.Lock();
    FileNameString path;
    path.InitCopy(listing->GetPath());
    if (listing->HasListener(&listener)) listing->RemoveListener(&listener);
    listing->lock.Unlock();
    DirListingCache* released = listing;
    listing = nullptr;
    fileSystem->Lock();
    // The holder's reference goes; the cache keeps the listing only while
    // somebody else still uses it.
    fileSystem->ReleaseListing(released);
    fileSystem->DropListing(path);
    fileSystem->Unlock();
    path.Release();
}

void DirectoryHolder::GoToPath(const RcString& path) {
    // A removable, CD-ROM or network drive root is updated as the bare
    // drive, which reads the drive afresh.
    if (IsUnwatchedDriveRoot(path)) {
        AutoString drive(path.Mid(0, 2));
        RunNewCommand(kCommandUpdateDirectory, drive, kNoMode, SharedEmptyText());
        return;
    }
    RunNewCommand(kCommandUpdateDirectory, path, kNoMode, SharedEmptyText());
}

bool DirectoryHolder::IsPresentDriveKey(int32_t key) const {
    const int32_t drive = DriveOfDriveKey(key);
    return drive >= 0 && (presentDriveMask & (uint32_t(1) << drive)) != 0;
}
