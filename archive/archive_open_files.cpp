// Members opened as files: each lives in a temporary file while it is open
// and goes back into the archive (the format's AddEntry) when it was changed.
#include "archive/archive_file_system.h"

#include "foundation/memory/memory_manager.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/listing/dir_entry.h"
#include "fs/file_errors.h"
#include "fs/native/temp_files.h"

namespace {

// The error number reported when the temporary file of a member fails (a
// DOS general failure; it has no text of its own).
constexpr int kTempFileFailure = 31;

// The width limit applies to root and path joined, so a long root leaves less room for the
// member's own path. The joined copy is released by hand.
void AppendShortenedFullPath(RcString& text, const RcString& root, const RcString& path) {
    RcString full = ConcatStr(root, path);
    AppendShortenedPath(text, full, kFsMessagePathWidth);
    full.Release();
}

// Closes the temporary file's handle under its file system's lock.
void CloseTempHandle(ArchiveOpenFile* record) {
    // A record whose set-up stopped early may have no handle or file system yet. The handle is
    // reset below, so a second call does nothing: CloseFile closes the handle and then calls
    // DropTempFile, which asks for it again.
    if (record->handle == kInvalidFileHandle || record->tempFileSystem == nullptr) return;
    record->tempFileSystem->Lock();
    record->tempFileSystem->CloseFile(record->handle, 0);
    record->tempFileSystem->Unlock();
    record->handle = kInvalidFileHandle;
    // A failed close is not passed on. Callers that report a result set their own task error after
    // this.
    SetTaskError(kErrNone);
}

// The handle is closed before the file is deleted by its path. Clearing tempFileSet marks the set
// as given up.
void DropTempFile(ArchiveOpenFile* record) {
    CloseTempHandle(record);
    if (record->tempFileSystem != nullptr) {
        DeleteTempFile(record->tempFileSet, record->tempFileSystem, record->tempPath);
        record->tempFileSet = nullptr;
    }
}

// Makes, opens and empties the temporary file of a record: 1, else 0.
int MakeTempFile(ArchiveOpenFile* record) {
    // Nothing is undone here on failure: OpenFile passes the half-made record to DropTempFile,
    // which closes and deletes whatever exists.
    if (!CreateTempFileSet(&record->tempFileSet, &record->tempFileSystem, &record->tempPath)) return 0;
    FileSystem* fs = record->tempFileSystem;
    fs->Lock();
    SetTaskError(kErrNone);
    record->handle = fs->OpenFile(record->tempPath, kFileOpenReadWrite);
    int ok = record->handle != kInvalidFileHandle && TakeTaskError(0) == kErrNone;
    // Here 0 is success, not failure: the call answers with the new size, and the next one with
    // the new position, both asked to be 0.
    if (ok) ok = fs->SetEndOfFile(record->handle, 0) == 0 && TakeTaskError(0) == kErrNone;
    if (ok) ok = fs->SetFilePosition(record->handle, 0) == 0 && TakeTaskError(0) == kErrNone;
    fs->Unlock();
    return ok;
}

}  // namespace

// ExtractEntry leaves the position wherever its writing ended; this puts it back so that the
// opener's first read starts at byte 0. The old task error is cleared first, or it would count as
// a failure of the seek.
int RewindMemberFile(ArchiveOpenFile* record) {
    FileSystem* fs = record->tempFileSystem;
    fs->Lock();
    SetTaskError(kErrNone);
    const int64_t position = fs->SetFilePosition(record->handle, 0);
    const int ok = position == 0 && TakeTaskError(0) == kErrNone;
    fs->Unlock();
    return ok;
}

// Gives the size, or -1 on failure, and also moves the position to the start, so the bytes can be
// read from there afterwards. RefusesNewMember takes a negative size as unknown and skips its size
// check.
int64_t MemberFileSize(ArchiveOpenFile* record) {
    FileSystem* fs = record->tempFileSystem;
    fs->Lock();
    SetTaskError(kErrNone);
    int64_t size = fs->GetFileSize(record->handle);
    if (TakeTaskError(0) != kErrNone) size = -1;
    if (size >= 0) {
        fs->SetFilePosition(record->handle, 0);
        if (TakeTaskError(0) != kErrNone) size = -1;
    }
    fs->Unlock();
    return size;
}

