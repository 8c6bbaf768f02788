#include "fs/native/temp_files.h"

#include <windows.h>

#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"
#include "foundation/tasks/upcalls.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/drives/drive_table.h"
#include "fs/file_errors.h"
#include "fs/listing/file_set.h"
#include "fs/file_system.h"

namespace {

int32_t g_TempNameCounter = 0;

// Sets that fail for another reason than a refused base directory are
// retried with the next name, but not for ever: each failure has shown a
// message already.
constexpr int kMaxFailedSets = 8;

// 1 when the name is stored, or reserved by a running operation (a
// placeholder in the cached listing of the root, where temporary files go):
// taking such a name would only end in a conflict message.
int NameInUse(FileSystem* drive, const FileNameString& name) {
    SetTaskError(kErrNone);
    DirEntry* existing = drive->GetEntry(name);
    TakeTaskError(1);
    if (existing) {
        delete existing;
        return 1;
    }
    int reserved = 0;
    FileNameString root = GetFileNameSubstring(name, 0, 0);
    if (drive->IsListingCached(root)) {
        DirListingCache* listing = drive->GetListing(root, 0);
        if (listing) {
            FileNameString bare = GetFileNameSubstring(name, 1, name.GetLength() - 1);
            listing->lock.Lock();
            reserved = listing->FindAnyEntry(bare) != nullptr;
            listing->lock.Unlock();
            bare.Release();
            drive->ReleaseListing(listing);
        }
    }
    TakeTaskError(1);
    root.Release();
    return reserved;
}

enum MakeResult { kFileMade, kNameTaken, kMakeFailed };

// Creates the reserved file empty, in one step with the check that the name
// is free, so that no other process's file of the name is ever reused; the
// reservation of the file set covers this process only.
MakeResult MakeEmptyFile(FileSystem* drive, const FileNameString& name) {
    drive->Lock();
    SetTaskError(kErrNone);
    const FileHandle file = drive->OpenFile(name, kFileOpenCreateNew);
    MakeResult result = kFileMade;
    if (file == kInvalidFileHandle) {
        result = TakeTaskError(0) == kErrNameExists ? kNameTaken : kMakeFailed;
    } else {
        drive->CloseFile(file, 0);
        SetTaskError(kErrNone);
    }
    drive->Unlock();
    return result;
}

// A file younger than this may be one that a running instance has just
// made and not yet opened.
constexpr uint64_t kFreshTempFileTicks = 60ull * 10000000ull;  // FILETIME units

uint64_t FileTimeValue(const FILETIME& time) {
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// "VEL_" + four letters + ".TMP", in any case: the names MakeTempFileName
// gives. The search pattern alone also matches files by their short alias.
bool IsTempFileName(const char* name) {
    static const char kShape[] = "VEL_????.TMP";
    int i = 0;
    for (; kShape[i] != 0; ++i) {
        const char c = name[i];
        const char upper = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        if (kShape[i] == '?' ? !(upper >= 'A' && upper <= 'Z') : upper != kShape[i]) return false;
    }
    return name[i] == 0;
}

// Deletes the file when nobody holds it: an open that shares nothing
// succeeds only then. 1 when it is gone.
int DeleteUnheldFile(const char* path) {
    HANDLE probe = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
    if (probe == INVALID_HANDLE_VALUE) return 0;
    CloseHandle(probe);
    return DeleteFileA(path) ? 1 : 0;
}

int32_t WrapCounter(int32_t value) {
    value %= kTempNameCount;
    return value < 0 ? value + kTempNameCount : value;
}

}  // namespace

void SetTempNameCounter(int32_t value) { g_TempNameCounter = WrapCounter(value); }

int32_t GetTempNameCounter() { return g_TempNameCounter; }

FileNameString TempFileNameFor(int32_t counter, int32_t caseMode) {
    char name[] = "\\VEL_AAAA.TMP";
    int32_t value = WrapCounter(counter);
    for (int digit = 8; digit >= 5; --digit) {
        name[digit] = char('A' + value % 26);
        value /= 26;
    }
    FileNameString result;
    result.InitCStr(name, caseMode);
    return result;
}

FileNameString MakeTempFileName(int32_t caseMode) {
    FileNameString name = TempFileNameFor(g_TempNameCounter, caseMode);
    g_TempNameCounter = WrapCounter(g_TempNameCounter + 1);
    return name;
}

int CreateTempFileSet(FileSet** set, FileSystem** fileSystem, FileNameString* path) {
    *set = nullptr;
    *fileSystem = nullptr;
    FileSystem* drive = GetTempDrive();
    if (!drive) {
        path->Assign(g_PlainFileNames[0]);
        g_Upcalls.showErrorBox1(kTextNoTempDrive, kTextFsOkButton);
        SetTaskError(kErrFileSetNotPlaced);
        return 0;
    }
    int failedSets = 0;
    // Every name is tried at most once, so a full directory ends the search.
    for (int32_t attempt = 0; attempt < kTempNameCount; ++attempt) {
        FileNameString name = MakeTempFileName(drive->GetCaseMode());
        drive->Lock();
        const int inUse = NameInUse(drive, name);
        drive->Unlock();
        if (inUse) {
            name.Release();
            continue;
        }

        FileSet* candidate = new FileSet;
        if (!candidate->InitFromPath(drive, name, kTempFileSetMode, kTempFileSetKind)) {
            const int32_t error = TakeTaskError(1);
            delete candidate;
            name.Release();
            // The set has shown why it was refused.
            if (error == kErrFileSetNotPlaced || ++failedSets >= kMaxFailedSets) {
                SetTaskError(error);
                break;
            }
            continue;
        }
        DirEntry* entry = candidate->FirstFile();
        if (!entry || !entry->IsPlaceholder()) {
            // The name came into use meanwhile.
            delete candidate;
            name.Release();
            continue;
        }
        if (!candidate->CreateMissingDirectories()) {
            const int32_t error = TakeTaskError(1);
            drive->Lock();
            drive->InvalidateVolumeInfo();
            drive->Unlock();
            delete candidate;
            name.Release();
            SetTaskError(error);
            break;
        }
        const int made = MakeEmptyFile(drive, name);
        if (made != kFileMade) {
            const int32_t error = TakeTaskError(1);
            delete candidate;
            name.Release();
            // Another process took the name since the check: the next one.
            if (made == kNameTaken) continue;
            SetTaskError(error != kErrNone ? error : kErrFileOpenFailed);
            break;
        }
        *set = candidate;
        *fileSystem = drive;
        path->Assign(name);
        name.Release();
        SetTaskError(kErrNone);
        return 1;
    }
    path->Assign(g_PlainFileNames[0]);
    if (TakeTaskError(0) == kErrNone) SetTaskError(kErrFileSetNotPlaced);
    return 0;
}

void FinishTempFile(FileSet* set, FileSystem* fileSystem, const FileNameString& path) {
    fileSystem->Lock();
    SetTaskError(kErrNone);
    DirEntry* fresh = fileSystem->GetEntry(path);
    TakeTaskError(1);
    fileSystem->InvalidateVolumeInfo();
    if (fresh && fresh->IsDirectory()) {
        delete fresh;
        fresh = nullptr;
    }
    FileSetGroup* group = set ? set->GroupAt(0) : nullptr;
    if (fresh && group && group->listing && set->FirstEntry()) {
        // The placeholder leaves the set first: the listing deletes it when
        // the fresh entry takes its place, and the set must not end a hold
        // on a deleted entry afterwards.
        DirEntry* placeholder = set->Current();
        set->RemoveCurrent();
        DirListingCache* listing = group->listing;
        fresh->owner = listing;
        fresh->stateFlags = placeholder->stateFlags;
        listing->BeginUpdate(nullptr);
        ListingEvent event = {kEventChanged, placeholder, fresh, listing};
        listing->ApplyEvent(&event, nullptr);
        listing->EndUpdate(nullptr);
        fresh = nullptr;
    }
    delete fresh;
    fileSystem->Unlock();
    delete set;
    SetTaskError(kErrNone);
}

void DeleteTempFile(FileSet* set, FileSystem* fileSystem, const FileNameString& path) {
    fileSystem->Lock();
    const int32_t reportMode = fileSystem->GetErrorReportMode();
    fileSystem->SetErrorReportMode(kReportNothing);
    fileSystem->DeleteFileUpdateTree(path, 0);
    fileSystem->SetErrorReportMode(reportMode);
    fileSystem->Unlock();
    delete set;
    SetTaskError(kErrNone);
}

int32_t RemoveStaleTempFiles() {
    FileSystem* drive = GetTempDrive();
    if (!drive) return 0;
    // The temporary drive's root as the system names it ("C:").
    const RcString& root = drive->RootPath();
    if (root.GetLength() == 0 || root.GetLength() > MAX_PATH - 16) return 0;
    char pattern[MAX_PATH];
    wsprintfA(pattern, "%s\\VEL_????.TMP", root.CStr());
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const uint64_t nowValue = FileTimeValue(now);
    int32_t removed = 0;
    do {
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) continue;
        if (!IsTempFileName(found.cFileName)) continue;
        // A time ahead of the clock counts as fresh too.
        const uint64_t written = FileTimeValue(found.ftLastWriteTime);
        if (written > nowValue || nowValue - written < kFreshTempFileTicks) continue;
        char path[MAX_PATH];
        wsprintfA(path, "%s\\%s", root.CStr(), found.cFileName);
        removed += DeleteUnheldFile(path);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return removed;
}
