// The modification protocol: preparing an archive for changes, the room
// check for the new container, and the delayed write-back through the
// file-system job's deferred-release queue.
#include "archive/archive_file_system.h"

#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/system/utilities.h"
#include "fs/background_job.h"
#include "fs/file_errors.h"
#include "fs/native/file_stream.h"

int ArchiveFileSystem::AllocateCompressor() { return 1; }

void ArchiveFileSystem::FreeCompressor() {}

// "Drive is not ready" stands also for a file that the program itself
// still reads elsewhere.
int32_t RefusedWriteCause(uint32_t systemError) {
    switch (systemError) {
    case ERROR_ACCESS_DENIED:
        return kFileErrAccessDenied;
    case ERROR_WRITE_PROTECT:
        return kFileErrWriteProtected;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return kFileErrSharingViolation;
    default:
        return kFileErrDriveNotReady;
    }
}

// 1 when the archive's own file carries the read-only attribute; asked
// of its file system with nothing reported.
static int IsReadOnlyFile(FileSystem* fileSystem, const FileNameString& path) {
    fileSystem->Lock();
    const int32_t reportMode = fileSystem->GetErrorReportMode();
    fileSystem->SetErrorReportMode(kReportNothing);
    SetTaskError(kErrNone);
    const int32_t attributes = fileSystem->GetAttributes(path);
    const int readOnly = TakeTaskError(1) == kErrNone && attributes >= 0 && (attributes & FILE_ATTRIBUTE_READONLY);
    fileSystem->SetErrorReportMode(reportMode);
    fileSystem->Unlock();
    return readOnly;
}

int ArchiveFileSystem::PrepareToModify(int mode, int operation) {
    if (modifyState_ == kModifyRefused) {
        ReportError(operation, kFileErrDriveNotReady);
        return 0;
    }
    if (mode != kModifyPrepare || modifyState_ != kModifyReadable) {
        if (mode == kModifyPrepare) NoteChange();
        return 1;
    }
    if (refusal_ != 0) {
        ReportError(operation, refusal_);
        return 0;
    }
    // A file marked read-only is not changed: reopening it for writing
    // would clear the mark (as a copy onto such a file does), and the new
    // file would not carry it. Checked each time: the mark may go.
    if (parent_ != nullptr && IsReadOnlyFile(parent_, containerPath_)) {
        ReportError(operation, kFileErrAccessDenied);
        return 0;
    }
    if (!AllocateCompressor()) {
        FreeCompressor();
        ReportError(operation, kFileErrNotEnoughMemory);
        return 0;
    }
    FileStream* stream = container_;
    // Writing makes the stream note a new time; a failed write-back puts the
    // old one back so that the untouched archive keeps it.
    stream->GetTimes(nullptr, &containerWriteTime_, nullptr);
    // The drive's own retry questions would name the drive and then leave
    // a refusal without its cause: the archive says both at once.
    int32_t parentMode = kReportNothing;
    if (parent_ != nullptr) {
        parent_->Lock();
        parentMode = parent_->GetErrorReportMode();
        parent_->SetErrorReportMode(kReportNothing);
        parent_->ForgetRefusal();
        parent_->Unlock();
    }
    SetTaskError(kErrNone);
    const int reopened = stream->ReopenForWriting();
    const int32_t error = TakeTaskError(0);
    DWORD systemError = ERROR_SUCCESS;
    if (parent_ != nullptr) {
        parent_->Lock();
        parent_->SetErrorReportMode(parentMode);
        systemError = parent_->LastRefusal();
        parent_->Unlock();
    }
    if (reopened && error == kErrNone) {
        modifyState_ = kModifyPrepared;
        NoteChange();
        return 1;
    }
    FreeCompressor();
    if (error == kErrFileOpenFailed) modifyState_ = kModifyRefused;
    // Unless the file is lost for reading too, a later change tries again:
    // the file may be writable by then.
    ReportError(operation, modifyState_ == kModifyRefused ? kFileErrDriveNotReady : RefusedWriteCause(systemError));
    return 0;
}

uint64_t MeasureFreeSpace(FileSystem* fileSystem) {
    fileSystem->Lock();
    const int32_t reportMode = fileSystem->GetErrorReportMode();
    fileSystem->SetErrorReportMode(kReportNothing);
    SetTaskError(kErrNone);
    const uint64_t freeBytes = fileSystem->GetSpace(kSpaceFree);
    const int32_t error = TakeTaskError(1);
    fileSystem->SetErrorReportMode(reportMode);
    fileSystem->Unlock();
    return error != kErrNone ? ~uint64_t{0} : freeBytes;
}

