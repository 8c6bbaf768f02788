/*
 * Formats, verifies, reads and writes floppies sector by sector beneath the file system, through
 * device handles on Windows NT and through DOS and BIOS calls to the vwin32 driver on Windows 95.
 * Device control, transfer and format calls are packed into a DeviceJob, run on a worker thread
 * and bring the thread's error value back to the caller. Above that, the track and sector
 * functions try, split or repeat the work, ask the user about failures and leave the outcome as
 * the task error. A drive has to be opened, and for disk operations locked, before its tracks are
 * touched; the device handles and the queried drive types are kept in file-level variables.
 * FloppyFormatTable ties everything together, since a format number selects geometry, sector order
 * and boot area alike.
 */
#include "fs/drives/raw_floppy.h"

#include <winioctl.h>

#include <cstddef>
#include <cstring>

#include "foundation/dates/date_time.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"
#include "foundation/tasks/user_question.h"
#include "foundation/system/windows_version.h"
#include "foundation/tasks/worker_threads.h"
#include "fs/drives/drive_table.h"
#include "fs/file_errors.h"
#include "fs/file_system.h"
#include "fs/listing/in_use_marking.h"
#include "platform/floppy_device.h"

// Record layout: special functions 5, device type, attributes 0, cylinders,
// media type 0, then the BIOS parameter block (512-byte sectors, 1 reserved
// sector, 2 FATs, 2 heads, no hidden sectors), and the track length again.
#define VEL_FLOPPY_FORMAT(type, cylinders, cluster, root, total, media, fat, track) \
    {5, type, 0, cylinders, 0, {512, cluster, 1, 2, root, total, media, fat, track, 2, 0, 0}, {0}, track}

// The index is the format number used throughout. In each row the total equals cylinders * 2 heads
// * track length, for instance 80 * 2 * 18 = 2880; LogicalSector relies on this to stay within the
// disk. Rows 2 and 4 are equal, yet the formats differ in sector order and in their diskette
// table.
const FloppyDeviceParams FloppyFormatTable[kFloppyFormatCount] = {
    VEL_FLOPPY_FORMAT(0, 40, 2, 112, 720, 0xFD, 2, 9),    VEL_FLOPPY_FORMAT(1, 80, 1, 224, 2400, 0xF9, 7, 15),
    VEL_FLOPPY_FORMAT(7, 80, 1, 224, 2880, 0xF0, 9, 18),  VEL_FLOPPY_FORMAT(2, 80, 2, 112, 1440, 0xF9, 3, 9),
    VEL_FLOPPY_FORMAT(7, 80, 1, 224, 2880, 0xF0, 9, 18),  VEL_FLOPPY_FORMAT(7, 80, 1, 224, 3360, 0xF0, 10, 21),
    VEL_FLOPPY_FORMAT(7, 80, 2, 16, 3360, 0xF0, 5, 21),   VEL_FLOPPY_FORMAT(7, 80, 4, 16, 3360, 0xF0, 3, 21),
};
#undef VEL_FLOPPY_FORMAT

// The track argument has to agree with the track length in the same row of FloppyFormatTable: 0x12
// here is the 18 there.
#define VEL_DISKETTE_TABLE(track, gap) {0xDF, 0x02, 0x25, 0x02, track, 0x02, 0xFF, gap, 0xF6, 0x0F, 0x08}
const uint8_t kDisketteParameterTables[kFloppyFormatCount][11] = {
    VEL_DISKETTE_TABLE(0x09, 0x50), VEL_DISKETTE_TABLE(0x0F, 0x54), VEL_DISKETTE_TABLE(0x12, 0x02),
    VEL_DISKETTE_TABLE(0x09, 0x50), VEL_DISKETTE_TABLE(0x12, 0x6C), VEL_DISKETTE_TABLE(0x15, 0x0C),
    VEL_DISKETTE_TABLE(0x15, 0x0C), VEL_DISKETTE_TABLE(0x15, 0x0C),
};
#undef VEL_DISKETTE_TABLE