// A handle is an index into openFiles_, and a null slot is a free one. Numbers are reused: once
// handle 0 is closed, the next open gets 0 again, so a stale handle may name another member.
int ArchiveFileSystem::IsValidHandle(FileHandle handle) const {
    return handle >= 0 && handle < openSlots_ && openFiles_[handle] != nullptr;
}

ArchiveOpenFile* ArchiveFileSystem::RecordOf(FileHandle handle) const {
    return IsValidHandle(handle) ? openFiles_[handle] : nullptr;
}

// Gives the lowest free slot, still null; the caller must store its record there before asking
// again, or it gets the same slot. When all are taken the table grows and the first new index, the
// old openSlots_, is returned. Only the pointers are copied, so records keep their addresses.
int32_t ArchiveFileSystem::AllocOpenSlot() {
    for (int32_t i = 0; i < openSlots_; ++i) {
        if (openFiles_[i] == nullptr) return i;
    }
    const int32_t grown = openSlots_ + kArchiveOpenSlotGrowth;
    ArchiveOpenFile** slots = static_cast<ArchiveOpenFile**>(MemAlloc(grown * static_cast<int32_t>(sizeof(void*))));
    for (int32_t i = 0; i < grown; ++i) slots[i] = i < openSlots_ ? openFiles_[i] : nullptr;
    MemFree(openFiles_);
    openFiles_ = slots;
    const int32_t first = openSlots_;
    openSlots_ = grown;
    return first;
}

// Deletes just the record. Callers first close the handle and then drop or finish the temporary
// file, because its path and set are lost with the record.
void ArchiveFileSystem::FreeOpenSlot(FileHandle handle) {
    if (!IsValidHandle(handle)) return;
    delete openFiles_[handle];
    openFiles_[handle] = nullptr;
}

// Lets go of every open member without adding any to the archive. Unchanged temporary files are
// deleted; changed ones stay on disk and the user is told where, since they hold the sole copy of
// the new bytes.
void ArchiveFileSystem::DropOpenFiles() {
    for (int32_t i = 0; i < openSlots_; ++i) {
        ArchiveOpenFile* record = openFiles_[i];
        if (record == nullptr) continue;
        CloseTempHandle(record);
        if (record->changed) {
            ShowMemberKeptMessage(record);
            // Ends the set without DeleteTempFile, because the message has just pointed the user
            // to this file.
            FinishTempFile(record->tempFileSet, record->tempFileSystem, record->tempPath);
            record->tempFileSet = nullptr;
        } else {
            DropTempFile(record);
        }
        FreeOpenSlot(i);
    }
}

// Goes by the open mode, not by the changed flag: a member opened for writing holds back the
// write-back even before its first byte is written. ScheduleWriteBack and ReleaseDeferred both
// rely on this.
int ArchiveFileSystem::HasWritingFiles() const {
    for (int32_t i = 0; i < openSlots_; ++i) {
        if (openFiles_[i] != nullptr && openFiles_[i]->mode != kArchiveOpenRead) return 1;
    }
    return 0;
}

void ArchiveFileSystem::ShowMemberKeptMessage(const ArchiveOpenFile* record) {
    FileSystem* kept = record->tempFileSystem;
    kept->Lock();
    // The earlier task error is set aside and restored below, so that the attribute change neither
    // replaces it nor adds an error of its own.
    const int32_t errorBefore = TakeTaskError(0);
    SetTaskError(kErrNone);
    kept->SetAttributes(record->tempPath, kEntryAttrReadOnly, 0);
    SetTaskError(errorBefore);
    kept->Unlock();
    RcString text;
    text.InitCopy(GetText(kTextMemberNotAdded));
    AppendShortenedFullPath(text, rootPath_, record->entryPath);
    AppendStr(text, GetText(kTextMemberKeptIn));
    AppendShortenedFullPath(text, record->tempFileSystem->RootPath(), record->tempPath);
    AppendStr(text, GetText(kTextMemberKeptEnd));
    g_ArchiveHooks.showMessage(text, kTextFsOkButton);
    text.Release();
}

