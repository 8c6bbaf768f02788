#pragma once
#include <windows.h>

#include <cstdint>
// The floppy drives below the file system: the few system calls that raw
// floppy access makes (CreateFileA of "\\.\A:" or "\\.\vwin32",
// DeviceIoControl with the disk and volume controls or the VWIN32 codes,
// SetFilePointer, ReadFile, WriteFile and CloseHandle, each under its own
// name with a Floppy prefix), and the Windows 95 support library's Format.
//
// Each call goes to the system, unless the drive is an image drive: a floppy
// drive whose disk is an image file. Image drives answer the same calls the
// way a drive would (drive type, geometry from the image size, track
// formatting that fills with 0xF6, verifying, reading and writing sectors,
// write protection, no disk, bad sectors, disk changes), so the code above
// cannot tell. A drive is an image drive when configured (tests), or under
// Wine, which has no floppy controls: there drive A: or B: is used when its
// raw device opens or a VWIN32 call names it. Wine mapping for a test:
//   ln -s /path/disk.img "$WINEPREFIX/dosdevices/a::"   raw device = image
//   ln -s /path/folder   "$WINEPREFIX/dosdevices/a:"    file access (a folder:
//                         Wine mounts no images; loop-mount the image there
//                         where allowed, or open it as a disk image)
//   wine reg add 'HKLM\Software\Wine\Drives' /v a: /d floppy /f
// before the wineserver starts. CreateFileA("\\.\A:") then opens the image
// file and the image drive adds the controls Wine lacks. A test inside one
// program calls ConfigureFloppyImage instead.
//
// One operation uses a drive at a time (the caller holds the drive's
// reservation); the configuration calls are made while no operation runs.

// Drive types of the floppy drives: 0 none, 1 5.25-inch 360 KB, 2 5.25-inch
// 1.2 MB, 3 3.5-inch 720 KB, 4 3.5-inch 1.44 MB.
constexpr int kFloppyDriveNone = 0;
constexpr int kFloppyDrive360 = 1;
constexpr int kFloppyDrive1200 = 2;
constexpr int kFloppyDrive720 = 3;
constexpr int kFloppyDrive1440 = 4;

constexpr uint32_t kFloppySectorSize = 512;
// The byte a formatted sector holds.
constexpr uint8_t kFloppyFillByte = 0xF6;
// At most this many bad sectors are kept per drive.
constexpr int kFloppyMaxBadSectors = 64;

// The disk layout an image size stands for: 360 KB (40 x 2 x 9), 720 KB
// (80 x 2 x 9), 1.2 MB (80 x 2 x 15), 1.44 MB (80 x 2 x 18), 1.68 MB
// (80 x 2 x 21). 1 and the layout for those sizes, else 0.
struct FloppyGeometry {
    int cylinders;
    int heads;
    int sectorsPerTrack;
};
int FloppyGeometryOfSize(uint64_t imageSize, FloppyGeometry* geometry);

// Makes drive 0 (A:) or 1 (B:) an image drive on the image file imagePath
// (created empty when missing: an unformatted disk), of the given drive
// type (1 to 4; 0 picks it from the image size). Clears write protection,
// bad sectors and the no-disk state. 1 on success.
int ConfigureFloppyImage(int drive, const char* imagePath, int driveType);
// Swaps the disk: the next control that checks the medium reports a
// change once, and everything after reads the new image. A null path
// removes the disk. 1 on success.
int ChangeFloppyImage(int drive, const char* imagePath);
// The drive answers "not ready" while no disk is in it.
void SetFloppyDiskPresent(int drive, int present);
void SetFloppyWriteProtected(int drive, int writeProtected);
// A bad sector (logical number from 0) fails reads, writes and verifies.
void AddFloppyBadSector(int drive, uint32_t logicalSector);
void ClearFloppyBadSectors(int drive);
// How often the drive was asked for its media types (drive-type queries).
int FloppyMediaTypeQueries(int drive);
// Ends all configuration: drives go back to the system (Wine: image drives
// again when the raw device opens). Open image handles stay valid until
// closed but report "not ready".
void ResetFloppyImages();
// 1 when the program runs under Wine.
int RunsUnderWine();

// The system calls, routed to an image drive where one applies. Names and
// arguments as the Win32 functions without the prefix.
HANDLE FloppyCreateFileA(const char* name, DWORD access, DWORD share, DWORD disposition, DWORD flags);
BOOL FloppyDeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                           DWORD* returned, OVERLAPPED* overlapped);
DWORD FloppySetFilePointer(HANDLE device, LONG low, LONG* high, DWORD method);
BOOL FloppyReadFile(HANDLE device, void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped);
BOOL FloppyWriteFile(HANDLE device, const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped);
BOOL FloppyCloseHandle(HANDLE device);

// The Windows 95 support library's track format for non-standard layouts:
// block holds the BIOS format registers (AX: 05h and the sectors per track,
// CX: the cylinder in the high byte, DX: drive and head), from byte 6 four
// bytes per sector (cylinder, head, sector number, size code 2) and from
// byte 90 the 11-byte diskette parameter table. Returns 0 on success, else
// a status: 3 the drive cannot take the layout, 4 or 16 a medium error,
// 128 write-protected, 256 not ready.
constexpr uint32_t kFormatBlockSize = 101;
uint16_t Format(const uint8_t* block);

// Register values of the VWIN32 calls carry addresses in 32 bits. On 32-bit
// builds they are the addresses; on 64-bit builds (where only an image drive
// can answer such calls) a token that the image drive resolves.
uint32_t FloppyAddressRegister(void* address);
void* FloppyRegisterAddress(uint32_t value);
