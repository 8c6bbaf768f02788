#include "fs/drives/drive_rescan.h"

#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/tasks/upcalls.h"
#include "fs/drives/drive_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/file_system_layer.h"

namespace {

constexpr uint32_t kAllDrivesMask = (1u << kDriveCount) - 1;

int NoShellIcons(const char*, HICON*, HICON*) { return 0; }
int32_t NoIconStore(HICON, HICON) { return -1; }
void NoFileWindows(uint32_t) {}

const DriveRescanHooks kDefaultHooks = {NoShellIcons, NoIconStore, NoFileWindows};

FileSystem* DriveListFileSystem(int driveIndex) {
    return FindDriveFileSystem(static_cast<char>('A' + driveIndex));
}

bool RootBeingOpened(int driveIndex) {
    RcString root = DriveRootOf(driveIndex);
    int opening = IsRootBeingOpened(root);
    root.Release();
    return opening != 0;
}

// Forgets everything the table knows of a drive that left.
void ForgetDrive(int driveIndex) {
    RemovePresentDrive(driveIndex);
    SetDriveTableKind(driveIndex, kDriveKindNone);
    ClearDriveNetworkName(driveIndex);
}

// A vanished drive whose file system only the drive list holds leaves the
// list. Fixed drives and RAM disks stay (they come back), and so does the
// temporary drive, which the layer keeps using without a reference. The
// list's reference is handed to *dropped, released after the no-switch
// region, since destroying a file system may switch tasks.
bool DropVanishedDrive(int driveIndex, FileSystem* listed, FileSystem** dropped) {
    if (listed->GetReferenceCount() != 1 || listed->IsLocked()) return false;
    int32_t kind = GetDriveTableKind(driveIndex);
    if (kind == kDriveKindFixed || kind == kDriveKindRamDisk || listed == GetTempDrive()) return false;
    listed->AddRef();
    RemoveDriveFileSystem(listed);
    *dropped = listed;
    ForgetDrive(driveIndex);
    SetDriveRefreshState(driveIndex, kRefreshIdle);
    SetWatchedFileSystem(driveIndex, nullptr);
    return true;
}

void RereadNetworkName(int driveIndex) {
    if (GetDriveTableKind(driveIndex) != kDriveKindNetwork) return;
    RcString name = GetNetworkDriveName(driveIndex);
    SetDriveNetworkName(driveIndex, name);
    name.Release();
}

// Opens a drive that is opened at start: a SUBST file system joins the drive
// list with the open's reference; a native one is there already.
void OpenNewDrive(int driveIndex) {
    RcString root = DriveRootOf(driveIndex);
    FileSystem* fileSystem = OpenFileSystem(root, kCreateNever);
    root.Release();
    if (!fileSystem) {
        SetTaskError(kErrNone);
        return;
    }
    if (GetDriveTableKind(driveIndex) != kDriveKindCdRom) {
        fileSystem->SetListingPolicy(WatchedListingPolicy());
    }
    if (fileSystem->GetKind() & kFsKindSubst) {
        AddDriveFileSystem(fileSystem);
        return;
    }
    fileSystem->Lock();
    fileSystem->Release(1);
}

// The shell's icons of each drive of the mask go into the icon store.
void ReadDriveIcons(uint32_t iconMask) {
    for (int driveIndex = 0; driveIndex < kDriveCount; ++driveIndex) {
        if (!(iconMask & (1u << driveIndex))) continue;
        char root[4] = {static_cast<char>('A' + driveIndex), ':', '\\', 0};
        HICON smallIcon = nullptr;
        HICON largeIcon = nullptr;
        if (!g_DriveRescanHooks.extractShellIcons(root, &smallIcon, &largeIcon)) continue;
        int32_t iconId = g_DriveRescanHooks.addIcon(smallIcon, largeIcon);
        if (iconId >= 0) {
            SetDriveIconId(driveIndex, iconId);
        } else {
            if (smallIcon) DestroyIcon(smallIcon);
            if (largeIcon) DestroyIcon(largeIcon);
        }
    }
}

void StartRescan(uint32_t refreshMask) {
    CreateTask(RescanDrivesTask, reinterpret_cast<void*>(static_cast<uintptr_t>(refreshMask)), kTaskOrdinary);
}

}  // namespace

DriveRescanHooks g_DriveRescanHooks = kDefaultHooks;

void ResetDriveRescanHooks() { g_DriveRescanHooks = kDefaultHooks; }