namespace {

// The boot sector of a blank disk: a jump over the parameter block, the OEM
// name, then (from offset 38) the extended fields and the boot code that
// prints the message at offset 109, waits for a key and reboots.
constexpr uint8_t kBootJump[3] = {0xEB, 0x3C, 0x90};
// Exactly 8 characters, the number that BuildFat12BootSector copies; the closing 0 byte is not
// written.
constexpr char kBootOemName[] = "VEL V1.0";
constexpr int kBootParameterBytes = 19;  // up to the low half of the hidden sectors
constexpr uint8_t kBootSignature = 0x29;
constexpr char kBootLabel[] = "NO NAME    ";
constexpr char kBootFileSystem[] = "FAT12   ";
// Its 47 bytes start at offset 62 and so end right before the message at 109. A change of length
// would have to move the message too.
constexpr uint8_t kBootCode[47] = {0xFA, 0xB8, 0x30, 0x00, 0x8E, 0xD0, 0xBC, 0xFC, 0x00, 0xFB, 0x0E, 0x1F,
                                   0xBE, 0x6D, 0x7C, 0xB4, 0x0E, 0xFC, 0xAC, 0x0A, 0xC0, 0x74, 0x04, 0xCD,
                                   0x10, 0xEB, 0xF7, 0xB4, 0x01, 0xCD, 0x16, 0x74, 0x06, 0xB4, 0x00, 0xCD,
                                   0x16, 0xEB, 0xF4, 0xB4, 0x00, 0xCD, 0x16, 0x33, 0xD2, 0xCD, 0x19};
constexpr char kBootMessage[] = "Non-System disk or disk error\n\rReplace and strike any key when ready\n\r";
static_assert(sizeof kBootMessage == 71, "the boot message with its 0 byte is 71 bytes");

constexpr int kTextErrorEnd = 71;
constexpr int kTextFormatFailed = 816;
constexpr int kTextSizeNotSupported = 817;
constexpr int kTextWriteProtected = 818;
constexpr int kTextNotReady = 819;
constexpr int kTextFormatNotForDrive = 820;
constexpr int kTextFormatTrackIn = 821;
constexpr int kTextFailedColon = 822;
constexpr int kTextFormatAskRetry = 823;
constexpr int kTextVerifyTrackIn = 824;
constexpr int kTextAskRetry = 825;
constexpr int kTextWriteIn = 826;
constexpr int kTextReadIn = 827;
constexpr int kTextDriveA = 736;
constexpr int kTextDriveB = 762;

// Runs of more failing sectors than this are split in halves before a
// failure is reported.
constexpr int kMaxReportedRun = 8;
constexpr int kMaxTrackSectors = 21;
// DOS errors below this have texts in the file-error map.
constexpr uint32_t kDosErrorTextLimit = 96;
// The absolute disk calls leave a BIOS-level code in AL; the DOS error is
// that code plus this.
constexpr uint32_t kBiosToDosError = 19;

// One driver handle serves both drives on Windows 95. It is opened on first use, and
// CloseFloppyDevice leaves it open.
HANDLE g_Vwin32 = INVALID_HANDLE_VALUE;
// Used on Windows NT only; on Windows 95 both entries stay invalid, which makes CloseFloppyDevice
// a no-op there.
HANDLE g_FloppyHandles[2] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE};
// -1 means not asked yet; 0 is a finished query that recognised no type.
int g_DriveTypes[2] = {-1, -1};

int ValidDrive(int drive) { return drive == 0 || drive == 1; }
int ValidFormat(int format) { return format >= 0 && format < kFloppyFormatCount; }

// "Drive A:" or "Drive B:".
RcString DriveName(int drive) {
    RcString name;
    name.InitCStr("Drive ");
    AppendStr(name, GetText(drive == 1 ? kTextDriveB : kTextDriveA));
    return name;
}

enum DeviceCall { kCallIoctl, kCallRead, kCallWrite, kCallFormat };

// One device call handed to a worker thread; the result and the thread's
// error value come back in it.
struct DeviceJob {
    DeviceCall call;
    HANDLE device;
    DWORD code;
    void* in;
    DWORD inSize;
    void* out;
    DWORD outSize;
    DWORD* returned;
    OVERLAPPED* overlapped;
    BOOL result;
    DWORD error;
};

// Runs on the worker thread and touches nothing but the job.
void RunDeviceJob(void* argument) {
    DeviceJob* job = static_cast<DeviceJob*>(argument);
    switch (job->call) {
    case kCallIoctl:
        job->result = FloppyDeviceIoControl(job->device, job->code, job->in, job->inSize, job->out,
                                            job->outSize, job->returned, job->overlapped);
        break;
    case kCallRead:
        job->result = FloppyReadFile(job->device, job->out, job->outSize, job->returned, nullptr);
        break;
    case kCallWrite:
        job->result = FloppyWriteFile(job->device, job->in, job->inSize, job->returned, nullptr);
        break;
    case kCallFormat:
        // Unlike the BOOL of the other calls, this is a status in which 0 means success;
        // FormatFloppyTrack tests it that way.
        job->result = Format(static_cast<const uint8_t*>(job->in));
        break;
    }
    // The last error is kept per thread, so it has to be read here, on the thread that made the
    // call; RunDeviceCall sets it again on the caller's thread.
    job->error = GetLastError();
}

BOOL RunDeviceCall(DeviceJob* job) {
    // The job lies in the caller's stack frame and is read on the next line, so this depends on
    // RunOnWorkerThread returning only after the job has run.
    RunOnWorkerThread(RunDeviceJob, job);
    SetLastError(job->error);
    return job->result;
}

BOOL TransferBlocking(DeviceCall call, HANDLE device, void* buffer, DWORD size) {
    DWORD done = 0;
    DeviceJob job = {call, device, 0, buffer, size, buffer, size, &done, nullptr, FALSE, 0};
    BOOL ok = RunDeviceCall(&job);
    // A short transfer counts as a failure: 4096 bytes done out of 4608 asked gives 0 with an
    // error value set, so the retry question has something to show.
    if (ok && done != size) {
        SetLastError(ERROR_SECTOR_NOT_FOUND);
        return FALSE;
    }
    return ok;
}

Vwin32Registers DosIoctlRegisters(uint32_t subfunction, uint32_t bx, uint32_t dx) {
    Vwin32Registers registers = {};
    // 0x440D is the DOS generic device control call. The subfunction goes to CX and the drive to
    // BX, while DX carries either flags or the address of a parameter block.
    registers.eax = 0x440D;
    registers.ebx = bx;
    registers.ecx = subfunction;
    registers.edx = dx;
    return registers;
}

// Levels and permission bits of the DOS volume lock.
constexpr uint32_t kVolumeLockLevel0 = 0;
constexpr uint32_t kVolumeLockLevel1 = 1;
constexpr uint32_t kVolumeLockAllowWrites = 1;
constexpr uint32_t kVolumeLockNoNewMappings = 2;
constexpr uint32_t kVolumeLockForFormat = 4;