// Makes the temporary file, fills it from the archive where the mode needs that, and returns a
// slot index as the handle. From then on reads and writes touch the temporary file alone until
// CloseFile or ReopenFile. Every failure ends with kErrFileOpenFailed and kInvalidFileHandle.
FileHandle ArchiveFileSystem::OpenFile(const FileNameString& path, int mode) {
    SetTaskError(kErrNone);
    const int writes = mode != kArchiveOpenRead;
    if (writes && IsMemoryLow()) {
        Fail(kFsOpOpenFile, kFileErrNotEnoughMemory, kErrFileOpenFailed);
        return kInvalidFileHandle;
    }
    // What the format cannot hold is refused before anything changes.
    if (writes && RefusesNewMember(path, -1, kFsOpCreateFile)) {
        // RefusesNewMember leaves kErrWriteFailed; a caller that opens a file expects the open
        // error instead. The size passed was -1 because it is not known yet; it is checked at
        // closing.
        SetTaskError(kErrFileOpenFailed);
        return kInvalidFileHandle;
    }
    // Reading uses kModifyCheck, which fails only when the container can no longer be used at all.
    // Writing reopens the container for writing now, so a read-only archive is refused before the
    // user edits anything.
    if (!PrepareToModify(writes ? kModifyPrepare : kModifyCheck, kFsOpOpenFile)) {
        SetTaskError(kErrFileOpenFailed);
        return kInvalidFileHandle;
    }
    ArchiveOpenFile* record = new ArchiveOpenFile;
    record->mode = mode;
    record->entryPath.Assign(path);
    int ok = MakeTempFile(record);
    if (!ok) ReportError(kFsOpOpenFile, kTempFileFailure);
    if (ok) {
        FileNameString directory;
        FileNameString name;
        SplitPath(path, &directory, &name);
        // The directory must already exist in the catalog, also for a new member, since no
        // directory is created here.
        if (FindNode(directory) == nullptr) {
            ReportError(kFsOpOpenFile, kFileErrPathNotFound);
            ok = 0;
        }
        directory.Release();
        name.Release();
    }
    if (ok && mode == kArchiveOpenNew) {
        record->time.SetNow();
        // Marked as changed from the start, so that closing without a single write still adds an
        // empty member.
        record->changed = 1;
    } else if (ok) {
        progress_ = nullptr;
        const int result = ExtractEntry(path, record);
        SetTaskError(kErrNone);
        if (result == kMemberDone) {
            if (!RewindMemberFile(record)) {
                ReportError(kFsOpOpenFile, kTempFileFailure);
                ok = 0;
            }
        } else if (result == kMemberMissing && mode == kArchiveOpenReadWrite) {
            record->time.SetNow();
            record->changed = 1;
        } else {
            if (result == kMemberMissing) ReportError(kFsOpOpenFile, kFileErrFileNotFound);
            ok = 0;
        }
    }
    if (!ok) {
        DropTempFile(record);
        delete record;
        // PrepareToModify has already put the archive into its prepared state, and the queued
        // write-back brings it out again. This record never got a slot, so it does not hold that
        // write-back up itself.
        if (writes) ScheduleWriteBack();
        SetTaskError(kErrFileOpenFailed);
        return kInvalidFileHandle;
    }
    // The slot is taken last, so a failed open never occupies one.
    const int32_t slot = AllocOpenSlot();
    openFiles_[slot] = record;
    SetTaskError(kErrNone);
    return slot;
}

