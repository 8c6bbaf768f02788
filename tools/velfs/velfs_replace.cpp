// A file that x or cp writes over an existing file of a drive goes to a
// temporary name in the same folder first and takes the old file's place
// only once it is complete, through the system's replacing rename (renames
// with the old file restored on Windows 95): an interrupt or a failure
// midway leaves the old file as it was. A new file is written under its
// own name at once; so are files in disk images and archives, whose
// containers are rewritten whole by their own write-back.
#include <windows.h>

#include <cstdio>

#include "archive/archive_file_system.h"
#include "foundation/paths/paths.h"
#include "foundation/system/later_calls.h"
#include "foundation/tasks/task_error.h"
#include "fs/file_system.h"
#include "fs/listing/dir_entry.h"
#include "fs/native/temp_files.h"
#include "tools/velfs/velfs.h"

namespace {

// Names tried for the temporary file before the file is written in place.
constexpr int kBesideNameAttempts = 64;

// Opens a free temporary name in the folder of target into beside: 1, or
// 0 when none was found (nothing reported).
int OpenFreeNameBeside(const char* command, const VelfsPath& target, VelfsPath* beside) {
    AutoString directory(GetDirPart(target.full));
    for (int attempt = 0; attempt < kBesideNameAttempts; ++attempt) {
        FileNameString leaf = MakeTempFileName(target.fileSystem->GetCaseMode());
        // The name comes with a leading separator.
        AutoString path(JoinPath(directory, leaf.CStr() + 1));
        leaf.Release();
        if (!beside->OpenCanonical(command, path) || beside->fileSystem != target.fileSystem) return 0;
        if (beside->Stat(nullptr) == kVelfsMissing) return 1;
    }
    return 0;
}

// Deletes the file at path when there is one; what fails is not reported
// (the caller's failure says what went wrong).
void DeleteQuietly(VelfsPath& path) {
    if (path.Stat(nullptr) != kVelfsFile) return;
    path.fileSystem->Lock();
    const int32_t reportMode = path.fileSystem->GetErrorReportMode();
    path.fileSystem->SetErrorReportMode(kReportNothing);
    SetTaskError(kErrNone);
    path.fileSystem->DeleteFileUpdateTree(path.inner, 0);
    TakeTaskError(1);
    path.fileSystem->SetErrorReportMode(reportMode);
    path.fileSystem->Unlock();
}

}  // namespace

void VelfsReplacement::Begin(const char* command, VelfsPath& target, int32_t targetKind) {
    target_ = &target;
    beside_ = false;
    if (targetKind != kVelfsFile || target.fileSystem->GetKind() >= kFsKindFirstContainer) return;
    DirEntry* entry = nullptr;
    // A read-only file is written in place, which the system refuses: not
    // every system's replacing rename refuses it.
    if (target.Stat(&entry) == kVelfsFile && !(entry->attributes & kEntryAttrReadOnly) &&
        OpenFreeNameBeside(command, target, &temp_)) {
        // The new file takes the name as it is stored, in its case.
        AutoString directory(GetDirPart(target.full));
        storedPath_.Reset(JoinPath(directory, entry->name.CStr()));
        beside_ = true;
    }
    delete entry;
}

int VelfsReplacement::Finish(const char* command) {
    if (!beside_) return kVelfsOk;
    beside_ = false;
    const int replaced = ReplaceFileWithNew(temp_.full.CStr(), storedPath_.CStr());
    const DWORD systemError = replaced ? 0 : GetLastError();
    FileNameString directory = GetDirPartOfFileName(target_->inner);
    target_->fileSystem->RereadCachedListing(directory);
    directory.Release();
    if (replaced) return kVelfsOk;
    DeleteQuietly(temp_);
    char reason[200];
    snprintf(reason, sizeof reason, "the new file could not take the old one's place (%s); the old file stays",
             VelfsRefusalText(kErrMoveFailed, RefusedWriteCause(systemError)));
    return VelfsFail(command, target_->full.CStr(), reason, kErrMoveFailed);
}

void VelfsReplacement::Drop() {
    if (target_ == nullptr) return;
    DeleteQuietly(Written());
    beside_ = false;
}
