// The direct copies of the copy operation: a member straight into a file of
// another file system, and a file of another file system straight in as a
// member, without a temporary file in between.
#include "archive/archive_file_system.h"

#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "fs/file_errors.h"
#include "fs/native/file_stream.h"

// The record stands in for the usual temporary file: its handle is the target file itself, so
// ExtractEntry writes the member straight there. result keeps the first failure, and the same
// value is returned and left as the task error.
int32_t ArchiveFileSystem::ExtractTo(const FileNameString& path, int32_t attributes, FileSystem* target,
                                     const FileNameString& targetPath, CopyProgressDialog* progress, int quiet,
                                     int* found) {
    *found = 1;
    // Nothing below returns early, so a quiet call reaches the line that puts this mode back on
    // each path.
    const int32_t reportMode = errorReportMode_;
    if (quiet) errorReportMode_ = kReportNothing;
    int32_t result = kErrNone;
    if (IsMemoryLow()) {
        ReportError(kFsOpOpenFile, kFileErrNotEnoughMemory);
        result = kErrFileOpenFailed;
    } else if (!PrepareToModify(kModifyCheck, kFsOpOpenFile)) {
        result = kErrFileOpenFailed;
    }
    ArchiveOpenFile* record = nullptr;
    if (result == kErrNone) {
        record = new ArchiveOpenFile;
        record->tempFileSystem = target;
        record->tempPath.Assign(targetPath);
        record->entryPath.Assign(path);
        target->Lock();
        // Cleared first so that TakeTaskError reports only what OpenFile did. The same pair
        // surrounds each later call on the target, and the lock is let go before ExtractEntry
        // starts its long work.
        SetTaskError(kErrNone);
        record->handle = target->OpenFile(targetPath, kFileOpenCreate);
        if (record->handle == kInvalidFileHandle || TakeTaskError(0) != kErrNone) result = kErrFileOpenFailed;
        target->Unlock();
    }
    if (result == kErrNone) {
        progress_ = progress;
        const int extracted = ExtractEntry(path, record);
        progress_ = nullptr;
        SetTaskError(kErrNone);
        if (extracted == kMemberDamaged) {
            result = kErrReadFailed;
        } else if (extracted == kMemberWriteFailed) {
            result = kErrWriteFailed;
        } else if (extracted == kMemberMissing) {
            // Only a missing member turns found to 0. A target that cannot be opened, or a damaged
            // member, leaves it at 1, so the caller can tell the cases apart.
            result = kErrReadFailed;
            *found = 0;
            ReportError(kFsOpOpenFile, kFileErrFileNotFound);
        } else {
            target->Lock();
            SetTaskError(kErrNone);
            // The time is set through the handle, so this has to come before CloseFile.
            target->SetFileTimes(record->handle, nullptr, &record->time, nullptr);
            if (TakeTaskError(0) != kErrNone) result = kErrWriteFailed;
            target->Unlock();
        }
        target->Lock();
        SetTaskError(kErrNone);
        target->CloseFile(record->handle, 0);
        // A failed close counts only when nothing failed earlier: a damaged member stays
        // kErrReadFailed even if the close goes wrong too.
        if (TakeTaskError(0) != kErrNone && result == kErrNone) result = kErrWriteFailed;
        target->Unlock();
        if (result == kErrNone) {
            target->Lock();
            SetTaskError(kErrNone);
            // Attributes go on by path after the close, since a read-only attribute, as
            // CopyEntryTo passes, belongs on a finished file.
            target->SetAttributes(targetPath, attributes, 0);
            if (TakeTaskError(0) != kErrNone) result = kErrWriteFailed;
            target->Unlock();
        }
    }
    delete record;
    if (quiet) errorReportMode_ = reportMode;
    SetTaskError(result);
    return result;
}

