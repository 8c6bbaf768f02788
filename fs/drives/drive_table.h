#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/text/rc_string.h"
#include "foundation/containers/sorted_vector.h"
#include "fs/drives/drive_detection.h"
#include "fs/drives/drive_texts.h"
#include "fs/file_system.h"
#include "fs/drives/floppy_reservation.h"
// The layer's picture of the drive letters A: to Z:: which exist, of which
// kind, under which network name, which file system watches each, which
// drive takes temporary files. Drive index 0 is A:, 25 is Z:.
//
// Three units of their own complete the table and come with this header:
// what the system says about a drive (fs/drives/drive_detection.h, through the
// seam DriveSeam that tests replace), the display texts of drives and the
// label change (fs/drives/drive_texts.h), and the reservation of floppy drives
// (fs/drives/floppy_reservation.h). The raw floppy device, the label input
// dialog and window restoring are reached through replaceable hooks with
// working defaults.

constexpr int kDriveCount = 26;

// The drive-table kind code; the same code, as one character, begins the
// drive's display name.
enum DriveTableKind : int32_t {
    kDriveKindNone = 0,
    kDriveKindRemovable = 20,
    kDriveKindFixed = 21,
    kDriveKindSubst = 23,
    kDriveKindNetwork = 34,
    kDriveKindRamDisk = 39,
    kDriveKindCdRom = 40,
};

// Icon-store id of a drive that has none assigned yet.
constexpr int32_t kNoDriveIconId = 9051;

// Refresh states of a drive (the background job's re-reading).
constexpr int32_t kRefreshIdle = -1;
constexpr int32_t kRefreshStart = -2;    // start re-reading from the last cached listing
constexpr int32_t kRefreshRunning = -3;  // continue at the file system's refresh cursor
// Any value of 0 or more: waiting for the due time in DriveRefreshDue.
constexpr int32_t kRefreshWaiting = 0;

// Replaceable calls out of the drive table, each with a working default.
struct DriveTableHooks {
    // Raw floppy device of drive 0 (A:) or 1 (B:): open and lock the volume
    // for a disk operation. 1 on success. Defaults: succeed.
    int (*openFloppyDevice)(int drive);
    int (*lockFloppyVolume)(int drive);
    // Unlock and close. Defaults: nothing.
    void (*unlockFloppyVolume)(int drive);
    void (*closeFloppyDevice)(int drive);
    // Windows 95: the support library's FormatEnd. Default: that function.
    void (*formatEnd)();
    // Re-opens a window saved under configuration key "key" (text 765 and
    // the window's number). Default: nothing.
    void (*restoreSavedWindow)(const RcString& key, int flag);
    // The one-line input dialog: sets *result to a new string when the user
    // confirmed, leaves it null when cancelled. Default: cancel.
    void (*lineInputDialog)(RcString** result, const RcString& initial, void* owner);
};
extern DriveTableHooks g_DriveTableHooks;
void ResetDriveTableHooks();

// The stored kind code (DriveTableKind); 0 out of range.
int32_t GetDriveTableKind(int driveIndex);
void SetDriveTableKind(int driveIndex, int32_t kind);
// A new reference to the stored network name; empty when none.
[[nodiscard]] RcString GetDriveNetworkName(int driveIndex);
int HasDriveNetworkName(int driveIndex);
// Stores a copy of name; the empty text stores none.
void SetDriveNetworkName(int driveIndex, const RcString& name);
// Drops the stored network name.
void ClearDriveNetworkName(int driveIndex);

// The drive's watched file system (no reference held); null when none.
FileSystem* GetWatchedFileSystem(int driveIndex);
void SetWatchedFileSystem(int driveIndex, FileSystem* fileSystem);
// kRefreshIdle, kRefreshStart, kRefreshRunning or kRefreshWaiting.
int32_t GetDriveRefreshState(int driveIndex);
void SetDriveRefreshState(int driveIndex, int32_t state);
// The due time (coarse ticks) while the state is kRefreshWaiting.
uint32_t GetDriveRefreshDue(int driveIndex);
void SetDriveRefreshDue(int driveIndex, uint32_t due);
// State kRefreshStart: the background job re-reads the drive at its next
// pass. Does not wake the main loop.
void RequestDriveRefresh(int driveIndex);

int32_t GetDriveIconId(int driveIndex);
void SetDriveIconId(int driveIndex, int32_t iconId);

namespace DriveTable {
// Stores the drive's kind code and network name and enters it into the
// present drives. 1 for drives opened at start (SUBST, RAM disk, fixed,
// CD-ROM), 0 for network, removable and missing drives.
int ProbeDrive(int driveIndex);
}  // namespace DriveTable

// 26-bit mask of the present drives (bit 0 = A:).
uint32_t GetDriveMask();
// Whether root "X:" (any case) names a present drive.
int IsDrivePresent(const RcString& root);
int IsDriveIndexPresent(int driveIndex);
void AddPresentDrive(int driveIndex);
void RemovePresentDrive(int driveIndex);

// "X:" of drive index 0 to 25. New string.
[[nodiscard]] RcString DriveRootOf(int driveIndex);
// Drive index of a root or path beginning with a letter and ':'; -1 else.
int DriveIndexOfRoot(const RcString& path);

// 1 when path is a bare drive root "X:" of a drive whose contents can change
// without notice (its kind is not fixed, SUBST or RAM disk).
int IsUnwatchedDriveRoot(const RcString& path);

// Raised whenever a rescan changed the drive table.
uint32_t DriveGeneration();
void RaiseDriveGeneration();

// The file system in which temporary files are created (no reference
// held; it is in the drive list); null when there is none.
FileSystem* GetTempDrive();
void SetTempDrive(FileSystem* fileSystem);
// Where local copies for outside programs go; the temporary drive's root
// when the configuration gives none. The string stays the table's.
const RcString& GetTempDirectoryPath();
void SetTempDirectoryPath(const RcString& path);

// Normalised at start; the string stays the table's.
const RcString& GetSystemDirectoryPath();
const RcString& GetWindowsDirectoryPath();
// The program files directory from the machine-wide registry (texts 741,
// 742); text 743 when it is not a valid composite path.
const RcString& GetProgramFilesPath();

// The root of the first watched drive of the drive list; without one text
// 618 when a drive has that root or the drive list is empty, else the first
// drive's root. New string.
[[nodiscard]] RcString GetDefaultDriveRoot();
// SetCurrentDirectoryA with path, or "X:\" for a bare drive "X:".
int SetCurrentDirectoryTo(const RcString& path);

// Empty table: no drives, kinds 0, states idle, icon ids kNoDriveIconId,
// no floppy reservations, no temporary drive.
void ResetDriveTable();
// Frees the network names and the paths held by the table.
void FreeDriveTable();
// Reads and normalises the system, Windows and program files directories.
void LoadSystemDirectories();