int LockPhysicalVolume(int drive, uint32_t level, uint32_t permissions) {
    // BL takes the drive counted from 0 and BH the level, so drive 1 at level 1 gives 0x0101. The
    // track calls count drives from 1 instead.
    Vwin32Registers registers = DosIoctlRegisters(0x084B, uint32_t(drive) | level << 8, permissions);
    return CallVwin32(kVwin32DosIoctl, &registers);
}

int UnlockPhysicalVolume(int drive) {
    // Takes back one lock level per call, which is why a full lock made of two calls needs two of
    // these.
    Vwin32Registers registers = DosIoctlRegisters(0x086B, uint32_t(drive), 0);
    return CallVwin32(kVwin32DosIoctl, &registers);
}

// Expects an open handle for the drive; the lock and unlock functions test that before they come
// here.
BOOL VolumeControl(int drive, DWORD code) {
    DWORD returned = 0;
    return DeviceIoControlBlocking(g_FloppyHandles[drive], code, nullptr, 0, nullptr, 0, &returned, nullptr);
}

// The NT media type a format is written with.
MEDIA_TYPE MediaTypeOfFormat(int format) {
    // Formats that lay out their own tracks only borrow a type here; their real sector count and
    // order travel in the extended parameters.
    switch (format) {
    case 0: return F5_360_512;
    case 1:
    case 2: return F5_1Pt2_512;
    case 3: return F3_720_512;
    default: return F3_1Pt44_512;
    }
}

// Formats 2 and 5 to 7 lay out their tracks themselves.
int HasOwnTrackLayout(int format) { return format == 2 || format >= 5; }

int FormatTrackNt(int cylinder, int head, int format, int drive) {
    int track = FloppySectorsPerTrack(format);
    WORD badTracks[64];
    DWORD returned = 0;
    // For the standard layouts the media type says enough. Start and end are the same cylinder and
    // head, so one call formats one track side.
    if (!HasOwnTrackLayout(format)) {
        FORMAT_PARAMETERS parameters = {MediaTypeOfFormat(format), DWORD(cylinder), DWORD(cylinder), DWORD(head),
                                        DWORD(head)};
        return DeviceIoControlBlocking(g_FloppyHandles[drive], IOCTL_DISK_FORMAT_TRACKS, &parameters,
                                       sizeof parameters, badTracks, sizeof badTracks, &returned, nullptr);
    }
    // FORMAT_EX_PARAMETERS ends in the sector numbers of the track.
    union {
        FORMAT_EX_PARAMETERS parameters;
        // The structure declares room for a single sector number; the byte array enlarges the
        // block to the longest track of 21 sectors.
        uint8_t bytes[sizeof(FORMAT_EX_PARAMETERS) + kMaxTrackSectors * sizeof(WORD)];
    } block;
    memset(&block, 0, sizeof block);
    FORMAT_EX_PARAMETERS& parameters = block.parameters;
    parameters.MediaType = MediaTypeOfFormat(format);
    parameters.StartCylinderNumber = parameters.EndCylinderNumber = DWORD(cylinder);
    parameters.StartHeadNumber = parameters.EndHeadNumber = DWORD(head);
    parameters.FormatGapLength = format == 2 ? 2 : 12;
    parameters.SectorsPerTrack = WORD(track);
    WORD* numbers = reinterpret_cast<WORD*>(block.bytes + offsetof(FORMAT_EX_PARAMETERS, SectorNumber));
    for (int i = 0; i < track; ++i) numbers[i] = WORD(FloppyTrackSectorNumber(format, i));
    // Counts only the numbers in use: an 18-sector track adds 36 bytes to the fixed part.
    DWORD size = DWORD(offsetof(FORMAT_EX_PARAMETERS, SectorNumber) + track * sizeof(WORD));
    return DeviceIoControlBlocking(g_FloppyHandles[drive], IOCTL_DISK_FORMAT_TRACKS_EX, &block, size, badTracks,
                                   sizeof badTracks, &returned, nullptr);
}

// The support library's parameter block for one track (see Format).
void BuildFormatBlock(uint8_t* block, int cylinder, int head, int format, int drive) {
    int track = FloppySectorsPerTrack(format);
    memset(block, 0, kFormatBlockSize);
    block[0] = uint8_t(track);
    block[1] = 5;
    block[3] = uint8_t(cylinder);
    block[4] = uint8_t(drive);
    block[5] = uint8_t(head);
    for (int i = 0; i < track; ++i) {
        // Each sector takes 4 bytes from offset 6 on. The longest track ends at 6 + 4 * 21 = 90,
        // exactly where the diskette table begins, so longer tracks do not fit.
        uint8_t* address = block + 6 + 4 * i;
        address[0] = uint8_t(cylinder);
        address[1] = uint8_t(head);
        address[2] = uint8_t(FloppyTrackSectorNumber(format, i));
        address[3] = 2;
    }
    memcpy(block + 90, kDisketteParameterTables[format], 11);
}

// The block of the format and verify track calls: special functions 0,
// head, cylinder, one track.
void BuildTrackBlock(uint8_t* block, int cylinder, int head) {
    block[0] = 0;
    block[1] = uint8_t(head);
    block[2] = uint8_t(head >> 8);
    block[3] = uint8_t(cylinder);
    block[4] = uint8_t(cylinder >> 8);
    block[5] = 1;
    block[6] = 0;
}