// opened separates the early failures: kErrReadFailed with opened 0 means the source could not be
// opened, while kErrWriteFailed with opened 0 means the archive refused before the source was
// tried.
int32_t ArchiveFileSystem::AddFrom(FileSystem* source, const FileNameString& sourcePath, const DateTime& time,
                                   int32_t attributes, const FileNameString& entryPath,
                                   CopyProgressDialog* progress, int quiet, int* opened) {
    *opened = 0;
    // What the format cannot hold is refused before anything changes.
    if (RefusesNewMember(entryPath, -1, kFsOpCreateFile)) return kErrWriteFailed;
    // No change was waiting for a write-back before this one.
    const bool firstChange = modifyState_ == kModifyReadable;
    // firstChange has to be read before this call, because preparing may move modifyState_ on.
    if (!PrepareToModify(kModifyPrepare, kFsOpOpenFile)) {
        SetTaskError(kErrWriteFailed);
        return kErrWriteFailed;
    }
    ArchiveOpenFile* record = new ArchiveOpenFile;
    record->mode = kArchiveOpenNew;
    record->entryPath.Assign(entryPath);
    record->tempFileSystem = source;
    record->tempPath.Assign(sourcePath);

    source->Lock();
    const int32_t sourceMode = source->GetErrorReportMode();
    // Only the opening is silenced, and the source gets its own mode back before its lock is
    // released.
    if (quiet) source->SetErrorReportMode(kReportNothing);
    SetTaskError(kErrNone);
    record->handle = source->OpenFile(sourcePath, kFileOpenRead);
    const int openFailed = record->handle == kInvalidFileHandle || TakeTaskError(0) != kErrNone;
    if (quiet) source->SetErrorReportMode(sourceMode);
    source->Unlock();
    if (openFailed) {
        delete record;
        SetTaskError(kErrReadFailed);
        return kErrReadFailed;
    }
    *opened = 1;

    int32_t result = kErrNone;
    int added = kMemberMissing;
    FileNameString directory;
    FileNameString name;
    SplitPath(entryPath, &directory, &name);
    // Reset here so that the value read after AddEntry speaks of this member and not of an earlier
    // one.
    roomRefused_ = 0;
    if (FindNode(directory) == nullptr) {
        // The first check passed -1 for the size; now that the file is open, its real size is
        // checked against the format's limits.
        result = kErrWriteFailed;
    } else if (RefusesNewMember(entryPath, MemberFileSize(record), kFsOpCloseFile)) {
        result = kErrWriteFailed;
    } else {
        record->time = time;
        progress_ = progress;
        added = AddEntry(record, entryPath);
        progress_ = nullptr;
        if (added == kMemberDone) {
            SetAttributes(entryPath, attributes, 0);
        } else if (added == kMemberNameRefused) {
            result = kErrWriteFailed;
            ReportError(kFsOpOpenFile, kFileErrPathTooLong);
        } else if (added == kMemberDamaged) {
            result = kErrReadFailed;
        } else if (added == kMemberMissing) {
            result = kErrWriteFailed;
            ReportError(kFsOpOpenFile, kFileErrFileNotFound);
        } else {
            // The new file would not fit beside the old one: the disk is
            // full for this and every further member.
            result = roomRefused_ ? kErrDiskFull : kErrWriteFailed;
        }
    }
    directory.Release();
    name.Release();

    source->Lock();
    SetTaskError(kErrNone);
    source->CloseFile(record->handle, 0);
    // A failed close makes the result an error but leaves added at kMemberDone, so the member
    // stays and its write-back is still scheduled.
    if (TakeTaskError(0) != kErrNone && result == kErrNone) result = kErrReadFailed;
    source->Unlock();
    delete record;
    // Both conditions matter. If one file was added and the next is refused, firstChange is false
    // for the second, and the write-back must still be scheduled for the first.
    if (added != kMemberDone && firstChange) {
        // A refused member leaves the catalog as it was: rewriting an
        // unchanged archive (minutes for a large one) would gain nothing.
        FreeCompressor();
        ReturnContainerToReading();
        // The container may not be open again after the return to reading; further changes are
        // then refused.
        modifyState_ = container_->IsOpen() ? kModifyReadable : kModifyRefused;
    } else {
        ScheduleWriteBack();
    }
    SetTaskError(result);
    return result;
}
