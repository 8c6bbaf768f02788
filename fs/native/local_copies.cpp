#include "fs/native/local_copies.h"

#include <windows.h>

#include "foundation/containers/comparators.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/paths/paths.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/containers/archive_driver_bridge.h"
#include "fs/listing/dir_entry.h"
#include "fs/drives/drive_table.h"
#include "fs/listing/file_set.h"
#include "fs/native/file_stream.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/in_use_marking.h"
#include "fs/native/temp_files.h"

namespace {

constexpr int kTextBackslash = 9;
// Names tried in the temporary directory before the copy is given up; a
// directory that full is not one to add to.
constexpr int32_t kMaxNumberedNames = 10000;
constexpr int32_t kCopyBlockBytes = 16384;
constexpr int32_t kHelpExtensionLength = 3;
// Files the opening program of a help file creates beside it.
constexpr const char* kHelpCompanionExtensions[] = {"GID", "FTS"};

SortedVector g_Copies;
bool g_CopiesReady = false;

SortedVector& Copies() {
    if (!g_CopiesReady) {
        g_Copies.Init(0, CompareSecondStrings<TempCopyRecord, &TempCopyRecord::sourcePath>);
        g_CopiesReady = true;
    }
    return g_Copies;
}

// The record of a source, or null. Records kept only for deletion have an
// empty key and are never found.
TempCopyRecord* FindCopy(const RcString& sourcePath) {
    return static_cast<TempCopyRecord*>(
        Copies().Search(CompareSecondStringKey<TempCopyRecord, &TempCopyRecord::sourcePath>, &sourcePath));
}

RcString EmptyText() {
    RcString empty;
    empty.InitCStr("");
    return empty;
}

// What decides whether a copy is still the source's: the source's 64-bit
// size and its whole last-write time.
struct SourceState {
    bool isFile;
    int64_t size;
    DateTime lastWrite;
};

SourceState ReadSourceState(FileSystem* fileSystem, const FileNameString& path) {
    SourceState state = {false, 0, {0, 0}};
    DirEntry* entry = fileSystem->GetEntry(path);
    if (entry && !entry->IsDirectory() && !entry->IsPlaceholder()) {
        state.isFile = true;
        state.size = entry->size;
        state.lastWrite = entry->lastWriteTime;
    }
    delete entry;
    return state;
}

bool IsUnchanged(const TempCopyRecord& record, const SourceState& source) {
    return source.isFile && record.sourceSize == source.size &&
           DateTime::Compare(record.sourceLastWrite, source.lastWrite) == 0;
}

void ClearCopyPath(TempCopyRecord* record) {
    static_cast<RcString&>(record->copyPath).Assign(SharedEmptyText());
}

// A record that only keeps a file for deletion at shutdown. Inside a
// no-switch region.
void AddDeletionRecord(const RcString& tempRoot, const FileNameString& copyPath) {
    TempCopyRecord* record = new TempCopyRecord;
    record->tempRoot.Assign(tempRoot);
    record->copyPath.Assign(copyPath);
    record->caseMode = copyPath.caseMode;
    Copies().Insert(record);
}

// The record gives up its copy; the file stays for the shutdown to delete
// (an outside program may still have it open). Inside a no-switch region.
void RetireCopy(TempCopyRecord* record) {
    if (record->copyPath.IsEmpty()) return;
    AddDeletionRecord(record->tempRoot, record->copyPath);
    ClearCopyPath(record);
}

RcString NativePathOf(const TempCopyRecord& record) {
    if (record.copyPath.IsEmpty()) return EmptyText();
    return ConcatStr(record.tempRoot, record.copyPath);
}

// The driver's path for the file when it names an existing file.
RcString DriverPathOf(const RcString& fullPath) {
    RcString driverPath = GetArchiveDriverPath(fullPath);
    if (!driverPath.IsEmpty() && GetPathKind(driverPath) != kPathFile) {
        driverPath.Release();
        return EmptyText();
    }
    return driverPath;
}

// The copy of an unchanged source that still exists as a file; else the
// empty text, and a record whose source changed gives up its copy.
RcString ReusableCopy(const RcString& fullPath, const SourceState& source) {
    RcString copy = EmptyText();
    EnterNoSwitch();
    TempCopyRecord* record = FindCopy(fullPath);
    if (record && IsUnchanged(*record, source)) {
        copy.Release();
        copy = NativePathOf(*record);
    } else if (record) {
        RetireCopy(record);
    }
    LeaveNoSwitch();
    if (copy.IsEmpty()) return copy;
    const int32_t kind = GetPathKind(copy);
    if (kind == kPathFile) return copy;
    // Deleted behind our back, or replaced or out of reach: a new copy is
    // made, and whatever stands there now is still ours to delete unless
    // it is gone.
    EnterNoSwitch();
    record = FindCopy(fullPath);
    if (record) {
        RcString current = NativePathOf(*record);
        if (current.Equals(copy)) {
            if (kind == kPathMissing) {
                ClearCopyPath(record);
            } else {
                RetireCopy(record);
            }
        }
        current.Release();
    }
    LeaveNoSwitch();
    copy.Release();
    return EmptyText();
}

// The name comes out of an archive: only a plain name may become a file
// in the temporary directory (no '\', '/' or ':', not "." or "..").
bool IsSafeCopyName(const RcString& name) { return IsValidNameString(name); }

// The path below the temporary file system's root for a copy of a file
// named name: the temporary directory's inner part, '\' and the name,
// numbered on while that name is taken. Empty when no name can be had.
FileNameString FreeCopyPath(FileSystem* tempFileSystem, const RcString& tempDirectory,
                            const RcString& sourceName) {
    FileNameString copyPath;
    copyPath.InitCStr("", tempFileSystem->GetCaseMode());
    RcString directory = ConcatStr(tempDirectory, GetText(kTextBackslash));
    RcString name;
    name.InitCopy(sourceName);
    for (int32_t attempt = 0; attempt < kMaxNumberedNames; ++attempt) {
        RcString candidate = ConcatStr(directory, name);
        const int32_t length = candidate.GetLength();
        const int32_t kind = length < MAX_PATH ? GetPathKind(candidate) : kPathUnreachable;
        candidate.Release();
        if (kind == kPathUnreachable) break;
        if (kind == kPathMissing) {
            RcString inner = GetInnerPart(tempDirectory);
            RcString path = ConcatStr(inner, GetText(kTextBackslash));
            FileNameString joined;
            joined.Init(path, tempFileSystem->GetCaseMode());
            copyPath.Release();
            copyPath = FileNameString::Join(joined, name);
            joined.Release();
            path.Release();
            inner.Release();
            break;
        }
        RcString next = NextNumberedName(name);
        name.Release();
        name = next;
    }
    name.Release();
    directory.Release();
    return copyPath;
}

// The file system of the temporary directory with one reference, when it
// is a drive: copies must be native files for outside programs.
FileSystem* OpenTempFileSystem(const RcString& tempDirectory) {
    RcString container = GetContainerPart(tempDirectory);
    FileSystem* fileSystem = container.IsEmpty() ? nullptr : OpenFileSystem(container, kCreateNever);
    container.Release();
    if (fileSystem && fileSystem->GetKind() >= kFsKindFirstContainer) {
        fileSystem->Lock();
        fileSystem->Release(1);
        fileSystem = nullptr;
    }
    TakeTaskError(0);
    return fileSystem;
}

// For a source whose file system leaves the copy to its caller (CopyEntryTo
// gave 0 without an error): the bytes through two streams, the copy
// read-only with the source's times, as a container's own copy-out does.
int CopyThroughStreams(FileSystem* source, FileSet* sourceSet, const FileNameString& path,
                       FileSystem* target, FileSet* targetSet, const FileNameString& copyPath) {
    FileStream input;
    FileStream output;
    if (!input.OpenInFileSet(source, sourceSet, path, FileStream::kModeRead)) return 0;
    if (!output.OpenInFileSet(target, targetSet, copyPath, FileStream::kModeWrite)) {
        input.Close();
        return 0;
    }
    DateTime creation, lastWrite, lastAccess;
    input.GetTimes(&creation, &lastWrite, &lastAccess);
    output.SetTimes(&creation, &lastWrite, &lastAccess);
    output.SetCloseAttributes(kEntryAttrReadOnly);
    uint8_t* buffer = static_cast<uint8_t*>(MemAlloc(kCopyBlockBytes));
    bool copied = true;
    for (;;) {
        SetTaskError(kErrNone);
        const int32_t count = input.Read(buffer, kCopyBlockBytes);
        const int32_t readError = TakeTaskError(0);
        if (count > 0 && output.Write(buffer, count) != count) copied = false;
        if (count < kCopyBlockBytes) {
            // A short read at the end of the file is its normal end.
            if (readError != kErrNone && readError != kErrShortRead) copied = false;
            break;
        }
        if (!copied) break;
    }
    MemFree(buffer);
    input.Close();
    if (!output.Close()) copied = false;
    return copied ? 1 : 0;
}

// The copy itself: the target's file set and missing directories, the
// bytes (CopyEntryTo, else through streams), then the fresh entry in the
// temporary directory's listing. A failed copy is deleted again. 1 when
// the copy exists.
int CopyInto(FileSystem* source, FileSet* sourceSet, const FileNameString& path,
             FileSystem* target, const FileNameString& copyPath) {
    FileSet* targetSet = new FileSet;
    if (!targetSet->InitFromPath(target, copyPath, kSetModeWriteOne, kTempFileSetKind) ||
        !targetSet->CreateMissingDirectories()) {
        delete targetSet;
        TakeTaskError(0);
        return 0;
    }
    source->Lock();
    SetTaskError(kErrNone);
    int copied = source->CopyEntryTo(path, target, copyPath);
    const int32_t error = TakeTaskError(0);
    source->Unlock();
    if (!copied && error == kErrNone) {
        copied = CopyThroughStreams(source, sourceSet, path, target, targetSet, copyPath);
    }
    if (!copied) {
        DeleteTempFile(targetSet, target, copyPath);
        return 0;
    }
    FinishTempFile(targetSet, target, copyPath);
    return 1;
}

// Enters the copy into the list under the source's record (made when
// missing; a copy another task made meanwhile is kept for deletion). A
// help file gets deletion records for the two files its opening program
// creates beside it.
void RecordCopy(const RcString& fullPath, const SourceState& source, FileSystem* target,
                const FileNameString& copyPath) {
    EnterNoSwitch();
    TempCopyRecord* record = FindCopy(fullPath);
    if (record) {
        RetireCopy(record);
    } else {
        record = new TempCopyRecord;
        record->sourcePath.Assign(fullPath);
        Copies().Insert(record);
    }
    record->sourceSize = source.size;
    record->sourceLastWrite = source.lastWrite;
    record->tempRoot.Assign(target->RootPath());
    record->copyPath.Assign(copyPath);
    record->caseMode = copyPath.caseMode;

    RcString extension = GetExtension(copyPath);
    extension.ToUpper();
    if (extension.Equals(GetText(kTextHelpFileExtension))) {
        FileNameString stem =
            GetFileNameSubstring(copyPath, 0, copyPath.GetLength() - kHelpExtensionLength);
        for (const char* companion : kHelpCompanionExtensions) {
            FileNameString companionPath = FileNameString::Join(stem, companion);
            AddDeletionRecord(target->RootPath(), companionPath);
            companionPath.Release();
        }
        stem.Release();
    }
    extension.Release();
    LeaveNoSwitch();
}

// A new copy of the source in the temporary directory; its native path,
// or the empty text when any step fails.
RcString MakeCopy(FileSystem* source, const FileNameString& path, const RcString& fullPath,
                  const SourceState& state) {
    RcString result = EmptyText();
    RcString name = GetNamePart(path);
    if (!IsSafeCopyName(name)) {
        name.Release();
        return result;
    }
    FileSet* sourceSet = new FileSet;
    RcString tempDirectory = NormalizeValidPath(GetTempDirectoryPath());
    FileSystem* target = nullptr;
    if (sourceSet->InitFromPath(source, path, kSetModeRead, kTempFileSetKind) && !tempDirectory.IsEmpty()) {
        target = OpenTempFileSystem(tempDirectory);
    }
    if (target) {
        FileNameString copyPath = FreeCopyPath(target, tempDirectory, name);
        if (!copyPath.IsEmpty() && CopyInto(source, sourceSet, path, target, copyPath)) {
            RecordCopy(fullPath, state, target, copyPath);
            result.Release();
            result = ConcatStr(target->RootPath(), copyPath);
        }
        copyPath.Release();
        target->Lock();
        target->Release(1);
    }
    name.Release();
    tempDirectory.Release();
    delete sourceSet;
    SetTaskError(kErrNone);
    return result;
}

}  // namespace

