// The stream copy of one file through two file systems, and the listing
// updates the engine shares. An existing target is not truncated: the new
// file is written under a free temporary name in the target's directory
// and replaces the old one only when it is complete, so a failed or
// stopped copy leaves the old file as it was. Only a disk image without
// room for both files is overwritten in place.
#include <windows.h>

#include <cstring>

#include "archive/beside_replacement.h"
#include "foundation/tasks/task_error.h"
#include "fs/file_system.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/listing/in_use_marking.h"
#include "operations/copy/copy_entry_parts.h"
#include "operations/copy/copy_options.h"
#include "operations/copy/copy_texts.h"
#include "operations/frame/operation_questions.h"

namespace {

// Answers of the question after a stop in the middle of a file.
constexpr int kStopKeepIncomplete = 1;
constexpr int kStopDeleteIncomplete = 2;

// The file being written: the target itself or a temporary name beside it.
struct WrittenFile {
    FileNameString path;
    FileNameString leaf;  // the temporary name without '\', or empty
    FileHandle handle = kInvalidFileHandle;
    bool beside = false;

    ~WrittenFile() {
        path.Release();
        leaf.Release();
    }
};

// Whether the new file goes beside the old one: when a target exists on a
// drive or a disk image with room for both. An archive keeps the old
// member until its write-back, which replaces the archive as a whole.
bool WritesBeside(EntryCopy& file) {
    if (!file.TargetExists() || (file.targetFs->GetKind() & kArchiveKindBits)) return false;
    if (file.targetFs->GetKind() != kFsKindDiskImage) return true;
    file.targetFs->Lock();
    SetTaskError(kErrNone);
    const uint64_t space = file.targetFs->GetSpace(kSpaceFree);
    TakeTaskError(1);
    file.targetFs->Unlock();
    return file.sourceEntry->size >= 0 && space >= static_cast<uint64_t>(file.sourceEntry->size);
}

// Chooses the written path; 0 when no free temporary name was found.
int ChooseWrittenPath(EntryCopy& file, WrittenFile* written) {
    written->beside = WritesBeside(file);
    if (!written->beside) {
        written->path.InitCopy(file.targetPath);
        written->leaf.InitCStr("", kCaseUndecided);
        return 1;
    }
    file.targetFs->Lock();
    FileNameString slashLeaf = FreeLeafIn(file.targetFs, file.targetDirectory);
    file.targetFs->Unlock();
    if (slashLeaf.IsEmpty()) {
        slashLeaf.Release();
        written->path.InitCopy(file.targetPath);
        written->leaf.InitCStr("", kCaseUndecided);
        return 0;
    }
    written->path = FileNameString::Join(file.targetDirectory, slashLeaf);
    written->leaf = GetFileNameSubstring(slashLeaf, 1, slashLeaf.GetLength() - 1);
    slashLeaf.Release();
    return 1;
}

FileHandle OpenLocked(FileSystem* fileSystem, const FileNameString& path, int mode, int quiet, int32_t* error) {
    fileSystem->Lock();
    const int32_t reportMode = fileSystem->GetErrorReportMode();
    if (quiet) fileSystem->SetErrorReportMode(kReportNothing);
    SetTaskError(kErrNone);
    const FileHandle handle = fileSystem->OpenFile(path, mode);
    *error = TakeTaskError(1);
    fileSystem->SetErrorReportMode(reportMode);
    fileSystem->Unlock();
    if (handle == kInvalidFileHandle && *error == kErrNone) *error = kErrFileOpenFailed;
    return handle;
}

int CloseLocked(FileSystem* fileSystem, FileHandle handle) {
    fileSystem->Lock();
    SetTaskError(kErrNone);
    const int closed = fileSystem->CloseFile(handle, 0);
    const int32_t error = TakeTaskError(1);
    fileSystem->Unlock();
    return closed && error == kErrNone;
}

// Reads up to the whole buffer in reads of the chunk size. *last is set at
// the end of the file; returns the bytes read, -1 with *error on failure.
int32_t ReadChunk(EntryCopy& file, FileHandle source, int* last, int32_t* error) {
    CopyRun* run = file.run;
    int32_t got = 0;
    *last = 0;
    while (got < kCopyBufferSize) {
        file.sourceFs->Lock();
        SetTaskError(kErrNone);
        const int32_t count = file.sourceFs->ReadFile(source, run->buffer + got, run->chunkSize);
        const int32_t code = TakeTaskError(1);
        file.sourceFs->Unlock();
        if (code != kErrNone && code != kErrShortRead) {
            *error = code;
            return -1;
        }
        if (count > 0) got += count;
        if (code == kErrShortRead || count < run->chunkSize) {
            *last = 1;
            break;
        }
    }
    return got;
}

int WriteAll(EntryCopy& file, FileHandle target, int32_t count, int32_t* error) {
    file.targetFs->Lock();
    SetTaskError(kErrNone);
    const int32_t put = file.targetFs->WriteFile(target, file.run->buffer, count);
    int32_t code = TakeTaskError(1);
    file.targetFs->Unlock();
    if (put == count && code == kErrNone) return 1;
    *error = code != kErrNone ? code : kErrWriteFailed;
    return 0;
}

// The user stopped the run in the middle of this file: without the
// question (DeleteIncompleteCopies) the incomplete copy goes.
int AskAfterStop(EntryCopy& file) {
    if (!file.run->askBeforeDeleting) return kStopDeleteIncomplete;
    QuestionText text;
    text.Id(kTextStopped).Id(file.fileText).Id(kTextParagraph).Str(file.sourceFull);
    text.Id(kTextTo).Str(file.targetFull);
    text.Id(kTextKeepIncomplete);
    const int32_t buttons[] = {kTextYes, kTextNo, 0};
    return AskQuestionWithButtons(kTextStopped, text.Get(), buttons, kHelpIncomplete, file.run->place);
}

// Puts the completed temporary file in the old one's place; on failure
// the temporary file goes and the old one stays.
int PutInPlace(EntryCopy& file, WrittenFile& written, int32_t* error) {
    if (!written.beside) return 1;
    FileNameString name = GetFileNameSubstring(file.targetPath, file.targetDirectory.GetLength() + 1,
                                               file.targetPath.GetLength());
    RcString systemPath;
    if (file.targetFs->GetKind() < kFsKindFirstContainer) {
        FileNameString stored = file.targetFs->MapToStoragePath(file.targetPath);
        systemPath = ConcatStr(file.targetFs->GetTargetFileSystem()->RootPath(), stored);
        stored.Release();
    } else {
        systemPath.InitCStr("");
    }
    DWORD systemError = 0;
    int keepNew = 0;
    file.targetFs->Lock();
    const int replaced = PutNewFileInPlace(file.targetFs, file.targetDirectory, name, written.leaf, systemPath,
                                           &systemError, &keepNew);
    file.targetFs->Unlock();
    systemPath.Release();
    name.Release();
    // The temporary name never entered a listing; the old entry is
    // replaced by the caller.
    if (replaced) return 1;
    if (!keepNew) DeleteQuietly(file.targetFs, written.path);
    *error = kErrMoveFailed;
    return 0;
}

// The times and attributes of the closed new file; a failure only sets
// the run's flag.
void SetAttributesOf(EntryCopy& file, const FileNameString& path) {
    file.targetFs->Lock();
    SetTaskError(kErrNone);
    file.targetFs->SetAttributes(path, file.newAttributes, 0);
    if (TakeTaskError(1) != kErrNone) file.run->attributesNotSet = 1;
    file.targetFs->Unlock();
}

void SetTimesOf(EntryCopy& file, FileHandle handle) {
    file.targetFs->Lock();
    SetTaskError(kErrNone);
    const int set = file.targetFs->SetFileTimes(handle, &file.sourceEntry->creationTime,
                                                &file.sourceEntry->lastWriteTime,
                                                &file.sourceEntry->lastAccessTime);
    if (!set || TakeTaskError(1) != kErrNone) file.run->timesNotSet = 1;
    file.targetFs->Unlock();
}

// The entry of the written file in the target listing, named as wanted.
void ListWritten(EntryCopy& file) {
    file.targetFs->Lock();
    DirEntry* fresh = LookUpFile(file.targetFs, file.targetPath);
    if (fresh) fresh = CorrectNameCase(file.targetFs, file.targetDirectory, fresh, file.wantedName);
    file.targetFs->Unlock();
    if (fresh) {
        fresh->stateFlags = 0;
        fresh->inUseCount = 0;
    }
    ReplaceListedEntry(file.targetFs, file.targetListing, file.targetEntry, fresh);
}

// Stopped in the middle: the incomplete copy goes (or is kept and put in
// place, keeping its own write time).
int32_t FinishStopped(EntryCopy& file, WrittenFile& written, FileHandle source) {
    const int answer = AskAfterStop(file);
    CloseLocked(file.sourceFs, source);
    CloseLocked(file.targetFs, written.handle);
    written.handle = kInvalidFileHandle;
    if (answer == kStopKeepIncomplete) {
        SetAttributesOf(file, written.path);
        int32_t error = kErrNone;
        PutInPlace(file, written, &error);
        ListWritten(file);
        return kStreamKeptIncomplete;
    }
    if (!DeleteQuietly(file.targetFs, written.path)) {
        QuestionText text;
        text.Id(kTextIncompleteStays).Str(file.targetFull);
        ShowOperationMessage(kTextIncompleteStays, text.Get());
    }
    if (written.beside) {
        EndHold(file.targetFs, file.targetListing, file.targetEntry, kSetModeWriteOne);
    } else {
        ListWritten(file);
    }
    return kStreamStopped;
}

}  // namespace

