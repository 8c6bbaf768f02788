#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/text/rc_string.h"
// Raw access to the floppy drives A: and B: below the file system, for the
// floppy format and the floppy copy: the drive type, locking the volume,
// formatting, verifying, reading and writing tracks and sectors, with their
// error messages and retry questions. Windows 95 goes through the VWIN32
// device (and the support library's Format for the non-standard layouts);
// Windows NT through the raw drive device "\\.\A:" and the disk and volume
// controls. The system calls go through platform/floppy_device.h, where an
// image file can stand in for the disk. Every device call runs on a worker
// thread while the calling task yields.
//
// Drives are 0 (A:) and 1 (B:); formats are 0 to 7 (FloppyFormatTable),
// or -1 for an unknown disk, whose track length counts as 0 so that only
// the first sectors can be addressed. Sectors on a track count from 1.

// The register block exchanged with the VWIN32 device; bit 0 of flags is
// the carry (set = failure), after a failed DOS call AX holds the DOS error.
struct Vwin32Registers {
    uint32_t ebx;
    uint32_t edx;
    uint32_t ecx;
    uint32_t eax;
    uint32_t edi;
    uint32_t esi;
    uint32_t flags;
};
static_assert(sizeof(Vwin32Registers) == 28, "the VWIN32 register block is 28 bytes");

// Control codes of the VWIN32 device.
constexpr DWORD kVwin32DosIoctl = 1;       // INT 21h, AX = 440Dh
constexpr DWORD kVwin32AbsoluteRead = 2;   // INT 25h
constexpr DWORD kVwin32AbsoluteWrite = 3;  // INT 26h
constexpr DWORD kVwin32BiosDisk = 4;       // INT 13h

#pragma pack(push, 1)
// The BIOS parameter block of a disk format (25 bytes).
struct BiosParameterBlock {
    uint16_t bytesPerSector;
    uint8_t sectorsPerCluster;
    uint16_t reservedSectors;
    uint8_t fatCount;
    uint16_t rootEntries;
    uint16_t totalSectors;
    uint8_t mediaByte;
    uint16_t sectorsPerFat;
    uint16_t sectorsPerTrack;
    uint16_t heads;
    uint32_t hiddenSectors;
    uint32_t largeTotalSectors;
};
// A DOS device-parameter block (40 bytes), as set for a format.
struct FloppyDeviceParams {
    uint8_t specialFunctions;
    uint8_t deviceType;
    uint16_t deviceAttributes;
    uint16_t cylinders;
    uint8_t mediaType;
    BiosParameterBlock bpb;
    uint8_t reserved[6];
    uint16_t trackLayoutCount;
};
#pragma pack(pop)
static_assert(sizeof(BiosParameterBlock) == 25, "BPB is 25 bytes");
static_assert(sizeof(FloppyDeviceParams) == 40, "device parameters are 40 bytes");

constexpr int kFloppyFormatCount = 8;
// Formats: 0 360 KB 5.25-inch, 1 1.2 MB 5.25-inch, 2 1.44 MB on a 1.2 MB
// drive, 3 720 KB, 4 1.44 MB, 5 to 7 1.68 MB (1, 2 and 4 sectors per
// cluster).
extern const FloppyDeviceParams FloppyFormatTable[kFloppyFormatCount];
// The BIOS diskette parameter table of each format (11 bytes).
extern const uint8_t kDisketteParameterTables[kFloppyFormatCount][11];
// The sector number at position n (from 0) of a track of the format:
// 1, 2, 3 ...; interleaved for 21-sector tracks and for format 2.
int FloppyTrackSectorNumber(int format, int position);
// Sectors per track of the format; 0 for format -1 (or out of range).
int FloppySectorsPerTrack(int format);

// Device access.
int OpenVwin32Device();
// DeviceIoControl on a worker thread; the call's GetLastError value is
// restored on the calling thread.
BOOL DeviceIoControlBlocking(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                             DWORD* returned, OVERLAPPED* overlapped);
// 1 when the call succeeded and the carry is clear.
int CallVwin32(DWORD code, Vwin32Registers* registers);
int OpenFloppyDevice(int drive);
void CloseFloppyDevice(int drive);
// kind 1: the shared lock for reading the drive type; kind 0: the full
// lock for formatting and writing.
constexpr int kFloppyLockFull = 0;
constexpr int kFloppyLockShared = 1;
int LockFloppyVolume(int drive, int kind);
int UnlockFloppyVolume(int drive, int kind);

// The drive type (platform/floppy_device.h: 0 none ... 4 3.5-inch 1.44 MB),
// asked of the system once per drive.
int GetFloppyDriveType(int drive);
// Forgets the cached drive types (tests, and after the drives changed).
void ForgetFloppyDriveTypes();
// 1 when the format suits the drive; else task error 11021 and a message.
int CheckFloppyFormatSupported(int format, int drive);

// Track and sector operations: 1 on success; else 0 and the task error.
int FormatFloppyTrack(int cylinder, int head, int format, int drive);
int SetFloppyDeviceParams(int format, int drive);
int VerifyFloppyTrack(int cylinder, int firstSector, int count, int head, int format, int drive, void* buffer);
int WriteFloppySectors(int cylinder, int firstSector, int count, int head, int format, int drive,
                       const void* buffer, int report);
// purpose: 0 silent, 1 failures reported as reading, 2 as verifying.
constexpr int kFloppyReadSilent = 0;
constexpr int kFloppyReadReport = 1;
constexpr int kFloppyReadVerify = 2;
int ReadFloppySectors(int cylinder, int firstSector, int count, int head, int format, int drive, void* buffer,
                      int purpose);

// The system area of a blank FAT12 disk of the format, as the first 21
// sectors of the disk (kFat12BootAreaBytes, whatever the track length): the
// boot sector (the format's BIOS parameter block, a volume serial number
// from the local date and time mixed with value1 and value2, the label
// "NO NAME", the boot code that asks for a system disk), the heads of both
// FATs and zeros for everything else. Gives the serial number; for a format
// outside 0 to 7 the buffer is all zeros and the result 0.
constexpr int kFat12BootAreaBytes = 10752;
uint32_t BuildFat12BootSector(uint8_t* buffer, int format, int32_t value1, int32_t value2);
// Sectors of the system area of a format: the boot sector, both FATs and
// the root directory; 0 for formats outside 0 to 7.
int Fat12SystemSectors(int format);

// The DOS error in AX as text (text 71 after it); empty when none.
RcString GetDosErrorText(const Vwin32Registers& registers);
// The text of a failure status of the support library's Format.
RcString GetFormatErrorText(int status);

// Fills the drive table's floppy hooks (open, full lock, unlock, close).
void InstallRawFloppyHooks();