int TrackCall95(uint32_t subfunction, int cylinder, int head, int format, int drive,
                Vwin32Registers* registers) {
    // The driver has to know the format's geometry before the track call. If that fails, the
    // registers are zeroed, so the caller does not read an error text out of old contents.
    if (!SetFloppyDeviceParams(format, drive)) {
        *registers = {};
        return 0;
    }
    uint8_t block[7];
    // The register receives the address of this local block, which therefore has to live until the
    // call returns.
    BuildTrackBlock(block, cylinder, head);
    *registers = DosIoctlRegisters(subfunction, uint32_t(drive + 1), FloppyAddressRegister(block));
    return CallVwin32(kVwin32DosIoctl, registers);
}

// Windows 95 failure question: lead text, drive name, text 822, the error
// text, the closing text; 1 for Retry.
int AskRetry95(int leadText, int drive, const RcString& errorText, int closingText) {
    RcString text;
    text.InitCopy(GetText(leadText));
    RcString name = DriveName(drive);
    AppendStr(text, name);
    AppendStr(text, GetText(kTextFailedColon));
    AppendStr(text, errorText);
    AppendStr(text, GetText(closingText));
    UserQuestion question = {QuestionKind::Retry, leadText, "Velwin", text.CStr(),
                             MB_RETRYCANCEL | MB_ICONEXCLAMATION};
    // Anything but Retry, such as Cancel, gives 0 and ends the operation. The question points into
    // text, so the strings are released afterwards.
    int retry = AskUser(question) == IDRETRY;
    name.Release();
    text.Release();
    return retry;
}

int AskRetryNt(int drive, int operation) {
    RcString name = DriveName(drive);
    int retry = AskRetryWin32Error(name, 1, operation);
    name.Release();
    return retry;
}

// One run of sectors: what to do with it and how to report a failure.
enum SectorOperation { kSectorVerify, kSectorWrite, kSectorRead };

// Cylinder and head count from 0 but sectors from 1, as on the disk. DoSectorRun copies and
// narrows a run when it splits it.
struct SectorRun {
    SectorOperation operation;
    int cylinder;
    int firstSector;
    int count;
    int head;
    int format;
    int drive;
    uint8_t* buffer;
    int report;  // writes: report or not; reads: the purpose
};

int32_t TaskErrorOf(SectorOperation operation) {
    switch (operation) {
    case kSectorVerify: return kErrFloppyVerifyFailed;
    case kSectorWrite: return kErrFloppyWriteFailed;
    default: return kErrFloppyReadFailed;
    }
}

// Counts whole track sides before the run: with 18 sectors per track, cylinder 1, head 0, sector 1
// gives (2 + 0) * 18 + 1 - 1 = 36. Format -1 has 0 sectors per track, so the result is firstSector
// - 1 whatever the cylinder and head.
uint32_t LogicalSector(const SectorRun& run) {
    return uint32_t((run.cylinder * 2 + run.head) * FloppySectorsPerTrack(run.format) + run.firstSector - 1);
}

int TryRunNt(const SectorRun& run) {
    HANDLE device = g_FloppyHandles[run.drive];
    uint64_t offset = uint64_t(LogicalSector(run)) * kFloppySectorSize;
    LONG high = LONG(offset >> 32);
    DWORD low = FloppySetFilePointer(device, LONG(uint32_t(offset)), &high, FILE_BEGIN);
    // INVALID_SET_FILE_POINTER can also be a valid low half of a 64-bit position; only the last
    // error tells a failure from that.
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return 0;
    DWORD size = DWORD(run.count) * kFloppySectorSize;
    // A verify is done as a plain read here, so it overwrites the caller's buffer with the disk's
    // contents.
    return TransferBlocking(run.operation == kSectorWrite ? kCallWrite : kCallRead, device, run.buffer, size);
}

int TryRun95(const SectorRun& run, Vwin32Registers* registers) {
    // The verify call works on a whole track; the run's first sector, count and buffer play no
    // part in it.
    if (run.operation == kSectorVerify) return TrackCall95(0x0862, run.cylinder, run.head, run.format, run.drive, registers);
    if (run.operation == kSectorWrite && !SetFloppyDeviceParams(run.format, run.drive)) {
        *registers = {};
        return 0;
    }
    *registers = {};
    // The absolute disk calls take the drive counted from 0, the buffer address, the sector count
    // and the logical sector in these four registers.
    registers->eax = uint32_t(run.drive);
    registers->ebx = FloppyAddressRegister(run.buffer);
    registers->ecx = uint32_t(run.count);
    registers->edx = LogicalSector(run);
    if (CallVwin32(run.operation == kSectorWrite ? kVwin32AbsoluteWrite : kVwin32AbsoluteRead, registers)) {
        return 1;
    }
    // The absolute calls report BIOS-level codes; the question shows DOS errors.
    uint32_t dosError = (registers->eax & 0xFF) + kBiosToDosError;
    // Only the low byte of the old code is used: a code of 2 becomes DOS error 21. The upper half
    // of the register is kept, and GetDosErrorText reads just the lower 16 bits.
    registers->eax = (registers->eax & 0xFFFF0000u) | dosError;
    return 0;
}

// Verify failures are always put to the user, whereas writes and reads leave the choice to their
// report value.
int ShouldReport(const SectorRun& run) {
    return run.operation == kSectorVerify || (run.operation == kSectorWrite ? run.report != 0
                                                                           : run.report != kFloppyReadSilent);
}