int ArchiveFileSystem::TruncateContainer() {
    if (parent_ == nullptr) return 1;
    const uint64_t freeBytes = MeasureFreeSpace(parent_);
    // A file system that cannot tell its free space gets the benefit of
    // the doubt; the write-back itself still fails safely.
    if (freeBytes == ~uint64_t{0}) return 1;
    const int64_t needed = archiveEnd_ > 0 ? archiveEnd_ : 0;
    if (freeBytes >= static_cast<uint64_t>(needed)) return 1;
    roomRefused_ = 1;
    return 0;
}

void ArchiveFileSystem::ScheduleWriteBack() {
    NoteChange();
    if (modifyState_ != kModifyPrepared || HasWritingFiles()) return;
    EnterNoSwitch();
    writeBackDue_ = GetCoarseTicks() + kArchiveWriteBackDelayTicks;
    QueueDeferredRelease(this, writeBackDue_);
    LeaveNoSwitch();
}

int ArchiveFileSystem::FinishLabelChange() {
    ScheduleWriteBack();
    EnterNoSwitch();
    RaiseVolumeGeneration();
    LeaveNoSwitch();
    SetTaskError(kErrNone);
    return 1;
}

int64_t ArchiveFileSystem::EndOfMembers() const {
    const ArchiveEntry* last = static_cast<const ArchiveEntry*>(containerOrder_.GetAt(containerOrder_.LastIndex()));
    return last != nullptr ? last->dataOffset + last->packedSize : archiveStart_;
}

void ArchiveFileSystem::ReleaseDeferred(int dueTime) {
    for (;;) {
        Lock();
        const int32_t age = static_cast<int32_t>(static_cast<uint32_t>(dueTime) - writeBackDue_);
        if (modifyState_ == kModifyPrepared && age >= 0 && !HasWritingFiles()) {
            // Changes made while the write-back gave way make the half-written
            // file stale: it starts over.
            if (CommitInProgress() && commitSerial_ != changeSerial_) AbandonNewContainer();
            if (CommitArchive() == 0) {
                // Another task waits for the archive: it goes first.
                Unlock();
                continue;
            }
            FreeCompressor();
        } else if (CommitInProgress()) {
            // A newer change or a member open for writing: the write-back
            // queued for later will start afresh.
            AbandonNewContainer();
        }
        break;
    }
    Release(1);
}

ArchiveEntry* ArchiveFileSystem::TakeRemovableDirectory(const FileNameString& path) {
    constexpr int kTextDirectoryNotEmpty = 1123;
    ArchiveEntry* entry = FindEntry(path);
    if (entry == nullptr || !entry->IsDirectory()) {
        Fail(kFsOpDeleteDirectory, kFileErrPathNotFound, kErrRemoveDirectoryFailed);
        return nullptr;
    }
    if (entry->ownNode->entries.Count() > 0) {
        ReportErrorReason(kFsOpDeleteDirectory, kTextDirectoryNotEmpty);
        SetTaskError(kErrRemoveDirectoryFailed);
        return nullptr;
    }
    if (!PrepareToModify(kModifyPrepare, kFsOpDeleteDirectory)) {
        SetTaskError(kErrRemoveDirectoryFailed);
        return nullptr;
    }
    return entry;
}

ArchiveEntry* ArchiveFileSystem::TakeDeletableFile(const FileNameString& path) {
    ArchiveEntry* entry = FindEntry(path);
    if (entry == nullptr || entry->IsDirectory()) {
        Fail(kFsOpDeleteFile, kFileErrFileNotFound, kErrDeleteFileFailed);
        return nullptr;
    }
    if (!PrepareToModify(kModifyPrepare, kFsOpDeleteFile)) {
        SetTaskError(kErrDeleteFileFailed);
        return nullptr;
    }
    return entry;
}

int ArchiveFileSystem::IsFreeForDirectory(const FileNameString& path) {
    const ArchiveEntry* existing = path.IsEmpty() ? nullptr : FindEntry(path);
    if (path.IsEmpty() || (existing != nullptr && existing->IsDirectory())) {
        SetTaskError(kErrDirectoryExists);
        return 0;
    }
    if (existing != nullptr) return Fail(kFsOpCreateDirectory, kFileErrCannotMake, kErrCreateDirectoryFailed);
    return 1;
}
