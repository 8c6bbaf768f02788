/*
 * Tracks which disk operation holds each floppy drive and carries a drive into and out of that
 * state. Reserving refuses a drive that is taken, has the registered file system give up its
 * subtree, stores the kind, then opens and locks the device through the hooks. Releasing undoes
 * this in reverse, and the busy text of a file system is read from the same array. The caller's
 * vector carries the closed windows from one step to the other, so the same vector has to be
 * passed to the release.
 */
#include "fs/drives/floppy_reservation.h"

#include "foundation/text/text_table.h"
#include "foundation/system/windows_version.h"
#include "fs/drives/drive_table.h"

namespace {

constexpr int kTextDriveA = 736;
constexpr int kTextFormattingA = 760;
constexpr int kTextCopyingA = 761;
constexpr int kTextDriveB = 762;
constexpr int kTextFormattingB = 763;
constexpr int kTextCopyingB = 764;
constexpr int kTextSavedWindowKey = 765;
constexpr int kTextDrive = 766;
constexpr int kTextCannotFormatNow = 767;
constexpr int kTextCannotCopyNow = 768;
constexpr int kTextCannotLock = 769;
constexpr int kTextNoFloppyDriver95 = 770;
constexpr int kTextCannotOpenDevice = 771;

int32_t g_FloppyReservations[2] = {0, 0};
// Set while a reservation closes the drive's windows and opens its device:
// a second one asked meanwhile is refused like one asked afterwards.
bool g_FloppyReserving[2] = {false, false};

// The saved windows whose numbers the vector holds are opened again.
void RestoreWindows(SortedVector* windowNumbers) {
    if (!windowNumbers) return;
    for (int32_t i = 0; i < windowNumbers->Count(); ++i) {
        // The vector's pointers are the window numbers themselves and not addresses, so the
        // entries own no memory.
        INT_PTR number = reinterpret_cast<INT_PTR>(windowNumbers->GetAt(i));
        char digits[24];
        wsprintfA(digits, "%ld", static_cast<long>(number));
        RcString key = ConcatStrCStr(GetText(kTextSavedWindowKey), digits);
        g_DriveTableHooks.restoreSavedWindow(key, 0);
        key.Release();
    }
    windowNumbers->FreeArray();
}

RcString FloppyMessage(const RcString& root, int lastId) {
    RcString text;
    text.InitCopy(GetText(kTextDrive));
    AppendStr(text, root);
    AppendStr(text, GetText(lastId));
    return text;
}

// Invalidates the volume information of a registered native drive.
void InvalidateRegisteredDrive(const RcString& root) {
    FileSystem* fileSystem = FindFileSystemByRoot(root);
    // Kinds other than native are left alone even when they are registered under this root.
    if (!fileSystem || fileSystem->GetKind() != kFsKindNative) return;
    fileSystem->AddRef();
    fileSystem->Lock();
    fileSystem->InvalidateVolumeInfo();
    SetTaskError(kErrNone);
    fileSystem->Release(1);
}

}  // namespace

// The whole root is compared, so a longer path on the drive gives -1.
int FloppyDriveOfRoot(const RcString& root) {
    if (lstrcmpiA(root.CStr(), GetText(kTextDriveA).CStr()) == 0) return 0;
    if (lstrcmpiA(root.CStr(), GetText(kTextDriveB).CStr()) == 0) return 1;
    return -1;
}

int32_t GetFloppyReservation(int drive) {
    return drive == 0 || drive == 1 ? g_FloppyReservations[drive] : kFloppyNotReserved;
}

void SetFloppyReservation(int drive, int32_t kind) {
    if (drive == 0 || drive == 1) g_FloppyReservations[drive] = kind;
}

RcString* FileSystem::GetBusyText() {
    if (kind_ != kFsKindNative) return nullptr;
    int drive = FloppyDriveOfRoot(rootPath_);
    if (drive < 0) return nullptr;
    // drive is 0 or 1 here, which keeps the index in range. An unreserved drive falls through both
    // tests to null.
    int32_t reservation = g_FloppyReservations[drive];
    if (reservation == kFloppyReservedFormat) {
        return NewStringCopy(GetText(drive == 0 ? kTextFormattingA : kTextFormattingB));
    }
    if (reservation == kFloppyReservedCopy) {
        return NewStringCopy(GetText(drive == 0 ? kTextCopyingA : kTextCopyingB));
    }
    return nullptr;
}