int AskAboutRun(const SectorRun& run, const Vwin32Registers& registers) {
    // A read made for verifying is worded as a verify, so the user sees the step and not the call
    // behind it.
    int verifying = run.operation == kSectorVerify || (run.operation == kSectorRead && run.report == kFloppyReadVerify);
    if (RunsOnWindows95()) {
        int lead = verifying ? kTextVerifyTrackIn : run.operation == kSectorWrite ? kTextWriteIn : kTextReadIn;
        RcString errorText = GetDosErrorText(registers);
        int retry = AskRetry95(lead, run.drive, errorText, kTextAskRetry);
        errorText.Release();
        return retry;
    }
    int operation = verifying ? kFsOpVerify : run.operation == kSectorWrite ? kFsOpWrite : kFsOpRead;
    return AskRetryNt(run.drive, operation);
}

// Tries the run once; a failing run of more than 8 sectors is done as two
// halves, a failing shorter one is reported (when asked) and repeated on
// Retry.
int DoSectorRun(const SectorRun& run) {
    // A failing run of 18 sectors is split into 9 and 9, and a failing 9 into 4 and 5, so one bad
    // spot costs the user a question about a few sectors and the good ones still get through.
    for (;;) {
        Vwin32Registers registers = {};
        int ok = RunsOnWindows95() ? TryRun95(run, &registers) : TryRunNt(run);
        if (ok) {
            SetTaskError(kErrNone);
            return 1;
        }
        if (run.count > kMaxReportedRun) {
            int half = run.count / 2;
            SectorRun first = run;
            first.count = half;
            SectorRun second = run;
            // Sector number, count and buffer have to move together: with half = 9 the second part
            // starts 9 sectors later and 9 * 512 = 4608 bytes further into the buffer.
            second.firstSector += half;
            second.count -= half;
            second.buffer += size_t(half) * kFloppySectorSize;
            // When the first half is given up, the second is not tried, and the task error of the
            // first stays in place.
            return DoSectorRun(first) && DoSectorRun(second);
        }
        if (!ShouldReport(run) || !AskAboutRun(run, registers)) {
            SetTaskError(TaskErrorOf(run.operation));
            return 0;
        }
    }
}

int DoSectors(SectorOperation operation, int cylinder, int firstSector, int count, int head, int format, int drive,
              void* buffer, int report) {
    // Format -1 is let through and means that the drive keeps its present parameters. A buffer is
    // required for verifying as well.
    if (!ValidDrive(drive) || count <= 0 || firstSector < 1 || format < -1 || format >= kFloppyFormatCount ||
        cylinder < 0 || head < 0 || head > 1 || !buffer) {
        SetTaskError(TaskErrorOf(operation));
        return 0;
    }
    SectorRun run = {operation, cylinder, firstSector, count, head, format, drive, static_cast<uint8_t*>(buffer),
                     report};
    return DoSectorRun(run);
}

// Type 1 takes format 0, type 2 takes 0 to 2, type 3 takes only 3, and type 4 takes 3 to 7. Type
// 0, an unknown drive, takes none.
int DriveTakesFormat(int format, int type) {
    switch (format) {
    case 0: return type == 1 || type == 2;
    case 1:
    case 2: return type == 2;
    case 3: return type == 3 || type == 4;
    default: return ValidFormat(format) && type == 4;
    }
}

int QueryDriveTypeNt(int drive, int* type) {
    DISK_GEOMETRY geometries[20];
    DWORD returned = 0;
    if (!DeviceIoControlBlocking(g_FloppyHandles[drive], IOCTL_DISK_GET_MEDIA_TYPES, nullptr, 0, geometries,
                                 sizeof geometries, &returned, nullptr)) {
        return 0;
    }
    // The type is inferred from the media the driver lists. A drive for the higher density lists
    // the lower one too, so the pairs are tested before the single sizes: 720 with 1440 gives 4,
    // 720 alone gives 3.
    int has360 = 0, has1200 = 0, has720 = 0, has1440 = 0;
    // returned is in bytes; the division gives the number of geometries that were filled in.
    DWORD count = returned / sizeof(DISK_GEOMETRY);
    for (DWORD i = 0; i < count && i < 20; ++i) {
        switch (geometries[i].MediaType) {
        case F5_360_512: has360 = 1; break;
        case F5_1Pt2_512: has1200 = 1; break;
        case F3_720_512: has720 = 1; break;
        case F3_1Pt44_512: has1440 = 1; break;
        default: break;
        }
    }
    *type = has720 && has1440 ? 4 : has360 && has1200 ? 2 : has720 ? 3 : has360 ? 1 : 0;
    return 1;
}

int QueryDriveType95(int drive, int* type) {
    Vwin32Registers registers = {};
    // BIOS disk function 0x15 first tells whether this is a diskette drive at all; function 0x08
    // then reports its type in BL.
    registers.eax = 0x1500;
    registers.edx = uint32_t(drive);
    if (!CallVwin32(kVwin32BiosDisk, &registers)) return 0;
    uint32_t kind = (registers.eax >> 8) & 0xFF;
    if (kind != 1 && kind != 2) return 0;
    registers = {};
    registers.eax = 0x0800;
    registers.edx = uint32_t(drive);
    if (!CallVwin32(kVwin32BiosDisk, &registers)) return 0;
    // Larger type numbers are treated as 4, so a BL of 6 also gives 4.
    uint32_t bl = registers.ebx & 0xFF;
    *type = bl > 4 ? 4 : int(bl);
    return 1;
}