// A changed member goes back through AddEntry; an unchanged one passes on its time alone. With a
// valid handle the record is freed whether or not this succeeds, so a caller cannot retry with the
// same handle after a 0.
int ArchiveFileSystem::CloseFile(FileHandle handle, int reportFlag) {
    ArchiveOpenFile* record = RecordOf(handle);
    if (record == nullptr) {
        SetTaskError(kErrCloseFailed);
        return 0;
    }
    int failed = 0;
    int newContainerName = 0;
    if (record->changed) {
        // Asked before AddEntry, because afterwards the member would be found in either case.
        const int existed = FindEntry(record->entryPath) != nullptr;
        progress_ = nullptr;
        // TruncateContainer sets this flag but does not clear it, so it is reset here to speak for
        // this close alone.
        roomRefused_ = 0;
        if (RefusesNewMember(record->entryPath, MemberFileSize(record), kFsOpCloseFile) ||
            AddEntry(record, record->entryPath) != kMemberDone) {
            failed = 1;
        } else if (!existed && IsContainerName(record->entryPath, false)) {
            newContainerName = 1;
        }
    } else {
        ArchiveEntry* entry = FindEntry(record->entryPath);
        // SetFileTimes changes only the record; this is where the time reaches the catalog entry
        // when no bytes were changed.
        if (entry != nullptr) entry->time = record->time;
    }
    CloseTempHandle(record);
    // Without reportFlag a failed member's temporary file is deleted too, and its changes go with
    // it.
    if (failed && reportFlag) {
        ShowMemberKeptMessage(record);
        FinishTempFile(record->tempFileSet, record->tempFileSystem, record->tempPath);
        record->tempFileSet = nullptr;
    } else {
        DropTempFile(record);
    }
    // The mode and the directory are read now because FreeOpenSlot deletes the record.
    const int writes = record->mode != kArchiveOpenRead;
    FileNameString directory;
    FileNameString name;
    SplitPath(record->entryPath, &directory, &name);
    FreeOpenSlot(handle);
    // Must follow FreeOpenSlot: while this record still counts as open for writing,
    // ScheduleWriteBack queues nothing.
    if (writes) ScheduleWriteBack();
    // A new member that is itself a container by its name can be entered like a directory, so its
    // parent directory now has something to expand.
    if (newContainerName) SetSubdirState(directory, kSubdirsPresent);
    directory.Release();
    name.Release();
    SetTaskError(failed ? kErrCloseFailed : kErrNone);
    return failed ? 0 : 1;
}

// Changes the mode of an open member and keeps its handle and temporary file. Going to read-write
// only prepares the archive; any other change of mode first puts the changes back into the
// archive. When the mode is already the wanted one, the attributes are not applied either.
FileHandle ArchiveFileSystem::ReopenFile(FileHandle handle, const FileNameString& path, int mode,
                                         int32_t attributes) {
    SetTaskError(kErrNone);
    ArchiveOpenFile* record = RecordOf(handle);
    if (record == nullptr) {
        Fail(kFsOpOpenFile, kFileErrDriveNotReady, kErrFileOpenFailed);
        return kInvalidFileHandle;
    }
    if (record->mode == mode) return handle;
    if (mode == kArchiveOpenReadWrite) {
        if (PrepareToModify(kModifyPrepare, kFsOpOpenFile)) {
            record->mode = mode;
            if (attributes != -1) SetAttributes(path, attributes, 0);
        } else {
            // The handle stays valid in its old mode, and only this task error tells the caller
            // that writing was not granted.
            SetTaskError(kErrOpenedReadOnly);
        }
        return handle;
    }
    // An attributes value of -1 means that they are left alone.
    if (attributes != -1) SetAttributes(path, attributes, 0);
    if (record->changed) {
        progress_ = nullptr;
        if (RefusesNewMember(path, MemberFileSize(record), kFsOpCloseFile) || AddEntry(record, path) != kMemberDone) {
            // The member could not be stored, so the handle ends here, unlike in the refusal
            // above. The temporary file is always kept and shown, as this method has no flag to
            // suppress that.
            CloseTempHandle(record);
            ShowMemberKeptMessage(record);
            FinishTempFile(record->tempFileSet, record->tempFileSystem, record->tempPath);
            record->tempFileSet = nullptr;
            FreeOpenSlot(handle);
            ScheduleWriteBack();
            SetTaskError(kErrFileOpenFailed);
            return kInvalidFileHandle;
        }
    } else {
        ArchiveEntry* entry = FindEntry(path);
        if (entry != nullptr) entry->time = record->time;
    }
    // Both are set before ScheduleWriteBack, which queues nothing while the record counts as
    // writing. Clearing changed keeps a later close from adding the same bytes again.
    record->mode = mode;
    record->changed = 0;
    ScheduleWriteBack();
    SetTaskError(kErrNone);
    return handle;
}

int32_t ArchiveFileSystem::ReadFile(FileHandle handle, void* buffer, int32_t count) {
    ArchiveOpenFile* record = RecordOf(handle);
    if (record == nullptr) {
        SetTaskError(kErrReadFailed);
        return 0;
    }
    record->tempFileSystem->Lock();
    // record->handle belongs to the temporary file's own file system and is a different number
    // from the handle passed in. The count and any task error come back as that file system gives
    // them.
    const int32_t read = record->tempFileSystem->ReadFile(record->handle, buffer, count);
    record->tempFileSystem->Unlock();
    return read;
}