// Both handlers run inside the main window's message handling: they leave
// their region without a switch, so no other task runs inside the system's
// call, and the drive-list pointer is used before anything can drop it.
void OnDeviceArrival(uint32_t unitMask) {
    EnterNoSwitch();
    unitMask &= kAllDrivesMask;
    uint32_t rescanMask = 0;
    bool woken = false;
    for (int driveIndex = 0; driveIndex < kDriveCount; ++driveIndex) {
        uint32_t bit = 1u << driveIndex;
        if (!(unitMask & bit) || !IsDriveIndexPresent(driveIndex)) continue;
        FileSystem* listed = DriveListFileSystem(driveIndex);
        if (listed && listed->GetKind() == kFsKindNative) {
            SetWatchedFileSystem(driveIndex, listed);
            RequestDriveRefresh(driveIndex);
            woken = true;
        }
        rescanMask |= bit;
    }
    if (woken) g_Upcalls.wakeMainLoop();
    // A drive that is not present yet is found by the rescan itself.
    if (unitMask != 0) StartRescan(rescanMask);
    LeaveNoSwitchNoYield();
}

void OnDeviceRemoval(uint32_t unitMask) {
    EnterNoSwitch();
    uint32_t rescanMask = unitMask & GetDriveMask() & kAllDrivesMask;
    if (rescanMask != 0) StartRescan(rescanMask);
    LeaveNoSwitchNoYield();
}

void RescanDrives(uint32_t refreshMask) {
    uint32_t openMask = 0;
    uint32_t iconMask = 0;
    bool changed = false;
    FileSystem* dropped[kDriveCount] = {};
    FileSystem* refreshed[kDriveCount] = {};

    EnterNoSwitch();
    uint32_t existing = static_cast<uint32_t>(g_DriveSeam.getLogicalDrives()) & kAllDrivesMask;
    uint32_t present = GetDriveMask();
    for (int driveIndex = 0; driveIndex < kDriveCount; ++driveIndex) {
        uint32_t bit = 1u << driveIndex;
        FileSystem* listed = DriveListFileSystem(driveIndex);
        if ((existing & bit) && !(present & bit)) {
            if (DriveTable::ProbeDrive(driveIndex)) openMask |= bit;
            if (GetDriveTableKind(driveIndex) != kDriveKindNone) iconMask |= bit;
            changed = true;
        } else if (!(existing & bit) && (present & bit)) {
            if (!listed) {
                // An open of the root in progress decides when it ends.
                if (!RootBeingOpened(driveIndex)) {
                    ForgetDrive(driveIndex);
                    changed = true;
                }
            } else if (DropVanishedDrive(driveIndex, listed, &dropped[driveIndex])) {
                listed = nullptr;
                changed = true;
            }
        }
        if ((refreshMask & bit) && GetDriveTableKind(driveIndex) != kDriveKindNone) {
            RereadNetworkName(driveIndex);
            iconMask |= bit;
            changed = true;
            if (listed) {
                listed->AddRef();
                refreshed[driveIndex] = listed;
            }
        }
    }
    LeaveNoSwitch();

    for (int driveIndex = 0; driveIndex < kDriveCount; ++driveIndex) {
        if (FileSystem* fileSystem = dropped[driveIndex]) {
            fileSystem->Lock();
            fileSystem->Release(1);
        }
        if (FileSystem* fileSystem = refreshed[driveIndex]) {
            fileSystem->Lock();
            fileSystem->InvalidateVolumeInfo();
            SetTaskError(kErrNone);
            fileSystem->Release(1);
        }
    }
    // New drives are not watched for changes: the watcher keeps its start set.
    for (int driveIndex = 0; driveIndex < kDriveCount; ++driveIndex) {
        if (openMask & (1u << driveIndex)) OpenNewDrive(driveIndex);
    }
    for (int driveIndex = 0; driveIndex < kDriveCount; ++driveIndex) {
        if ((iconMask & (1u << driveIndex)) && GetDriveIconId(driveIndex) <= 0) {
            SetDriveIconId(driveIndex, kNoDriveIconId);
        }
    }
    if (iconMask != 0) {
        SleepTask(kMediumSettleMs);
        ReadDriveIcons(iconMask);
    }
    if (changed) {
        RaiseVolumeGeneration();
        RaiseDriveGeneration();
        g_DriveRescanHooks.driveTableChanged(DriveGeneration());
    }
}

void RescanDrivesTask(void* refreshMask) {
    RescanDrives(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(refreshMask)));
}
