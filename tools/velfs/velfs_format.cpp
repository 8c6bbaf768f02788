// velfs format: formats a floppy in drive A: or B: through the raw floppy
// layer, as the program's format operation does: the drive is reserved (raw
// device open, volume locked), every track formatted (and verified with
// -v), the system area of a blank FAT12 disk written to cylinder 0, and
// the drive released again.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "foundation/memory/memory_manager.h"
#include "foundation/system/system_random.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "fs/drives/floppy_reservation.h"
#include "fs/drives/raw_floppy.h"
#include "tools/velfs/velfs.h"

namespace {

struct FloppySize {
    const char* name;
    int format;
};

// The sizes of mkimg; 1.68M takes the first of its three layouts.
constexpr FloppySize kFloppySizes[] = {
    {"360K", 0}, {"720K", 3}, {"1.2M", 1}, {"1.44M", 4}, {"1.68M", 5},
};

int FormatOfSize(const char* size) {
    for (const FloppySize& entry : kFloppySizes) {
        if (_stricmp(entry.name, size) == 0) return entry.format;
    }
    return -1;
}

// 0 for "A:", 1 for "B:" (any case, a trailing '\' allowed); else -1.
int DriveOfOperand(const char* operand) {
    const char letter = char(operand[0] | 0x20);
    if ((letter != 'a' && letter != 'b') || operand[1] != ':') return -1;
    if (operand[2] != 0 && !(operand[2] == '\\' && operand[3] == 0) && !(operand[2] == '/' && operand[3] == 0)) {
        return -1;
    }
    return letter - 'a';
}

int TrackFailure(const char* command, const char* drive, const char* what, int cylinder, int head) {
    char text[96];
    snprintf(text, sizeof text, "%s cylinder %d, head %d failed", what, cylinder, head);
    return VelfsFail(command, drive, text, TakeTaskError(1));
}

// Formats (and verifies) every track, then writes the system area: the
// boot sector and the FATs from the boot area on head 0, the rest of the
// FATs and the root directory as zeros on head 1. The drive is reserved.
int FormatReservedDrive(const VelfsArgs& args, const char* driveName, int drive, int format, uint8_t* buffer) {
    const FloppyDeviceParams& record = FloppyFormatTable[format];
    const int track = FloppySectorsPerTrack(format);
    if (!SetFloppyDeviceParams(format, drive)) {
        return VelfsFail(args.command, driveName, "the drive does not take the layout", kErrFloppyFormatFailed);
    }
    for (int cylinder = 0; cylinder < record.cylinders; ++cylinder) {
        for (int head = 0; head < record.bpb.heads; ++head) {
            if (!FormatFloppyTrack(cylinder, head, format, drive)) {
                return TrackFailure(args.command, driveName, "formatting", cylinder, head);
            }
            if ((args.Has('v') || cylinder == 0) &&
                !VerifyFloppyTrack(cylinder, 1, track, head, format, drive, buffer)) {
                return TrackFailure(args.command, driveName, "verifying", cylinder, head);
            }
        }
    }
    // The serial is mixed from the date and a random value, as for new images.
    BuildFat12BootSector(buffer, format, static_cast<int32_t>(SystemRandom32()), 1);
    int remaining = Fat12SystemSectors(format);
    for (int head = 0; head < record.bpb.heads && remaining > 0; ++head) {
        const int count = remaining < track ? remaining : track;
        if (!WriteFloppySectors(0, 1, count, head, format, drive, buffer, 1)) {
            return TrackFailure(args.command, driveName, "writing the system area on", 0, head);
        }
        remaining -= count;
        // Behind the first track the system area holds only zeros.
        memset(buffer, 0, kFat12BootAreaBytes);
    }
    return kVelfsOk;
}

}  // namespace

int VelfsFormat(const VelfsArgs& args) {
    const char* driveName = args.operands[0];
    const int drive = DriveOfOperand(driveName);
    if (drive < 0) return VelfsFail(args.command, driveName, "not a floppy drive (A: or B:)", 0);
    const int format = FormatOfSize(args.operands[1]);
    if (format < 0) {
        return VelfsFail(args.command, args.operands[1], "not a floppy size (360K 720K 1.2M 1.44M 1.68M)", 0);
    }
    const char* shown = drive == 0 ? "A:" : "B:";
    SetTaskError(kErrNone);
    if (!CheckFloppyFormatSupported(format, drive)) {
        return VelfsFail(args.command, shown, "the drive does not take this size", TakeTaskError(1));
    }
    SortedVector closedWindows;
    closedWindows.Init(kVectorNotOwning);
    RcString* refusal = ReserveFloppyDrive(drive, &closedWindows, kFloppyReservedFormat);
    if (refusal) {
        const int result = VelfsFail(args.command, shown, refusal->CStr(), 0);
        DeleteString(refusal);
        return result;
    }
    uint8_t* buffer = static_cast<uint8_t*>(TryAllocMem(kFat12BootAreaBytes));
    int result = buffer ? FormatReservedDrive(args, shown, drive, format, buffer)
                        : VelfsFail(args.command, shown, "out of memory", 0);
    if (buffer) MemFree(buffer);
    ReleaseFloppyDrive(drive, &closedWindows);
    closedWindows.FreeArray();
    return result;
}