int OpenFloppyDeviceHook(int drive) { return OpenFloppyDevice(drive); }
// The hooks pass only a drive number. Lock and unlock both fix the full kind here, and they have
// to agree because Windows 95 counts the levels.
int LockFloppyVolumeHook(int drive) { return LockFloppyVolume(drive, kFloppyLockFull); }
void UnlockFloppyVolumeHook(int drive) { UnlockFloppyVolume(drive, kFloppyLockFull); }
void CloseFloppyDeviceHook(int drive) { CloseFloppyDevice(drive); }

}  // namespace

// Maps a position on the track to the sector number written there. With 21 sectors the order runs
// 1, 12, 2, 13; as 11 and 21 share no factor, each number from 1 to 21 occurs once. Format 2
// interleaves two halves of nine: 1, 10, 2, 11, up to 18 at position 17.
int FloppyTrackSectorNumber(int format, int position) {
    if (FloppySectorsPerTrack(format) == 21) return position * 11 % 21 + 1;
    if (format == 2) return position % 2 * 9 + position / 2 + 1;
    return position + 1;
}

// An unknown format gives 0, which also makes loops over the track's sectors run zero times.
int FloppySectorsPerTrack(int format) {
    return ValidFormat(format) ? FloppyFormatTable[format].bpb.sectorsPerTrack : 0;
}

uint32_t BuildFat12BootSector(uint8_t* buffer, int format, int32_t value1, int32_t value2) {
    // Clears the whole boot area, so the buffer needs kFat12BootAreaBytes bytes even when the
    // format turns out to be invalid and 0 is returned.
    memset(buffer, 0, kFat12BootAreaBytes);
    if (!ValidFormat(format)) return 0;
    const BiosParameterBlock& bpb = FloppyFormatTable[format].bpb;
    memcpy(buffer, kBootJump, sizeof kBootJump);
    memcpy(buffer + 3, kBootOemName, 8);
    memcpy(buffer + 11, &bpb, kBootParameterBytes);
    SYSTEMTIME now;
    GetLocalTime(&now);
    const uint32_t dosDate = MakeDosDate(now.wYear, now.wMonth, now.wDay);
    const uint32_t dosTime = MakeDosTime(now.wHour, now.wMinute, now.wSecond);
    // Unsigned arithmetic, so overflow just wraps modulo 2^32. Raising value1 by 1 shifts the
    // serial by 721, which keeps disks made at the same moment apart.
    const uint32_t serial = dosDate * dosTime + uint32_t(value1) * 721u + uint32_t(value2) * 3628801u;
    buffer[38] = kBootSignature;
    // Stored low byte first: 0x12345678 becomes 78 56 34 12 at offsets 39 to 42.
    for (int i = 0; i < 4; ++i) buffer[39 + i] = uint8_t(serial >> (8 * i));
    memcpy(buffer + 43, kBootLabel, 11);
    memcpy(buffer + 54, kBootFileSystem, 8);
    memcpy(buffer + 62, kBootCode, sizeof kBootCode);
    memcpy(buffer + 109, kBootMessage, sizeof kBootMessage);
    buffer[510] = 0x55;
    buffer[511] = 0xAA;
    // Every FAT copy starts with two reserved 12-bit entries, which fill 3 bytes: the media byte,
    // then 0xFF twice. For format 2 the copies begin at 1 * 512 = 512 and at 512 + 9 * 512 = 5120.
    for (int fat = 0; fat < bpb.fatCount; ++fat) {
        uint8_t* head = buffer + bpb.reservedSectors * kFloppySectorSize +
                        size_t(fat) * bpb.sectorsPerFat * kFloppySectorSize;
        head[0] = bpb.mediaByte;
        head[1] = 0xFF;
        head[2] = 0xFF;
    }
    return serial;
}

int Fat12SystemSectors(int format) {
    if (!ValidFormat(format)) return 0;
    const BiosParameterBlock& bpb = FloppyFormatTable[format].bpb;
    // Boot sector, FATs and root directory at 32 bytes an entry: format 2 gives 1 + 2 * 9 + 224 *
    // 32 / 512 = 33 sectors, format 6 gives 1 + 2 * 5 + 1 = 12.
    return bpb.reservedSectors + bpb.fatCount * bpb.sectorsPerFat +
           int(bpb.rootEntries * 32u / kFloppySectorSize);
}

int OpenVwin32Device() {
    if (g_Vwin32 == INVALID_HANDLE_VALUE) {
        g_Vwin32 = FloppyCreateFileA("\\\\.\\vwin32", 0, 0, 0, FILE_FLAG_DELETE_ON_CLOSE);
    }
    return g_Vwin32 != INVALID_HANDLE_VALUE;
}

// Goes through a worker thread and comes back with the result, so GetLastError works for the
// caller as after a direct call.
BOOL DeviceIoControlBlocking(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                             DWORD* returned, OVERLAPPED* overlapped) {
    DeviceJob job = {kCallIoctl, device, code, in, inSize, out, outSize, returned, overlapped, FALSE, 0};
    return RunDeviceCall(&job);
}

int CallVwin32(DWORD code, Vwin32Registers* registers) {
    if (!OpenVwin32Device()) return 0;
    // Bit 0 is the carry flag, by which DOS reports errors. It is set beforehand, so a call that
    // leaves the flags alone counts as failed; the registers are both input and output and hold
    // the error code afterwards.
    registers->flags |= 1;
    DWORD returned = 0;
    BOOL ok = DeviceIoControlBlocking(g_Vwin32, code, registers, sizeof *registers, registers, sizeof *registers,
                                      &returned, nullptr);
    return ok && !(registers->flags & 1);
}