StreamOutcome StreamCopy(EntryCopy& file) {
    CopyRun* run = file.run;
    StreamOutcome outcome = {kStreamFailed, kErrNone, 0, 0, 0};
    const int quiet = (run->options & kCopyOptionSkipUnopened) ? 1 : 0;
    int32_t error = kErrNone;
    const FileHandle source = OpenLocked(file.sourceFs, file.sourcePath, kFileOpenRead, quiet, &error);
    if (source == kInvalidFileHandle) {
        outcome.error = error;
        return outcome;
    }
    outcome.sourceOpened = 1;
    WrittenFile written;
    if (!ChooseWrittenPath(file, &written)) {
        CloseLocked(file.sourceFs, source);
        outcome.error = kErrFileOpenFailed;
        return outcome;
    }
    outcome.wroteBeside = written.beside;
    written.handle = OpenLocked(file.targetFs, written.path, kFileOpenCreate, 0, &error);
    if (written.handle == kInvalidFileHandle) {
        CloseLocked(file.sourceFs, source);
        outcome.error = error;
        return outcome;
    }
    outcome.targetOpened = 1;

    const int64_t listedSize = file.sourceEntry->size;
    bool failed = false;
    if (file.targetFs->GetKind() == kFsKindDiskImage) {
        file.targetFs->Lock();
        SetTaskError(kErrNone);
        const uint64_t space = file.targetFs->GetSpace(kSpaceFree);
        const int64_t actual = file.sourceFs->GetFileSize(source);
        TakeTaskError(1);
        file.targetFs->Unlock();
        if (listedSize > 0 && space < static_cast<uint64_t>(listedSize) && actual == listedSize) {
            error = kErrDiskFull;
            failed = true;
        }
    }
    int64_t done = 0;
    while (!failed) {
        int last = 0;
        const int32_t count = ReadChunk(file, source, &last, &error);
        if (count < 0 || (count > 0 && !WriteAll(file, written.handle, count, &error))) {
            failed = true;
            break;
        }
        done += count;
        run->reporter->ShowProgress(done, listedSize);
        if (last) break;
        if (!run->reporter->CheckContinue()) {
            outcome.end = FinishStopped(file, written, source);
            return outcome;
        }
    }
    if (!failed) {
        file.sourceFs->Lock();
        const int64_t sourceSize = file.sourceFs->GetFileSize(source);
        TakeTaskError(1);
        file.sourceFs->Unlock();
        if (sourceSize != done) {
            QuestionText text;
            text.Id(kTextLengthChanged).Str(file.sourceFull);
            ShowOperationMessage(kTextLengthChanged, text.Get());
            error = kErrReadFailed;
            failed = true;
        } else if (done != listedSize && !quiet) {
            QuestionText text;
            text.Id(kTextSizeDiffers).Str(file.sourceFull);
            ShowOperationMessage(kTextSizeDiffers, text.Get());
        }
    }
    if (!CloseLocked(file.sourceFs, source) && !failed) {
        error = kErrCloseFailed;
        failed = true;
    }
    if (!failed) SetTimesOf(file, written.handle);
    if (!CloseLocked(file.targetFs, written.handle) && !failed) {
        error = kErrCloseFailed;
        failed = true;
    }
    written.handle = kInvalidFileHandle;
    if (failed) {
        // Only the temporary file goes here; a new file's remainder is the
        // failure question's to keep or delete.
        if (written.beside) DeleteQuietly(file.targetFs, written.path);
        outcome.error = error;
        return outcome;
    }
    if (!PutInPlace(file, written, &error)) {
        outcome.error = error;
        return outcome;
    }
    SetAttributesOf(file, file.targetPath);
    ListWritten(file);
    outcome.end = kStreamDone;
    return outcome;
}

