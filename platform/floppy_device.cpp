/*
 * Serves floppy drives A: and B: from image files behind the Win32 device calls and the VWIN32
 * register calls. FloppyCreateFileA hands out the address of a slot in g_Open as a handle; the
 * other calls look the handle up there and pass one they do not know on to Windows. Device
 * controls, register calls and plain reads and writes all work on the two entries of g_Drives,
 * which hold disk, drive type, faults and locks. Formatting ends in FormatImageTrack and sector
 * access in TransferSectors, whose Win32 errors the register calls turn into DOS codes.
 */
#include "platform/floppy_device.h"

#include <winioctl.h>

#include <cstddef>
#include <cstring>

namespace {

// DOS errors the VWIN32 calls leave in AX, and the BIOS-level codes of the
// absolute disk calls (AL; the DOS error is that code plus 19).
constexpr uint32_t kDosWriteProtect = 19;
constexpr uint32_t kDosNotReady = 21;
constexpr uint32_t kDosCrcError = 23;
constexpr uint32_t kDosSectorNotFound = 27;
constexpr uint32_t kDosGeneralFailure = 31;
constexpr uint32_t kDosInvalidFunction = 1;

// Bit 0 of the flags register, by which a DOS or BIOS call reports failure.
constexpr uint32_t kCarryFlag = 1;
// The largest count ValidSectorsPerTrack accepts; it sizes the track buffer in FormatImageTrack,
// so the two must grow together.
constexpr int kMaxSectorsPerTrack = 21;

// One drive with the disk that may be in it. A disk is ready when present is set and the image is
// open, so a disk can be taken out for a while without closing its file.
struct ImageDrive {
    int configured;  // by ConfigureFloppyImage; else a Wine drive while open
    HANDLE image;    // the image file; INVALID_HANDLE_VALUE without a disk
    int driveType;
    int present;
    int writeProtected;
    int changed;  // a disk change not yet reported by a medium check
    uint32_t badSectors[kFloppyMaxBadSectors];
    int badCount;
    // Counts media type queries by device control and drive parameter queries by BIOS call alike.
    int mediaQueries;
    // Open devices of this drive, not of the VWIN32 device; at 0 an image attached under Wine is
    // closed.
    int openCount;
    void* fullLock;  // the open device that holds the volume lock
    // The layout set through the VWIN32 device parameters.
    FloppyGeometry layout = {0, 0, 0};
    // Lock calls less unlock calls made through VWIN32, not below 0. It is kept apart from
    // fullLock, which belongs to one open device.
    int fullLockDepth;
};

ImageDrive g_Drives[2] = {
    {0, INVALID_HANDLE_VALUE, 0, 0, 0, 0, {}, 0, 0, 0, nullptr, {0, 0, 0}, 0},
    {0, INVALID_HANDLE_VALUE, 0, 0, 0, 0, {}, 0, 0, 0, nullptr, {0, 0, 0}, 0},
};

// An open device of an image drive (drive 0 or 1) or the VWIN32 device
// (drive -1). Its address is the handle the caller sees.
struct OpenDevice {
    int used;
    int drive;
    // In bytes; seeking accepts other values, but a transfer needs a multiple of the sector size.
    uint64_t position;
};
constexpr int kMaxOpenDevices = 8;
OpenDevice g_Open[kMaxOpenDevices];

// Compares addresses only, so a foreign handle is not followed. A slot that has been closed gives
// null like a foreign handle, and the caller then passes it on to Windows.
OpenDevice* DeviceOfHandle(HANDLE handle) {
    for (int i = 0; i < kMaxOpenDevices; ++i) {
        if (handle == reinterpret_cast<HANDLE>(&g_Open[i])) return g_Open[i].used ? &g_Open[i] : nullptr;
    }
    return nullptr;
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

uint64_t ImageSize(const ImageDrive& drive) {
    DWORD high = 0;
    DWORD low = GetFileSize(drive.image, &high);
    // INVALID_FILE_SIZE can also be the low half of a real size, so the last error decides. A
    // failure gives 0, which matches no floppy layout.
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return 0;
    return (uint64_t(high) << 32) | low;
}

int ImageSeek(const ImageDrive& drive, uint64_t offset) {
    LONG high = LONG(offset >> 32);
    DWORD low = SetFilePointer(drive.image, LONG(uint32_t(offset)), &high, FILE_BEGIN);
    // As with the size, the returned low half alone does not prove a failure.
    return !(low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
}

int ImageRead(const ImageDrive& drive, uint64_t offset, void* buffer, DWORD size) {
    DWORD done = 0;
    // A short read counts as a failure, so a caller does not get a partly filled buffer as
    // success.
    return ImageSeek(drive, offset) && ReadFile(drive.image, buffer, size, &done, nullptr) && done == size;
}

int ImageWrite(const ImageDrive& drive, uint64_t offset, const void* buffer, DWORD size) {
    DWORD done = 0;
    return ImageSeek(drive, offset) && WriteFile(drive.image, buffer, size, &done, nullptr) && done == size;
}

// Gives the image file exactly the size of a layout; new bytes are those
// of an unformatted disk (0).
int ImageResize(const ImageDrive& drive, uint64_t size) {
    return ImageSeek(drive, size) && SetEndOfFile(drive.image);
}

int IsReady(const ImageDrive& drive) { return drive.present && drive.image != INVALID_HANDLE_VALUE; }

int HasBadSector(const ImageDrive& drive, uint64_t first, uint64_t count) {
    for (int i = 0; i < drive.badCount; ++i) {
        // Subtracting after the first test avoids an overflow of first + count. For first 18 and
        // count 3, bad sector 20 gives 2 < 3 and hits, while 21 gives 3 and does not.
        if (drive.badSectors[i] >= first && drive.badSectors[i] - first < count) return 1;
    }
    return 0;
}

int DriveTypeOfSize(uint64_t size) {
    FloppyGeometry geometry = {0, 0, 0};
    // Also the case of a new, empty image, whose size of 0 fits no layout.
    if (!FloppyGeometryOfSize(size, &geometry)) return kFloppyDrive1440;
    // A 40-cylinder image gets the 1.2 MB drive, which takes it too, and not the 360 KB one.
    if (geometry.cylinders == 40 || geometry.sectorsPerTrack == 15) return kFloppyDrive1200;
    return kFloppyDrive1440;
}

HANDLE OpenImageFile(const char* path) {
    // A file that does not exist is created empty, which acts as an unformatted disk until a
    // format gives it a size.
    return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void CloseImage(ImageDrive& drive) {
    if (drive.image != INVALID_HANDLE_VALUE) CloseHandle(drive.image);
    // Marked closed, so closing twice does no harm.
    drive.image = INVALID_HANDLE_VALUE;
}

// Media types a drive type can take, largest first (as a drive lists them).
int MediaTypesOfDrive(int driveType, MEDIA_TYPE* types) {
    // The caller's array needs room for two types; an unknown drive type writes none.
    switch (driveType) {
    case kFloppyDrive360: types[0] = F5_360_512; return 1;
    case kFloppyDrive1200: types[0] = F5_1Pt2_512; types[1] = F5_360_512; return 2;
    case kFloppyDrive720: types[0] = F3_720_512; return 1;
    case kFloppyDrive1440: types[0] = F3_1Pt44_512; types[1] = F3_720_512; return 2;
    default: return 0;
    }
}

// The standard layout of a media type; 0 for types a floppy drive lacks.
int GeometryOfMediaType(MEDIA_TYPE type, FloppyGeometry* geometry) {
    switch (type) {
    case F5_360_512: *geometry = {40, 2, 9}; return 1;
    case F5_1Pt2_512: *geometry = {80, 2, 15}; return 1;
    case F3_720_512: *geometry = {80, 2, 9}; return 1;
    case F3_1Pt44_512: *geometry = {80, 2, 18}; return 1;
    default: return 0;
    }
}

int DriveTakesMedia(int driveType, MEDIA_TYPE type) {
    MEDIA_TYPE types[2];
    int count = MediaTypesOfDrive(driveType, types);
    for (int i = 0; i < count; ++i) {
        if (types[i] == type) return 1;
    }
    return 0;
}

int ValidSectorsPerTrack(int count) { return count == 9 || count == 15 || count == 18 || count == 21; }

// Which drive types can take a layout: 40 cylinders a 5.25-inch drive;
// 15 or 18 sectors on a 1.2 MB drive (18 is the 1.44 MB layout some 1.2 MB
// drives take); 9 sectors on 80 cylinders and 18 or 21 on a 3.5-inch drive
// of 1.44 MB (9 also on 720 KB).
int DriveTakesLayout(int driveType, const FloppyGeometry& layout) {
    if (layout.heads != 2 || !ValidSectorsPerTrack(layout.sectorsPerTrack)) return 0;
    if (layout.cylinders == 40) {
        return layout.sectorsPerTrack == 9 && (driveType == kFloppyDrive360 || driveType == kFloppyDrive1200);
    }
    if (layout.cylinders != 80) return 0;
    switch (layout.sectorsPerTrack) {
    case 9: return driveType == kFloppyDrive720 || driveType == kFloppyDrive1440;
    case 15: return driveType == kFloppyDrive1200;
    case 18: return driveType == kFloppyDrive1200 || driveType == kFloppyDrive1440;
    // Just 21 sectors get here, because the check above has let through no count but 9, 15, 18 and
    // 21.
    default: return driveType == kFloppyDrive1440;
    }
}

// The size in bytes: 80 cylinders, 2 heads and 18 sectors make 2880 sectors, which is 1474560
// bytes with 512-byte sectors.
uint64_t LayoutSize(const FloppyGeometry& layout) {
    return uint64_t(layout.cylinders) * layout.heads * layout.sectorsPerTrack * kFloppySectorSize;
}

// Formats one track of the layout: the image takes the layout's size (a
// disk formatted to another layout loses its old contents) and every
// sector of the track the fill byte. Returns a Win32 error (0 on success).
DWORD FormatImageTrack(ImageDrive& drive, const FloppyGeometry& layout, int cylinder, int head) {
    if (!IsReady(drive)) return ERROR_NOT_READY;
    if (drive.writeProtected) return ERROR_WRITE_PROTECT;
    // Checked before the resize, so a track outside the layout leaves the image as it was.
    if (cylinder < 0 || cylinder >= layout.cylinders || head < 0 || head >= layout.heads) {
        return ERROR_INVALID_PARAMETER;
    }
    uint64_t size = LayoutSize(layout);
    // Resized only when the size differs, so formatting track by track keeps the tracks already
    // written.
    if (ImageSize(drive) != size && !ImageResize(drive, size)) return ERROR_GEN_FAILURE;
    // Big enough only for up to kMaxSectorsPerTrack sectors; callers pass layouts that
    // DriveTakesLayout has accepted.
    uint8_t track[kMaxSectorsPerTrack * kFloppySectorSize];
    DWORD trackSize = DWORD(layout.sectorsPerTrack) * kFloppySectorSize;
    memset(track, kFloppyFillByte, trackSize);
    // Tracks lie cylinder by cylinder with the heads side by side: cylinder 1, head 1 of a
    // two-headed disk is track 3, which starts at sector 54 with 18 sectors per track.
    uint64_t offset = uint64_t(cylinder * layout.heads + head) * trackSize;
    // The bad sector list is not consulted here; a later verify or transfer reports those sectors.
    return ImageWrite(drive, offset, track, trackSize) ? 0 : ERROR_GEN_FAILURE;
}

// Reads or writes whole sectors from a logical sector; a Win32 error.
DWORD TransferSectors(ImageDrive& drive, uint64_t first, uint64_t count, void* buffer, int write) {
    if (!IsReady(drive)) return ERROR_NOT_READY;
    if (write && drive.writeProtected) return ERROR_WRITE_PROTECT;
    uint64_t sectors = ImageSize(drive) / kFloppySectorSize;
    // Written as a subtraction so that a huge count cannot wrap around. In an image of 2880
    // sectors, first 2879 with count 1 passes and count 2 fails.
    if (first > sectors || count > sectors - first) return ERROR_SECTOR_NOT_FOUND;
    // One bad sector fails the whole transfer before a byte is moved. Reads report a CRC error,
    // writes a sector not found.
    if (HasBadSector(drive, first, count)) return write ? ERROR_SECTOR_NOT_FOUND : ERROR_CRC;
    if (count == 0) return 0;
    uint64_t offset = first * kFloppySectorSize;
    // Fits 32 bits: the count comes from a 32-bit byte size divided by the sector size, or from a
    // 16-bit register.
    DWORD size = DWORD(count * kFloppySectorSize);
    int ok = write ? ImageWrite(drive, offset, buffer, size) : ImageRead(drive, offset, buffer, size);
    return ok ? 0 : ERROR_GEN_FAILURE;
}

MEDIA_TYPE MediaTypeOfGeometry(const ImageDrive& drive, const FloppyGeometry& geometry) {
    switch (geometry.sectorsPerTrack) {
    case 9: return geometry.cylinders == 40 ? F5_360_512 : F3_720_512;
    case 15: return F5_1Pt2_512;
    // On a 1.2 MB drive 18 sectors are still reported as its own media type, since
    // MediaTypesOfDrive lists no 3.5-inch type for that drive.
    case 18: return drive.driveType == kFloppyDrive1200 ? F5_1Pt2_512 : F3_1Pt44_512;
    default: return F3_1Pt44_512;
    }
}

void FillDiskGeometry(DISK_GEOMETRY* out, const FloppyGeometry& geometry, MEDIA_TYPE type) {
    out->Cylinders.QuadPart = geometry.cylinders;
    out->MediaType = type;
    out->TracksPerCylinder = DWORD(geometry.heads);
    out->SectorsPerTrack = DWORD(geometry.sectorsPerTrack);
    out->BytesPerSector = kFloppySectorSize;
}

// Clears the last error as well, so one left from an earlier call is not taken for this one's.
BOOL Answer(DWORD* returned, DWORD size) {
    if (returned) *returned = size;
    SetLastError(NO_ERROR);
    return TRUE;
}

// Handles the controls of drive A: or B:. The VWIN32 device has drive number -1, which would index
// outside g_Drives, so FloppyDeviceIoControl sends it elsewhere.
BOOL DiskControl(OpenDevice* device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                 DWORD* returned) {
    ImageDrive& drive = g_Drives[device->drive];
    if (returned) *returned = 0;
    switch (code) {
    case IOCTL_DISK_GET_DRIVE_GEOMETRY: {
        if (!out || outSize < sizeof(DISK_GEOMETRY)) return Fail(ERROR_INSUFFICIENT_BUFFER);
        if (!IsReady(drive)) return Fail(ERROR_NOT_READY);
        FloppyGeometry geometry = {0, 0, 0};
        // An image whose size fits no layout, such as an empty one, is a disk in the drive that is
        // not formatted.
        if (!FloppyGeometryOfSize(ImageSize(drive), &geometry)) return Fail(ERROR_UNRECOGNIZED_MEDIA);
        FillDiskGeometry(static_cast<DISK_GEOMETRY*>(out), geometry, MediaTypeOfGeometry(drive, geometry));
        return Answer(returned, sizeof(DISK_GEOMETRY));
    }
    case IOCTL_DISK_GET_MEDIA_TYPES:
    case IOCTL_STORAGE_GET_MEDIA_TYPES: {
        // Counted before the buffer is checked, so a query with too small a buffer counts too.
        ++drive.mediaQueries;
        MEDIA_TYPE types[2];
        int count = MediaTypesOfDrive(drive.driveType, types);
        if (!out || outSize < count * sizeof(DISK_GEOMETRY)) return Fail(ERROR_INSUFFICIENT_BUFFER);
        DISK_GEOMETRY* list = static_cast<DISK_GEOMETRY*>(out);
        for (int i = 0; i < count; ++i) {
            FloppyGeometry geometry = {0, 0, 0};
            GeometryOfMediaType(types[i], &geometry);
            FillDiskGeometry(&list[i], geometry, types[i]);
        }
        return Answer(returned, DWORD(count * sizeof(DISK_GEOMETRY)));
    }
    case IOCTL_DISK_FORMAT_TRACKS:
    case IOCTL_DISK_FORMAT_TRACKS_EX: {
        const FORMAT_PARAMETERS* format = static_cast<const FORMAT_PARAMETERS*>(in);
        FloppyGeometry layout = {0, 0, 0};
        // The null and size tests come first, because the tests after them read the block.
        if (!in || inSize < sizeof(FORMAT_PARAMETERS) || !GeometryOfMediaType(format->MediaType, &layout) ||
            !DriveTakesMedia(drive.driveType, format->MediaType)) {
            return Fail(ERROR_INVALID_PARAMETER);
        }
        if (code == IOCTL_DISK_FORMAT_TRACKS_EX) {
            const FORMAT_EX_PARAMETERS* ex = static_cast<const FORMAT_EX_PARAMETERS*>(in);
            // The extended block ends in an array as long as its own sector count. The fixed part
            // must be there before that count is read; then the size is checked again with the
            // array.
            DWORD needed = DWORD(offsetof(FORMAT_EX_PARAMETERS, SectorNumber));
            if (inSize < needed || inSize < needed + ex->SectorsPerTrack * sizeof(WORD)) {
                return Fail(ERROR_INVALID_PARAMETER);
            }
            // Replaces just the sector count of the media type's layout. The 1.44 MB type with 21
            // sectors becomes 80 cylinders, 2 heads, 21 sectors, which DriveTakesLayout then
            // checks against the drive.
            layout.sectorsPerTrack = ex->SectorsPerTrack;
            // Also keeps the shifts below in range: the highest number is 21, and seen has 32
            // bits.
            if (!ValidSectorsPerTrack(layout.sectorsPerTrack)) return Fail(ERROR_INVALID_PARAMETER);
            // Every sector of the track must be named once.
            uint32_t seen = 0;
            for (int i = 0; i < layout.sectorsPerTrack; ++i) {
                WORD number = ex->SectorNumber[i];
                // As many entries as sectors, all in range and none twice, means that each number
                // from 1 up occurs once, in whatever order the caller interleaves them.
                if (number < 1 || number > layout.sectorsPerTrack || (seen & (1u << number))) {
                    return Fail(ERROR_INVALID_PARAMETER);
                }
                seen |= 1u << number;
            }
        }
        if (!DriveTakesLayout(drive.driveType, layout)) return Fail(ERROR_INVALID_PARAMETER);
        if (format->StartCylinderNumber > format->EndCylinderNumber ||
            format->StartHeadNumber > format->EndHeadNumber) {
            return Fail(ERROR_INVALID_PARAMETER);
        }
        // Goes through the head range on each cylinder: cylinders 0 to 1 with heads 0 to 1 make
        // four tracks. The first error ends the run, and tracks formatted before it stay
        // formatted.
        for (DWORD cylinder = format->StartCylinderNumber; cylinder <= format->EndCylinderNumber; ++cylinder) {
            for (DWORD head = format->StartHeadNumber; head <= format->EndHeadNumber; ++head) {
                DWORD error = FormatImageTrack(drive, layout, int(cylinder), int(head));
                if (error) return Fail(error);
            }
        }
        return Answer(returned, 0);
    }
    case IOCTL_DISK_CHECK_VERIFY:
    case IOCTL_STORAGE_CHECK_VERIFY:
        if (!IsReady(drive)) return Fail(ERROR_NOT_READY);
        // A change is reported once: the first check with a disk in the drive fails, the next
        // succeeds. With no disk in the drive the flag is kept.
        if (drive.changed) {
            drive.changed = 0;
            return Fail(ERROR_MEDIA_CHANGED);
        }
        return Answer(returned, 0);
    case FSCTL_LOCK_VOLUME:
        // The holder may lock again, but locks are not counted here, so one unlock ends them all.
        if (drive.fullLock && drive.fullLock != device) return Fail(ERROR_ACCESS_DENIED);
        drive.fullLock = device;
        return Answer(returned, 0);
    case FSCTL_UNLOCK_VOLUME:
        if (drive.fullLock != device) return Fail(ERROR_NOT_LOCKED);
        drive.fullLock = nullptr;
        return Answer(returned, 0);
    case FSCTL_DISMOUNT_VOLUME:
        // No volume state is kept here, so there is nothing to drop.
        return Answer(returned, 0);
    default:
        return Fail(ERROR_INVALID_FUNCTION);
    }
}

// The VWIN32 register block.
struct Registers {
    // The order is that of the caller's block, which is copied in and out as raw bytes, so it must
    // not change.
    uint32_t ebx, edx, ecx, eax, edi, esi, flags;
};

void DosFailure(Registers* registers, uint32_t error) {
    // Replaces AX and keeps the upper half of EAX, so the error must fit 16 bits.
    registers->eax = (registers->eax & 0xFFFF0000u) | error;
    registers->flags |= kCarryFlag;
}

uint32_t DosErrorOf(DWORD win32Error) {
    switch (win32Error) {
    case ERROR_WRITE_PROTECT: return kDosWriteProtect;
    case ERROR_NOT_READY: return kDosNotReady;
    case ERROR_CRC: return kDosCrcError;
    case ERROR_SECTOR_NOT_FOUND: return kDosSectorNotFound;
    default: return kDosGeneralFailure;
    }
}

// Under Wine, the image file that dosdevices maps the drive's raw device to
// ("a::") becomes its disk. 1 when the drive has a disk file now.
int AttachWineImage(int number) {
    ImageDrive& drive = g_Drives[number];
    // A configured drive keeps its own image, and one already attached is not opened again.
    if (drive.configured || drive.image != INVALID_HANDLE_VALUE) return drive.image != INVALID_HANDLE_VALUE;
    if (!RunsUnderWine()) return 0;
    HANDLE handle = CreateFileA(number ? "\\\\.\\B:" : "\\\\.\\A:", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return 0;
    drive.image = handle;
    drive.present = 1;
    // The drive type is guessed from the disk found in it.
    drive.driveType = DriveTypeOfSize(ImageSize(drive));
    return 1;
}

// The drive of a VWIN32 register value (0 A:, 1 B:); null for others.
ImageDrive* DriveOfNumber(uint32_t number) {
    // The number is unsigned, so a caller's 0 - 1 becomes a huge value and is refused here.
    if (number >= 2) return nullptr;
    AttachWineImage(int(number));
    return &g_Drives[number];
}

// The device-parameter block: cylinders at 4, the BIOS parameter block from
// 7 (sectors per track at 20, heads at 22).
void SetDeviceParams(Registers* registers, ImageDrive* drive) {
    // Stores the layout for the track calls. A block that is refused leaves the earlier layout in
    // force.
    const uint8_t* block = static_cast<const uint8_t*>(FloppyRegisterAddress(registers->edx));
    if (!block) return DosFailure(registers, kDosGeneralFailure);
    FloppyGeometry layout = {0, 0, 0};
    // Two bytes, low one first: 50h, 00h gives 80 cylinders.
    layout.cylinders = block[4] | block[5] << 8;
    layout.sectorsPerTrack = block[20] | block[21] << 8;
    layout.heads = block[22] | block[23] << 8;
    int bytesPerSector = block[7] | block[8] << 8;
    if (bytesPerSector != int(kFloppySectorSize) || !DriveTakesLayout(drive->driveType, layout)) {
        return DosFailure(registers, kDosGeneralFailure);
    }
    drive->layout = layout;
}

// Format (0842h) and verify (0862h) track: special functions (byte), head
// (16-bit), cylinder (16-bit), number of tracks (16-bit).
void TrackCall(Registers* registers, ImageDrive* drive, int format) {
    const uint8_t* block = static_cast<const uint8_t*>(FloppyRegisterAddress(registers->edx));
    // The layout has 0 sectors until SetDeviceParams has accepted one, so that call has to come
    // before formatting or verifying a track.
    if (!block || drive->layout.sectorsPerTrack == 0) return DosFailure(registers, kDosGeneralFailure);
    int head = block[1] | block[2] << 8;
    int cylinder = block[3] | block[4] << 8;
    int tracks = block[5] | block[6] << 8;
    const FloppyGeometry& layout = drive->layout;
    for (int i = 0; i < tracks; ++i, ++head) {
        // Past the last head the run goes on at head 0 of the next cylinder: with 2 heads, three
        // tracks from cylinder 4, head 1 are 4/1, 5/0 and 5/1.
        if (head >= layout.heads) head = 0, ++cylinder;
        DWORD error;
        if (format) {
            error = FormatImageTrack(*drive, layout, cylinder, head);
        } else {
            // The track's first logical sector: cylinder 5, head 1 with 9 sectors per track gives
            // (5 * 2 + 1) * 9 = 99.
            uint64_t first = uint64_t(cylinder * layout.heads + head) * layout.sectorsPerTrack;
            // Verifying reads no data: it checks for a disk, then the bad sector list, then that
            // the track lies within the image.
            error = !IsReady(*drive) ? ERROR_NOT_READY
                    : HasBadSector(*drive, first, layout.sectorsPerTrack) ? ERROR_CRC
                    : first + layout.sectorsPerTrack > ImageSize(*drive) / kFloppySectorSize
                        ? ERROR_SECTOR_NOT_FOUND
                        : 0;
        }
        // Stops at the first bad track, and the registers do not tell which one it was.
        if (error) return DosFailure(registers, DosErrorOf(error));
    }
}

void DosIoctl(Registers* registers) {
    if ((registers->eax & 0xFFFF) != 0x440D) return DosFailure(registers, kDosInvalidFunction);
    uint32_t subfunction = registers->ecx & 0xFFFF;
    uint32_t bl = registers->ebx & 0xFF;
    // Locking (084Bh) and unlocking (086Bh) take the drive in BL counted from 0; the calls further
    // down count from 1.
    if (subfunction == 0x084B || subfunction == 0x086B) {
        ImageDrive* drive = DriveOfNumber(bl);
        if (!drive) return DosFailure(registers, kDosInvalidFunction);
        if (subfunction == 0x086B) {
            // An unlock without a lock is accepted and leaves the depth at 0.
            if (drive->fullLockDepth > 0) --drive->fullLockDepth;
            return;
        }
        ++drive->fullLockDepth;
        return;
    }
    // 1 is A: here and 2 is B:; 0 wraps to a number that DriveOfNumber refuses.
    ImageDrive* drive = DriveOfNumber((registers->ebx & 0xFFFF) - 1);
    if (!drive) return DosFailure(registers, kDosInvalidFunction);
    switch (subfunction) {
    case 0x0840: return SetDeviceParams(registers, drive);
    case 0x0842: return TrackCall(registers, drive, 1);
    case 0x0862: return TrackCall(registers, drive, 0);
    default: return DosFailure(registers, kDosInvalidFunction);
    }
}

// Takes the drive from AL, the buffer from EBX, the first sector from EDX and the count from CX.
void AbsoluteDisk(Registers* registers, int write) {
    ImageDrive* drive = DriveOfNumber(registers->eax & 0xFF);
    void* buffer = FloppyRegisterAddress(registers->ebx);
    if (!drive || !buffer) return DosFailure(registers, kDosGeneralFailure - 19);
    DWORD error = TransferSectors(*drive, registers->edx, registers->ecx & 0xFFFF, buffer, write);
    // Write protect becomes 19 - 19 = 0 and not ready 21 - 19 = 2. As 0 can be an error too, the
    // caller must go by the carry flag and not by the code.
    if (error) DosFailure(registers, DosErrorOf(error) - 19);
}

void BiosDisk(Registers* registers) {
    ImageDrive* drive = DriveOfNumber(registers->edx & 0xFF);
    uint32_t function = (registers->eax >> 8) & 0xFF;
    // Type 0 stands for no drive. A configured drive keeps its type even while no disk is in it.
    int type = drive && (drive->configured || drive->image != INVALID_HANDLE_VALUE) ? drive->driveType : 0;
    if (function == 0x15) {
        // 0 no drive, 2 a diskette drive that reports disk changes.
        registers->eax = (registers->eax & 0xFFFF00FFu) | (type ? 0x0200u : 0);
    } else if (function == 0x08) {
        if (!type) return DosFailure(registers, 1);
        if (drive) ++drive->mediaQueries;
        // Just BL is replaced; the rest of EBX stays as the caller set it.
        registers->ebx = (registers->ebx & 0xFFFFFF00u) | uint32_t(type);
        registers->eax &= 0xFFFF0000u;
    } else {
        DosFailure(registers, 1);
    }
}

BOOL Vwin32Control(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned) {
    if (returned) *returned = 0;
    if (!in || !out || inSize < sizeof(Registers) || outSize < sizeof(Registers)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    // The handlers work on a copy, so the input and output blocks may be the same memory, and an
    // unknown code leaves the output as it was.
    Registers registers;
    memcpy(&registers, in, sizeof registers);
    // Cleared first, because the handlers touch the flag just to set it on failure.
    registers.flags &= ~kCarryFlag;
    switch (code) {
    case 1: DosIoctl(&registers); break;
    case 2: AbsoluteDisk(&registers, 0); break;
    case 3: AbsoluteDisk(&registers, 1); break;
    case 4: BiosDisk(&registers); break;
    default: return Fail(ERROR_INVALID_FUNCTION);
    }
    memcpy(out, &registers, sizeof registers);
    // The control succeeds even if the DOS or BIOS call failed; that failure is in the carry flag
    // and AX of the returned block.
    return Answer(returned, sizeof registers);
}

int AnyDriveConfigured() { return g_Drives[0].configured || g_Drives[1].configured; }

// "\\.\A:" gives 0, "\\.\B:" 1, "\\.\vwin32" -1 (any case); else -2.
int DeviceOfName(const char* name) {
    // A name outside the device namespace, or a null one, gives -2 and goes on to Windows.
    if (!name || strncmp(name, "\\\\.\\", 4) != 0) return -2;
    const char* rest = name + 4;
    if (lstrcmpiA(rest, "vwin32") == 0) return -1;
    // The name must end after the colon, so a path below the drive is not taken for the raw
    // device.
    if ((rest[0] == 'A' || rest[0] == 'a' || rest[0] == 'B' || rest[0] == 'b') && rest[1] == ':' && !rest[2]) {
        // Setting bit 20h turns a capital into a small letter: 'B' is 42h, becomes 62h, and 62h -
        // 61h is 1.
        return (rest[0] | 0x20) - 'a';
    }
    return -2;
}

HANDLE OpenImageDevice(int drive) {
    for (int i = 0; i < kMaxOpenDevices; ++i) {
        if (!g_Open[i].used) {
            // A reused slot starts again at position 0.
            g_Open[i] = OpenDevice{1, drive, 0};
            if (drive >= 0) ++g_Drives[drive].openCount;
            SetLastError(NO_ERROR);
            return reinterpret_cast<HANDLE>(&g_Open[i]);
        }
    }
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

int FloppyGeometryOfSize(uint64_t imageSize, FloppyGeometry* geometry) {
    // The layouts have 720, 1440, 2400, 2880 and 3360 sectors, so a size fits at most one. When
    // none fits, the caller's geometry is left as it was.
    static const FloppyGeometry kLayouts[] = {{40, 2, 9}, {80, 2, 9}, {80, 2, 15}, {80, 2, 18}, {80, 2, 21}};
    for (const FloppyGeometry& layout : kLayouts) {
        if (LayoutSize(layout) == imageSize) {
            *geometry = layout;
            return 1;
        }
    }
    return 0;
}

int ConfigureFloppyImage(int drive, const char* imagePath, int driveType) {
    if ((drive != 0 && drive != 1) || !imagePath || driveType < 0 || driveType > kFloppyDrive1440) return 0;
    ImageDrive& image = g_Drives[drive];
    // The old image is closed before the new one is opened, so after a failed open the drive has
    // no disk.
    CloseImage(image);
    image.image = OpenImageFile(imagePath);
    if (image.image == INVALID_HANDLE_VALUE) return 0;
    image.configured = 1;
    // Type 0 asks for a type that suits the image's size; an empty image gets a 1.44 MB drive.
    image.driveType = driveType ? driveType : DriveTypeOfSize(ImageSize(image));
    image.present = 1;
    image.writeProtected = 0;
    image.changed = 0;
    image.badCount = 0;
    image.mediaQueries = 0;
    // The track calls need their device parameters set again after this. Open devices stay open
    // and see the new disk.
    image.layout = FloppyGeometry{0, 0, 0};
    return 1;
}

// Swaps the disk while the drive keeps its type and write protection; the next medium check
// reports the change. A null path takes the disk out and counts as success.
int ChangeFloppyImage(int drive, const char* imagePath) {
    if (drive != 0 && drive != 1) return 0;
    ImageDrive& image = g_Drives[drive];
    CloseImage(image);
    image.changed = 1;
    image.badCount = 0;
    image.present = imagePath != nullptr;
    if (!imagePath) return 1;
    image.image = OpenImageFile(imagePath);
    return image.image != INVALID_HANDLE_VALUE;
}

void SetFloppyDiskPresent(int drive, int present) {
    // Does not close the image or note a disk change, so the same disk can be put back.
    if (drive == 0 || drive == 1) g_Drives[drive].present = present;
}

void SetFloppyWriteProtected(int drive, int writeProtected) {
    if (drive == 0 || drive == 1) g_Drives[drive].writeProtected = writeProtected;
}

void AddFloppyBadSector(int drive, uint32_t logicalSector) {
    if (drive != 0 && drive != 1) return;
    ImageDrive& image = g_Drives[drive];
    // Sectors beyond the list's capacity are dropped silently, and a sector added twice takes two
    // places.
    if (image.badCount < kFloppyMaxBadSectors) image.badSectors[image.badCount++] = logicalSector;
}

void ClearFloppyBadSectors(int drive) {
    if (drive == 0 || drive == 1) g_Drives[drive].badCount = 0;
}

int FloppyMediaTypeQueries(int drive) { return drive == 0 || drive == 1 ? g_Drives[drive].mediaQueries : 0; }

void ResetFloppyImages() {
    for (ImageDrive& drive : g_Drives) {
        // Devices still open keep their slots and counts; their transfers then fail as not ready,
        // and they can be closed as usual.
        CloseImage(drive);
        drive.configured = 0;
        drive.present = 0;
        drive.writeProtected = 0;
        drive.changed = 0;
        drive.badCount = 0;
        drive.mediaQueries = 0;
        drive.fullLock = nullptr;
        drive.fullLockDepth = 0;
        drive.layout = FloppyGeometry{0, 0, 0};
    }
}

int RunsUnderWine() {
    static const int wine =
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr ? 1 : 0;
    return wine;
}

// Picks who serves a name. Drives with an image, and the VWIN32 device once a drive is configured
// or under Wine, get a slot here, and the access, share, disposition and flags are then not used.
// Other names go to Windows unchanged, except a raw floppy drive that could not be attached under
// Wine.
HANDLE FloppyCreateFileA(const char* name, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
    int device = DeviceOfName(name);
    // Wine opens the image file that dosdevices maps the raw drive to; the
    // image drive adds the controls Wine lacks.
    if (device >= 0 && (g_Drives[device].configured || AttachWineImage(device))) return OpenImageDevice(device);
    if (device == -1 && (AnyDriveConfigured() || RunsUnderWine())) return OpenImageDevice(-1);
    if (device >= 0 && RunsUnderWine()) return INVALID_HANDLE_VALUE;  // the open's error is kept
    return CreateFileA(name, access, share, nullptr, disposition, flags, nullptr);
}

BOOL FloppyDeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                           DWORD* returned, OVERLAPPED* overlapped) {
    OpenDevice* open = DeviceOfHandle(device);
    // The overlapped structure matters just for foreign handles; the devices here finish each call
    // before returning.
    if (!open) return DeviceIoControl(device, code, in, inSize, out, outSize, returned, overlapped);
    if (open->drive < 0) return Vwin32Control(code, in, inSize, out, outSize, returned);
    return DiskControl(open, code, in, inSize, out, outSize, returned);
}

DWORD FloppySetFilePointer(HANDLE device, LONG low, LONG* high, DWORD method) {
    OpenDevice* open = DeviceOfHandle(device);
    if (!open) return SetFilePointer(device, low, high, method);
    // With a high part, low is the unsigned lower half of a 64-bit distance; without one it is
    // signed. A low of -512 moves back by 512 bytes when high is null, but is read as 4294966784
    // when *high is 0.
    int64_t distance = high ? (int64_t(*high) << 32) | uint32_t(low) : int64_t(low);
    // The end is known just for a drive; for the VWIN32 device, as for a seek from the beginning,
    // the base is 0.
    int64_t base = method == FILE_CURRENT ? int64_t(open->position)
                   : method == FILE_END && open->drive >= 0 ? int64_t(ImageSize(g_Drives[open->drive]))
                                                            : 0;
    // A position past the end of the disk is accepted here; a transfer from it fails later.
    if (method > FILE_END || base + distance < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    open->position = uint64_t(base + distance);
    if (high) *high = LONG(open->position >> 32);
    // The low half of a valid position can equal INVALID_SET_FILE_POINTER, so the cleared error is
    // what tells success.
    SetLastError(NO_ERROR);
    return DWORD(open->position);
}

namespace {

// The handle must belong to a slot in use; the lookup below is not checked again, so both callers
// test it first.
BOOL TransferAtPosition(HANDLE device, void* buffer, DWORD size, DWORD* done, int write) {
    if (done) *done = 0;
    OpenDevice* open = DeviceOfHandle(device);
    if (open->drive < 0) return Fail(ERROR_INVALID_FUNCTION);
    // Whole sectors only, as on a raw device. With 512-byte sectors, 1024 bytes from position 1024
    // are sectors 2 and 3.
    if (open->position % kFloppySectorSize || size % kFloppySectorSize) return Fail(ERROR_INVALID_PARAMETER);
    DWORD error = TransferSectors(g_Drives[open->drive], open->position / kFloppySectorSize,
                                  size / kFloppySectorSize, buffer, write);
    if (error) return Fail(error);
    // Moves on only after a full transfer, so a failed one can be tried again at the same place.
    open->position += size;
    if (done) *done = size;
    SetLastError(NO_ERROR);
    return TRUE;
}

}  // namespace

BOOL FloppyReadFile(HANDLE device, void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) {
    if (!DeviceOfHandle(device)) return ReadFile(device, buffer, size, done, overlapped);
    // Reading past the last sector is an error here, not a short read: done is either 0 or the
    // full size.
    return TransferAtPosition(device, buffer, size, done, 0);
}

BOOL FloppyWriteFile(HANDLE device, const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) {
    if (!DeviceOfHandle(device)) return WriteFile(device, buffer, size, done, overlapped);
    // The cast is harmless because, with write set, the buffer is just read from.
    return TransferAtPosition(device, const_cast<void*>(buffer), size, done, 1);
}

BOOL FloppyCloseHandle(HANDLE device) {
    OpenDevice* open = DeviceOfHandle(device);
    if (!open) return CloseHandle(device);
    if (open->drive >= 0) {
        ImageDrive& drive = g_Drives[open->drive];
        // A lock left behind would hold the address of this slot, and the next device to use the
        // slot would pass for its owner.
        if (drive.fullLock == open) drive.fullLock = nullptr;
        if (drive.openCount > 0) --drive.openCount;
        // An image attached under Wine goes with its last device; a configured one stays open
        // until it is changed or reset.
        if (!drive.configured && drive.openCount == 0) CloseImage(drive);
    }
    open->used = 0;
    return TRUE;
}

// Formats one track from a parameter block: sectors per track at 0, the value 5 at 1, cylinder at
// 3, drive at 4, head at 5, then four bytes per sector from 6. With 18 sectors the block must hold
// 6 + 4 * 18 = 78 bytes. The result is 0 or one of the codes below.
uint16_t Format(const uint8_t* block) {
    constexpr uint16_t kCannotFormat = 2, kLayoutNotSupported = 3, kMediumError = 16;
    constexpr uint16_t kWriteProtected = 128, kNotReady = 256;
    if (!block || block[1] != 5) return kCannotFormat;
    ImageDrive* drive = DriveOfNumber(block[4]);
    if (!drive || (drive->image == INVALID_HANDLE_VALUE && !drive->configured)) return kCannotFormat;
    // Cylinders and heads are fixed at 80 and 2, so 40-cylinder disks cannot be formatted this
    // way.
    FloppyGeometry layout = {80, 2, block[0]};
    // Has to come before the loop: it limits the sector count to 21, which bounds both the bytes
    // read from the block and the shifts.
    if (!DriveTakesLayout(drive->driveType, layout)) return kLayoutNotSupported;
    // Every sector of the track must be named once, with size code 2.
    uint32_t seen = 0;
    for (int i = 0; i < layout.sectorsPerTrack; ++i) {
        const uint8_t* address = block + 6 + 4 * i;
        int number = address[2];
        // Each address must repeat the block's own cylinder and head, so a list made for another
        // track is refused.
        if (address[0] != block[3] || address[1] != block[5] || address[3] != 2 || number < 1 ||
            number > layout.sectorsPerTrack || seen & (1u << number)) {
            return kCannotFormat;
        }
        seen |= 1u << number;
    }
    switch (FormatImageTrack(*drive, layout, block[3], block[5])) {
    case 0: return 0;
    case ERROR_NOT_READY: return kNotReady;
    case ERROR_WRITE_PROTECT: return kWriteProtected;
    case ERROR_INVALID_PARAMETER: return kCannotFormat;
    default: return kMediumError;
    }
}

#ifdef _WIN64
namespace {
// A 64-bit address does not fit a 32-bit register, so the register carries a token: this base with
// the slot number in its low byte. Token F1A00003h stands for slot 3.
constexpr uint32_t kAddressTokenBase = 0xF1A00000u;
constexpr int kAddressTokens = 16;
void* g_AddressTokens[kAddressTokens];
int g_NextAddressToken = 0;
}  // namespace

uint32_t FloppyAddressRegister(void* address) {
    int slot = g_NextAddressToken;
    // The slots are used in a ring: the 17th call overwrites the first address. A token must be
    // used before sixteen more addresses have been registered.
    g_NextAddressToken = (slot + 1) % kAddressTokens;
    g_AddressTokens[slot] = address;
    return kAddressTokenBase | uint32_t(slot);
}

void* FloppyRegisterAddress(uint32_t value) {
    // Values that are not tokens, and slots outside the table, give null, which the register calls
    // treat as a failure.
    if ((value & ~0xFFu) != kAddressTokenBase || (value & 0xFF) >= kAddressTokens) return nullptr;
    return g_AddressTokens[value & 0xFF];
}
#else
// Pointers fit the register in this build, so the address itself is passed, and a register value
// of 0 comes back as null.
uint32_t FloppyAddressRegister(void* address) { return uint32_t(reinterpret_cast<uintptr_t>(address)); }
void* FloppyRegisterAddress(uint32_t value) { return reinterpret_cast<void*>(uintptr_t(value)); }
#endif
