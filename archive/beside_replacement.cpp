/*
 * Swaps a finished new file into the place of an old one in the same directory. PutNewFileInPlace
 * picks the route: one MoveFileExA call on system paths, or ReplaceByRenames, which works through
 * the FileSystem and gets its spare name from FreeLeafIn. Both routes return 1 or 0 and clear the
 * task error, so callers must go by the return value and the out parameters.
 */
#include "archive/beside_replacement.h"

#include "foundation/system/windows_version.h"
#include "foundation/tasks/task_error.h"
#include "fs/file_system.h"
#include "fs/listing/dir_entry.h"
#include "fs/native/temp_files.h"

namespace {

// Names tried for a free temporary name before giving up.
constexpr int kFreeNameAttempts = 64;

}  // namespace

int32_t LeafStartOf(const RcString& path) {
    // For "C:\A\B.TXT" the scan stops at index 4 and the result is 5; an empty path starts at -1
    // and gives 0.
    int32_t cut = path.GetLength() - 1;
    while (cut >= 0 && path.CStr()[cut] != '\\') --cut;
    return cut + 1;
}

int EntryExistsIn(FileSystem* fileSystem, const FileNameString& path) {
    SetTaskError(kErrNone);
    DirEntry* existing = fileSystem->GetEntry(path);
    TakeTaskError(1);
    delete existing;
    return existing != nullptr;
}

// Each attempt makes a new name and looks it up; the caller releases the name it gets.
FileNameString FreeLeafIn(FileSystem* fileSystem, const FileNameString& directory) {
    for (int attempt = 0; attempt < kFreeNameAttempts; ++attempt) {
        FileNameString leaf = MakeTempFileName(fileSystem->GetCaseMode());
        FileNameString path = FileNameString::Join(directory, leaf);
        const int taken = EntryExistsIn(fileSystem, path);
        path.Release();
        if (!taken) return leaf;
        leaf.Release();
    }
    FileNameString none;
    none.InitCStr("", kCaseUndecided);
    return none;
}

int ReplaceByRenames(FileSystem* fileSystem, const FileNameString& directory, const FileNameString& name,
                     const FileNameString& newLeaf, int* keepNew) {
    *keepNew = 0;
    FileNameString slash = FileNameString::Join(directory, "\\");
    // name has no leading backslash, so the separator is joined on first.
    FileNameString whole = FileNameString::Join(slash, name);
    const int oldExists = EntryExistsIn(fileSystem, whole);
    slash.Release();
    whole.Release();
    if (!oldExists) {
        // With no old file, a single rename is enough, and *keepNew stays 0 even if it fails.
        const int renamed = fileSystem->RenameFile(directory, newLeaf, name);
        SetTaskError(kErrNone);
        return renamed;
    }
    // FreeLeafIn gives "\NAME"; the renames take the bare name.
    FileNameString aside = FreeLeafIn(fileSystem, directory);
    // For "\TMP1" the leaf starts at 1, giving "TMP1"; an empty aside stays empty, and the test
    // below then leaves both files untouched.
    FileNameString asideLeaf = GetFileNameSubstring(aside, LeafStartOf(aside), aside.GetLength());
    int replaced = 0;
    if (!asideLeaf.IsEmpty() && fileSystem->RenameFile(directory, name, asideLeaf)) {
        // The name is free only after the first rename; if this one fails, the old file is moved
        // back.
        if (fileSystem->RenameFile(directory, newLeaf, name)) {
            replaced = 1;
            // A failure here leaves only a stray file with a temporary name.
            FileNameString asidePath = FileNameString::Join(directory, aside);
            fileSystem->DeleteFile(asidePath, 0);
            asidePath.Release();
        } else if (!fileSystem->RenameFile(directory, asideLeaf, name)) {
            // Both files are complete; neither may go.
            *keepNew = 1;
        }
    }
    SetTaskError(kErrNone);
    aside.Release();
    asideLeaf.Release();
    return replaced;
}

int PutNewFileInPlace(FileSystem* fileSystem, const FileNameString& directory, const FileNameString& name,
                      const FileNameString& newLeaf, const RcString& oldTarget, DWORD* systemError,
                      int* keepNew) {
    *systemError = 0;
    *keepNew = 0;
    SetTaskError(kErrNone);
    // Windows 95 exports MoveFileExA only as a stub that fails: the renames
    // through the file system replace the file there.
    if (fileSystem->GetKind() < kFsKindFirstContainer && !oldTarget.IsEmpty() && !RunsOnWindows95()) {
        // The part kept ends with the backslash, so newLeaf can be appended directly.
        AutoString directoryPart(oldTarget.Mid(0, LeafStartOf(oldTarget)));
        AutoString newTarget(ConcatStr(directoryPart, newLeaf));
        const int replaced = MoveFileExA(newTarget.CStr(), oldTarget.CStr(),
                                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        // Read at once, before another system call can overwrite the code. A failure here does not
        // fall back to the renames.
        if (!replaced) *systemError = GetLastError();
        return replaced;
    }
    return ReplaceByRenames(fileSystem, directory, name, newLeaf, keepNew);
}