void ReplaceListedEntry(FileSystem* fileSystem, DirListingCache* listing, DirEntry* old, DirEntry* fresh) {
    fileSystem->Lock();
    if (fresh) fresh->owner = listing;
    listing->BeginUpdate(nullptr);
    ListingEvent event = {kEventChanged, old, fresh, listing};
    listing->ApplyEvent(&event, nullptr);
    listing->EndUpdate(nullptr);
    fileSystem->Unlock();
}

void DropListedEntry(FileSystem* fileSystem, DirListingCache* listing, DirEntry* entry) {
    fileSystem->Lock();
    listing->BeginUpdate(nullptr);
    ListingEvent event = {kEventRemoved, entry, nullptr, listing};
    listing->ApplyEvent(&event, nullptr);
    listing->EndUpdate(nullptr);
    fileSystem->Unlock();
}

void EndHold(FileSystem* fileSystem, DirListingCache* listing, DirEntry* entry, int32_t setMode) {
    fileSystem->Lock();
    listing->LockForMode(setMode, nullptr);
    listing->ReleaseEntry(entry);
    listing->UnlockForMode(setMode, nullptr);
    fileSystem->Unlock();
}

DirEntry* LookUpFile(FileSystem* fileSystem, const FileNameString& path) {
    SetTaskError(kErrNone);
    const int32_t reportMode = fileSystem->GetErrorReportMode();
    fileSystem->SetErrorReportMode(kReportNothing);
    DirEntry* entry = fileSystem->GetEntry(path);
    fileSystem->SetErrorReportMode(reportMode);
    TakeTaskError(1);
    if (entry && entry->IsDirectory()) {
        delete entry;
        entry = nullptr;
    }
    return entry;
}

