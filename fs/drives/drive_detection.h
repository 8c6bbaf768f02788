#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/text/rc_string.h"
// What the system says about a drive letter: its type, the path a SUBST
// drive stands for (followed through SUBST drives onto SUBST drives), and
// the share and server of a network drive. Everything is asked through one
// seam (DriveSeam), so tests can add and remove drives, fake SUBST targets
// and network names. Part of the drive table (fs/drives/drive_table.h).

// What GetDriveKind reports.
enum DriveKind : int32_t {
    kDriveNone = 0,
    kDriveSubst = 1,
    kDriveNetwork = 2,
    kDriveRamDisk = 3,
    kDriveFixed = 4,
    kDriveRemovable = 5,
    kDriveCdRom = 6,
};

// The system as the drive table sees it. Every entry has a default that asks
// the real system; tests replace single entries.
struct DriveSeam {
    DWORD (*getLogicalDrives)();
    UINT (*getDriveType)(const char* root);  // root "X:\"
    // QueryDosDeviceA: characters stored (0 on failure).
    DWORD (*queryDosDevice)(const char* deviceName, char* buffer, DWORD size);
    // Windows 95 only: buffer holds "X:\" and receives the OEM target (empty
    // when the drive is not a SUBST drive); size bytes are available.
    // Default: the Windows 95 support library's GetSubst.
    int (*getSubstWin95)(char* buffer, uint32_t size);
    // The network library: 1 when the three enumeration calls below can be
    // used. Default: loads MPR.DLL once by name and binds them.
    int (*loadNetworkLibrary)();
    DWORD (*openEnum)(DWORD scope, DWORD type, DWORD usage, NETRESOURCEA* resource, HANDLE* handle);
    DWORD (*enumResource)(HANDLE handle, DWORD* count, void* buffer, DWORD* bufferSize);
    DWORD (*closeEnum)(HANDLE handle);
};
extern DriveSeam g_DriveSeam;
void ResetDriveSeam();

// 0 none, 1 SUBST, 2 network, 3 RAM disk, 4 fixed, 5 removable, 6 CD-ROM.
int32_t GetDriveKind(int driveIndex);
// 1 and *target (a new string, the normalised composite path the drive
// stands for) when root "X:" is a SUBST drive; else 0 and *target empty.
// *target must not hold a string (it is initialised here).
int GetSubstTarget(const RcString& root, RcString* target);
// "share<text 658>server" of network drive driveIndex from the network
// library; the empty text when it cannot be found. New string.
[[nodiscard]] RcString GetNetworkDriveName(int driveIndex);