int OpenFloppyDevice(int drive) {
    if (!ValidDrive(drive)) return 0;
    if (RunsOnWindows95()) return OpenVwin32Device();
    // An open handle is reused without counting, so a single CloseFloppyDevice closes it for every
    // user.
    if (g_FloppyHandles[drive] != INVALID_HANDLE_VALUE) return 1;
    const char* name = drive == 0 ? "\\\\.\\A:" : "\\\\.\\B:";
    g_FloppyHandles[drive] = FloppyCreateFileA(name, GENERIC_READ | GENERIC_WRITE,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0);
    return g_FloppyHandles[drive] != INVALID_HANDLE_VALUE;
}

void CloseFloppyDevice(int drive) {
    if (!ValidDrive(drive) || g_FloppyHandles[drive] == INVALID_HANDLE_VALUE) return;
    FloppyCloseHandle(g_FloppyHandles[drive]);
    g_FloppyHandles[drive] = INVALID_HANDLE_VALUE;
}

int LockFloppyVolume(int drive, int kind) {
    if (!ValidDrive(drive)) return 0;
    // The floppy must not be in use as the current directory.
    SetCurrentDirectoryA("C:\\");
    if (!RunsOnWindows95()) {
        // On Windows NT the shared kind takes no lock, and UnlockFloppyVolume mirrors that by
        // doing nothing for it.
        if (kind == kFloppyLockShared) return 1;
        return g_FloppyHandles[drive] != INVALID_HANDLE_VALUE && VolumeControl(drive, FSCTL_LOCK_VOLUME);
    }
    if (kind == kFloppyLockShared) return LockPhysicalVolume(drive, kVolumeLockLevel1, kVolumeLockAllowWrites);
    // The full lock consists of two calls, the second adding the permission to format. If that one
    // is refused, the first is taken back, so a failure leaves no lock behind.
    if (!LockPhysicalVolume(drive, kVolumeLockLevel0, kVolumeLockNoNewMappings)) return 0;
    if (LockPhysicalVolume(drive, kVolumeLockLevel0, kVolumeLockForFormat)) return 1;
    UnlockPhysicalVolume(drive);
    return 0;
}

int UnlockFloppyVolume(int drive, int kind) {
    if (!ValidDrive(drive)) return 0;
    if (RunsOnWindows95()) {
        int ok = UnlockPhysicalVolume(drive);
        // The second unlock stands before the && so that it runs even when the first one failed.
        if (kind == kFloppyLockFull) ok = UnlockPhysicalVolume(drive) && ok;
        return ok;
    }
    if (kind == kFloppyLockShared) return 1;
    if (g_FloppyHandles[drive] == INVALID_HANDLE_VALUE) return 0;
    // Only the dismount decides the result. It makes Windows read the volume afresh on the next
    // access, which matters once the sectors have changed underneath it.
    VolumeControl(drive, FSCTL_UNLOCK_VOLUME);
    return VolumeControl(drive, FSCTL_DISMOUNT_VOLUME);
}

int GetFloppyDriveType(int drive) {
    if (!ValidDrive(drive)) return 0;
    if (g_DriveTypes[drive] >= 0) return g_DriveTypes[drive];
    // A device a disk operation holds open stays open.
    int wasOpen = !RunsOnWindows95() && g_FloppyHandles[drive] != INVALID_HANDLE_VALUE;
    if (!OpenFloppyDevice(drive)) return 0;
    int type = 0;
    int ok = 0;
    if (LockFloppyVolume(drive, kFloppyLockShared)) {
        ok = RunsOnWindows95() ? QueryDriveType95(drive, &type) : QueryDriveTypeNt(drive, &type);
        UnlockFloppyVolume(drive, kFloppyLockShared);
    }
    if (!wasOpen) CloseFloppyDevice(drive);
    // A failed query returns 0 without being remembered, so the next call asks the drive again; a
    // successful one is kept until ForgetFloppyDriveTypes.
    if (!ok) return 0;
    g_DriveTypes[drive] = type;
    return type;
}

void ForgetFloppyDriveTypes() { g_DriveTypes[0] = g_DriveTypes[1] = -1; }

int CheckFloppyFormatSupported(int format, int drive) {
    // The drive number is tested first, so an invalid one leads straight to the message and no
    // device is opened.
    if (ValidDrive(drive) && DriveTakesFormat(format, GetFloppyDriveType(drive))) return 1;
    RcString text;
    text.InitCopy(GetText(kTextFormatNotForDrive));
    RcString name = DriveName(drive);
    AppendStr(text, name);
    AppendStr(text, GetText(kTextFsSentenceEnd));
    g_ShowFsErrorText(text, kTextFsOkButton);
    name.Release();
    text.Release();
    SetTaskError(kErrFloppyFormatUnsupported);
    return 0;
}