DirEntry* CorrectNameCase(FileSystem* fileSystem, const FileNameString& directory, DirEntry* stored,
                          const FileNameString& wanted) {
    if (stored->name.GetLength() == wanted.GetLength() &&
        memcmp(stored->name.CStr(), wanted.CStr(), static_cast<size_t>(wanted.GetLength())) == 0) {
        return stored;
    }
    if (!FileNameString::Equals(stored->name, wanted)) return stored;
    const int32_t reportMode = fileSystem->GetErrorReportMode();
    fileSystem->SetErrorReportMode(kReportNothing);
    SetTaskError(kErrNone);
    const int renamed = fileSystem->RenameEntryUpdateTree(directory, stored->name, wanted);
    TakeTaskError(1);
    fileSystem->SetErrorReportMode(reportMode);
    if (!renamed) return stored;
    FileNameString slash = FileNameString::Join(directory, "\\");
    FileNameString path = FileNameString::Join(slash, wanted);
    slash.Release();
    DirEntry* again = LookUpFile(fileSystem, path);
    path.Release();
    if (!again) return stored;
    delete stored;
    return again;
}

int DeleteQuietly(FileSystem* fileSystem, const FileNameString& path) {
    fileSystem->Lock();
    const int32_t reportMode = fileSystem->GetErrorReportMode();
    fileSystem->SetErrorReportMode(kReportNothing);
    SetTaskError(kErrNone);
    const int deleted = fileSystem->DeleteFileUpdateTree(path, 0);
    TakeTaskError(1);
    fileSystem->SetErrorReportMode(reportMode);
    fileSystem->Unlock();
    return deleted;
}
