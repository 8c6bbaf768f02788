/*
 * Decides whether two paths lead to the same stored file. Paths whose file systems share one
 * target are compared by their storage paths. Otherwise both must lie on drives, and the files are
 * opened to compare the volume serial and file index that Windows reports.
 */
#include "operations/copy/same_file.h"

#include <windows.h>

#include "foundation/tasks/task_error.h"
#include "fs/file_system.h"

namespace {

struct StoredFileIdentity {
    DWORD volumeSerial;
    DWORD indexHigh;
    DWORD indexLow;
    bool known;
};

// The system path of a file of a drive or SUBST drive: the root of the
// drive that stores it and the path there.
RcString SystemPathOf(FileSystem* fileSystem, const FileNameString& path) {
    FileSystem* volume = fileSystem->GetTargetFileSystem();
    FileNameString stored = fileSystem->MapToStoragePath(path);
    RcString full = ConcatStr(volume->RootPath(), stored);
    stored.Release();
    return full;
}

StoredFileIdentity ReadIdentity(const RcString& systemPath) {
    StoredFileIdentity identity = {0, 0, 0, false};
    // The Windows calls below may change the thread's last error, so it is saved here and put back
    // before returning.
    const DWORD error = GetLastError();
    // Access 0 asks only for the file's attributes, and sharing everything keeps the open from
    // clashing with handles that read, write or delete the file. Directories fail to open without
    // FILE_FLAG_BACKUP_SEMANTICS and stay unknown.
    HANDLE handle = CreateFileA(systemPath.CStr(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION information;
        if (GetFileInformationByHandle(handle, &information)) {
            identity.volumeSerial = information.dwVolumeSerialNumber;
            identity.indexHigh = information.nFileIndexHigh;
            identity.indexLow = information.nFileIndexLow;
            // Systems without file indexes (FAT on Windows 95) answer 0.
            identity.known = information.nFileIndexHigh != 0 || information.nFileIndexLow != 0;
        }
        CloseHandle(handle);
    }
    SetLastError(error);
    return identity;
}

bool IsDrive(FileSystem* fileSystem) { return fileSystem->GetKind() < kFsKindFirstContainer; }

}  // namespace

int IsSameStoredFile(FileSystem* a, const FileNameString& pathA, FileSystem* b, const FileNameString& pathB) {
    if (a->GetTargetFileSystem() == b->GetTargetFileSystem()) {
        FileNameString storedA = a->MapToStoragePath(pathA);
        FileNameString storedB = b->MapToStoragePath(pathB);
        const int same = FileNameString::Equals(storedA, storedB) ? 1 : 0;
        storedA.Release();
        storedB.Release();
        return same;
    }
    if (!IsDrive(a) || !IsDrive(b)) return 0;
    RcString systemA = SystemPathOf(a, pathA);
    RcString systemB = SystemPathOf(b, pathB);
    const StoredFileIdentity identityA = ReadIdentity(systemA);
    const StoredFileIdentity identityB = ReadIdentity(systemB);
    systemA.Release();
    systemB.Release();
    // Both must be known: two failed opens leave 0, 0, 0 on each side, which would otherwise count
    // as a match.
    return identityA.known && identityB.known && identityA.volumeSerial == identityB.volumeSerial &&
           identityA.indexHigh == identityB.indexHigh && identityA.indexLow == identityB.indexLow;
}