int SetFloppyDeviceParams(int format, int drive) {
    // Nothing to set counts as success: Windows NT gets the geometry with each format call, and -1
    // leaves the drive as it is.
    if (!RunsOnWindows95() || format == -1) return 1;
    if (!ValidFormat(format) || !ValidDrive(drive)) return 0;
    int track = FloppySectorsPerTrack(format);
    uint8_t block[sizeof(FloppyDeviceParams) + kMaxTrackSectors * 4];
    memcpy(block, &FloppyFormatTable[format], sizeof(FloppyDeviceParams));
    for (int i = 0; i < track; ++i) {
        // The record is followed by one 4-byte entry per sector, number and size, each low byte
        // first; a size of 512 is stored as 00 02. The order comes from the same function as in
        // formatting, so both describe the same track.
        uint8_t* entry = block + sizeof(FloppyDeviceParams) + 4 * i;
        int number = FloppyTrackSectorNumber(format, i);
        entry[0] = uint8_t(number);
        entry[1] = uint8_t(number >> 8);
        entry[2] = uint8_t(kFloppySectorSize);
        entry[3] = uint8_t(kFloppySectorSize >> 8);
    }
    Vwin32Registers registers = DosIoctlRegisters(0x0840, uint32_t(drive + 1), FloppyAddressRegister(block));
    return CallVwin32(kVwin32DosIoctl, &registers);
}

int FormatFloppyTrack(int cylinder, int head, int format, int drive) {
    if (!ValidFormat(format) || !ValidDrive(drive) || cylinder < 0 ||
        cylinder >= FloppyFormatTable[format].cylinders || head < 0 || head > 1) {
        SetTaskError(kErrFloppyFormatFailed);
        return 0;
    }
    for (;;) {
        int status = 0;
        Vwin32Registers registers = {};
        // Each round makes two silent attempts before the user is asked, and Retry grants two
        // more.
        for (int attempt = 0; attempt < 2; ++attempt) {
            int ok;
            if (!RunsOnWindows95()) {
                ok = FormatTrackNt(cylinder, head, format, drive);
            } else if (HasOwnTrackLayout(format)) {
                uint8_t block[kFormatBlockSize];
                BuildFormatBlock(block, cylinder, head, format, drive);
                DeviceJob job = {kCallFormat, nullptr, 0, block, kFormatBlockSize, nullptr, 0, nullptr, nullptr, 0, 0};
                // The job's result is the status of Format, kept outside the attempt loop so the
                // error text below can be chosen from it.
                status = int(RunDeviceCall(&job));
                ok = status == 0;
            } else {
                status = 0;
                ok = TrackCall95(0x0842, cylinder, head, format, drive, &registers);
            }
            if (ok) {
                SetTaskError(kErrNone);
                return 1;
            }
        }
        int retry;
        if (RunsOnWindows95()) {
            // A nonzero status comes from a track with its own layout; for the others status is 0
            // and the registers of the last call hold the DOS error.
            RcString errorText = status ? GetFormatErrorText(status) : GetDosErrorText(registers);
            retry = AskRetry95(kTextFormatTrackIn, drive, errorText, kTextFormatAskRetry);
            errorText.Release();
        } else {
            retry = AskRetryNt(drive, kFsOpFormat);
        }
        if (!retry) {
            SetTaskError(kErrFloppyFormatFailed);
            return 0;
        }
    }
}

int VerifyFloppyTrack(int cylinder, int firstSector, int count, int head, int format, int drive, void* buffer) {
    // The buffer must not be null even on Windows 95, where it is not filled; on Windows NT it
    // receives the sectors read.
    return DoSectors(kSectorVerify, cylinder, firstSector, count, head, format, drive, buffer, 1);
}

int WriteFloppySectors(int cylinder, int firstSector, int count, int head, int format, int drive,
                       const void* buffer, int report) {
    // The const is cast away only to share DoSectors with the reads; a write hands the buffer on
    // as input.
    return DoSectors(kSectorWrite, cylinder, firstSector, count, head, format, drive, const_cast<void*>(buffer),
                     report);
}

int ReadFloppySectors(int cylinder, int firstSector, int count, int head, int format, int drive, void* buffer,
                      int purpose) {
    return DoSectors(kSectorRead, cylinder, firstSector, count, head, format, drive, buffer, purpose);
}

RcString GetDosErrorText(const Vwin32Registers& registers) {
    uint32_t error = registers.eax & 0xFFFF;
    // Codes of 96 and above are not looked up and give an empty text, which leaves the question
    // without a reason but still usable.
    const char* text = error < kDosErrorTextLimit ? FileErrorText(int(error)) : nullptr;
    RcString result;
    if (!text) {
        result.InitCopy(SharedEmptyText());
        return result;
    }
    result.InitCStr(text);
    AppendStr(result, GetText(kTextErrorEnd));
    return result;
}

RcString GetFormatErrorText(int status) {
    int id;
    // Several status values share the general failure text; one not listed gives an empty string.
    // Either way the caller has to release the result.
    switch (status) {
    case 2:
    case 4:
    case 16:
    case 64: id = kTextFormatFailed; break;
    case 3: id = kTextSizeNotSupported; break;
    case 128: id = kTextWriteProtected; break;
    case 256: id = kTextNotReady; break;
    default: id = 0; break;
    }
    RcString result;
    result.InitCopy(id ? GetText(id) : SharedEmptyText());
    return result;
}

// Has to run before ReserveFloppyDrive is used, as that reaches the device only through these four
// hooks; the table's other hooks are not set here.
void InstallRawFloppyHooks() {
    g_DriveTableHooks.openFloppyDevice = OpenFloppyDeviceHook;
    g_DriveTableHooks.lockFloppyVolume = LockFloppyVolumeHook;
    g_DriveTableHooks.unlockFloppyVolume = UnlockFloppyVolumeHook;
    g_DriveTableHooks.closeFloppyDevice = CloseFloppyDeviceHook;
}