int32_t ArchiveFileSystem::WriteFile(FileHandle handle, const void* buffer, int32_t count) {
    ArchiveOpenFile* record = RecordOf(handle);
    // A member opened for reading is never written: its changes would have
    // no write-back to carry them.
    if (record == nullptr || record->mode == kArchiveOpenRead) {
        SetTaskError(kErrWriteFailed);
        return 0;
    }
    // Set before the write and whatever its result, so that a partly written file is also taken
    // back into the archive.
    record->changed = 1;
    record->tempFileSystem->Lock();
    const int32_t written = record->tempFileSystem->WriteFile(record->handle, buffer, count);
    record->tempFileSystem->Unlock();
    return written;
}

int64_t ArchiveFileSystem::GetFileSize(FileHandle handle) {
    ArchiveOpenFile* record = RecordOf(handle);
    if (record == nullptr) {
        SetTaskError(kErrSeekFailed);
        return -1;
    }
    record->tempFileSystem->Lock();
    // The temporary file's size includes writes that the archive's entry does not show yet.
    const int64_t size = record->tempFileSystem->GetFileSize(record->handle);
    record->tempFileSystem->Unlock();
    return size;
}

int64_t ArchiveFileSystem::GetFilePosition(FileHandle handle) {
    ArchiveOpenFile* record = RecordOf(handle);
    if (record == nullptr) {
        SetTaskError(kErrSeekFailed);
        return -1;
    }
    record->tempFileSystem->Lock();
    const int64_t position = record->tempFileSystem->GetFilePosition(record->handle);
    record->tempFileSystem->Unlock();
    return position;
}

int64_t ArchiveFileSystem::SetFilePosition(FileHandle handle, int64_t position) {
    ArchiveOpenFile* record = RecordOf(handle);
    if (record == nullptr) {
        SetTaskError(kErrSeekFailed);
        return -1;
    }
    record->tempFileSystem->Lock();
    // The position is kept by the temporary file's handle, so reads and writes through one member
    // handle share it.
    const int64_t result = record->tempFileSystem->SetFilePosition(record->handle, position);
    record->tempFileSystem->Unlock();
    return result;
}

int64_t ArchiveFileSystem::SetEndOfFile(FileHandle handle, int64_t size) {
    ArchiveOpenFile* record = RecordOf(handle);
    if (record == nullptr || record->mode == kArchiveOpenRead) {
        SetTaskError(kErrSetSizeFailed);
        return -1;
    }
    // Cutting or extending counts as a change even when nothing is written, so the new length is
    // added on close.
    record->changed = 1;
    record->tempFileSystem->Lock();
    const int64_t result = record->tempFileSystem->SetEndOfFile(record->handle, size);
    record->tempFileSystem->Unlock();
    return result;
}

int ArchiveFileSystem::GetFileTimes(FileHandle handle, DateTime* creation, DateTime* lastWrite,
                                    DateTime* lastAccess) {
    const ArchiveOpenFile* record = RecordOf(handle);
    if (record == nullptr) {
        SetTaskError(kErrFileTimesFailed);
        return 0;
    }
    // A record keeps only one time, the last write; the other two are returned as null dates and
    // not as an error.
    if (creation != nullptr) creation->InitNull();
    if (lastWrite != nullptr) *lastWrite = record->time;
    if (lastAccess != nullptr) lastAccess->InitNull();
    SetTaskError(kErrNone);
    return 1;
}

int ArchiveFileSystem::SetFileTimes(FileHandle handle, const DateTime*, const DateTime* lastWrite,
                                    const DateTime*) {
    ArchiveOpenFile* record = RecordOf(handle);
    if (record == nullptr) {
        SetTaskError(kErrFileTimesFailed);
        return 0;
    }
    // Creation and access times are ignored, and so is an unset write time, yet the call succeeds.
    // The changed flag stays as it was: a new time alone does not make CloseFile add the member
    // again.
    if (lastWrite != nullptr && lastWrite->IsSet()) record->time = *lastWrite;
    SetTaskError(kErrNone);
    return 1;
}
