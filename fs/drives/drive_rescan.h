#pragma once
#include <windows.h>

#include <cstdint>
// Brings the drive table up to date after the system's device-change
// messages (volumes arriving and leaving: media inserted or removed, network
// drives connected or disconnected). The two handlers run in the main
// window's message handling; they mark the drives and start RescanDrives as
// a task, which probes new drives and opens those opened at start, drops
// drives that are gone and used by nothing but the drive list, invalidates
// the volume information of refreshed drives, reads their icons again and
// tells the file windows. The system is asked through the drive table's seam
// (g_DriveSeam).

// Calls into the shell, the icon store and the windows: replaceable entries,
// each with a documented default.
struct DriveRescanHooks {
    // Asks the shell for the small and large icon of root "X:\". 1 when both
    // handles were obtained (the caller owns them). Default: 0, no icons.
    int (*extractShellIcons)(const char* root, HICON* smallIcon, HICON* largeIcon);
    // Adds an icon pair to the icon store under its lock and returns the new
    // icon id, which takes over the handles; -1 when it was not added (the
    // caller destroys the handles). Default: -1.
    int32_t (*addIcon)(HICON smallIcon, HICON largeIcon);
    // Tells the file windows that the drive table changed: drive bars of
    // windows drawn with an older drive generation are rebuilt, then the
    // windows are laid out again. Default: nothing.
    void (*driveTableChanged)(uint32_t driveGeneration);
};
extern DriveRescanHooks g_DriveRescanHooks;
void ResetDriveRescanHooks();

// How long a rescan waits for a new medium to settle before it asks the
// shell for drive icons.
constexpr uint32_t kMediumSettleMs = 4000;

// WM_DEVICECHANGE, a volume arrived (only the 26 drive bits of the unit mask
// are used). A present drive with a native drive-list file system is watched
// by it and re-read now (the main loop is woken); drives not present yet
// only ask for a rescan. Starts RescanDrives as a task when anything was
// found. Like OnDeviceRemoval it never lets another task run, so it may be
// called inside a window procedure.
void OnDeviceArrival(uint32_t unitMask);
// WM_DEVICECHANGE, a volume left: the present drives of the unit mask are
// rescanned in a task.
void OnDeviceRemoval(uint32_t unitMask);
// Compares the drives that exist now with the present drives, probes and
// opens new ones, drops vanished ones that nothing but the drive list holds
// (never fixed drives or RAM disks, nor a drive whose root is being opened),
// refreshes the drives of refreshMask (network name, volume information,
// icons) and, when the table changed, raises the volume and drive
// generations and tells the file windows. Runs inside a task; it may sleep.
void RescanDrives(uint32_t refreshMask);
// Task body of RescanDrives: the argument is the mask cast to a pointer.
void RescanDrivesTask(void* refreshMask);