RcString* ReserveFloppyDrive(int drive, SortedVector* windowNumbers, int32_t kind) {
    if (drive != 0 && drive != 1) return nullptr;
    const RcString& root = GetText(drive == 0 ? kTextDriveA : kTextDriveB);
    // The stored kind appears only after the subtree has been released; until then
    // g_FloppyReserving alone keeps a second caller out.
    if (g_FloppyReservations[drive] != kFloppyNotReserved || g_FloppyReserving[drive]) {
        RcString text = FloppyMessage(root, kind == kFloppyReservedFormat ? kTextCannotFormatNow
                                                                          : kTextCannotCopyNow);
        RcString* message = NewStringCopy(text);
        text.Release();
        return message;
    }
    g_FloppyReserving[drive] = true;
    RcString* message = nullptr;
    FileSystem* fileSystem = FindFileSystemByRoot(root);
    if (fileSystem && fileSystem->GetKind() == kFsKindNative) {
        fileSystem->AddRef();
        FileNameString everything;
        everything.InitCStr("", fileSystem->GetCaseMode());
        // A message returned here means the subtree was not given up; the device is then never
        // opened and the caller gets that message.
        message = fileSystem->ReleaseSubtree(everything, windowNumbers, kind);
        everything.Release();
        fileSystem->Lock();
        fileSystem->InvalidateVolumeInfo();
        SetTaskError(kErrNone);
        fileSystem->Release(1);
    }
    if (!message) {
        // Whoever released the subtree stored it already; others store it here.
        g_FloppyReservations[drive] = kind;
        // Opening comes before locking because the lock may need the open handle. If only the lock
        // fails, the device is closed again, so a failure leaves nothing open.
        if (!g_DriveTableHooks.openFloppyDevice(drive)) {
            if (RunsOnWindows95()) {
                message = NewStringCopy(GetText(kTextNoFloppyDriver95));
            } else {
                RcString text = FloppyMessage(root, kTextCannotOpenDevice);
                message = NewStringCopy(text);
                text.Release();
            }
        } else if (!g_DriveTableHooks.lockFloppyVolume(drive)) {
            g_DriveTableHooks.closeFloppyDevice(drive);
            RcString text = FloppyMessage(root, kTextCannotLock);
            message = NewStringCopy(text);
            text.Release();
        }
        // The kind is cleared before the windows come back; otherwise the reopened windows would
        // meet the busy text.
        if (message) g_FloppyReservations[drive] = kFloppyNotReserved;
    }
    if (message) RestoreWindows(windowNumbers);
    // Cleared last, so a reservation asked for while the windows are being restored is refused as
    // well.
    g_FloppyReserving[drive] = false;
    return message;
}

void ReleaseFloppyDrive(int drive, SortedVector* windowNumbers) {
    if (drive != 0 && drive != 1) return;
    if (RunsOnWindows95()) g_DriveTableHooks.formatEnd();
    // Unlocking needs the device still open, so it comes before the close. On Windows 95 there is
    // no per-drive handle to close.
    g_DriveTableHooks.unlockFloppyVolume(drive);
    if (!RunsOnWindows95()) g_DriveTableHooks.closeFloppyDevice(drive);
    // Has to precede RestoreWindows, as the restored windows use the drive again and GetBusyText
    // reads this entry.
    g_FloppyReservations[drive] = kFloppyNotReserved;
    RestoreWindows(windowNumbers);
    InvalidateRegisteredDrive(GetText(drive == 0 ? kTextDriveA : kTextDriveB));
}

// Resets the bookkeeping only; devices, locks and windows are not touched.
void ResetFloppyReservations() {
    g_FloppyReservations[0] = g_FloppyReservations[1] = kFloppyNotReserved;
    g_FloppyReserving[0] = g_FloppyReserving[1] = false;
}