TempCopyRecord::TempCopyRecord()
    : sourceSize(0), sourceLastWrite{0, 0}, caseMode(kCaseUndecided) {
    sourcePath.InitCStr("");
    tempRoot.InitCStr("");
    copyPath.InitCStr("", kCaseUndecided);
}

TempCopyRecord::~TempCopyRecord() {
    sourcePath.Release();
    tempRoot.Release();
    copyPath.Release();
}

RcString FileSystem::GetLocalCopyPath(const FileNameString& path) {
    // Drives and SUBST drives: the caller uses the real path.
    if (kind_ < kFsKindFirstContainer) return EmptyText();
    Lock();
    FileNameString normal = NormalizePath(path, 0, 0);
    SetTaskError(kErrNone);
    const SourceState source = ReadSourceState(this, normal);
    SetTaskError(kErrNone);
    Unlock();
    RcString fullPath = ConcatStr(rootPath_, normal);
    RcString result = DriverPathOf(fullPath);
    if (result.IsEmpty()) {
        result.Release();
        result = ReusableCopy(fullPath, source);
    }
    if (result.IsEmpty()) {
        result.Release();
        result = MakeCopy(this, normal, fullPath, source);
    }
    fullPath.Release();
    normal.Release();
    return result;
}

int32_t TemporaryCopyCount() { return g_CopiesReady ? g_Copies.Count() : 0; }

RcString TemporaryCopyPath(int32_t index) {
    const TempCopyRecord* record = TemporaryCopyAt(index);
    return record ? NativePathOf(*record) : EmptyText();
}

const TempCopyRecord* TemporaryCopyAt(int32_t index) {
    return g_CopiesReady ? static_cast<const TempCopyRecord*>(g_Copies.GetAt(index)) : nullptr;
}

void RemoveTemporaryCopy(int32_t index) {
    TempCopyRecord* record = g_CopiesReady ? static_cast<TempCopyRecord*>(g_Copies.GetAt(index)) : nullptr;
    if (!record) return;
    EnterNoSwitch();
    g_Copies.RemoveAt(index);
    LeaveNoSwitch();
    delete record;
}

void FreeTemporaryCopies() {
    if (!g_CopiesReady) return;
    EnterNoSwitch();
    for (int32_t i = g_Copies.LastIndex(); i >= 0; --i) delete static_cast<TempCopyRecord*>(g_Copies.GetAt(i));
    g_Copies.FreeArray();
    g_CopiesReady = false;
    LeaveNoSwitch();
}
