#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/file_name_string.h"
#include "foundation/rc_string.h"
#include "foundation/sorted_vector.h"
#include "foundation/task_error.h"
#include "foundation/task_lock.h"
#include "fs/file_errors.h"
// The one interface through which the main program reaches storage: drives,
// SUBST drives, disk images and archives are each one reference-counted
// FileSystem, registered under its root path.
//
// Note: windows.h turns CreateDirectory, RemoveDirectory, DeleteFile and
// SetVolumeLabel into ...A names; every user includes it first (this header
// does), so the members agree everywhere. Inside members, call the Win32
// functions with their explicit ...A names.

struct DateTime;
struct DirEntry;
struct DirListingCache;
struct FileSet;
class FileSystem;

// From OpenFile: a Win32 handle for native files, an index into a table of
// open files for images and archives. Pointer-sized, never truncated.
typedef INT_PTR FileHandle;
constexpr FileHandle kInvalidFileHandle = -1;

// Asks whether to retry after a failed system call (GetLastError). Returns
// 1 for Retry; always leaves task error 11099. ask 0 asks nothing.
int AskRetryWin32Error(const RcString& path, int ask, int operation);

// Bits of the kind word; 2 or more marks a container opened as a file system.
enum FileSystemKind : int32_t {
    kFsKindNative = 0,
    kFsKindSubst = 1,
    kFsKindZip = 2,
    kFsKindDiskImage = 4,
    kFsKindArj = 8,
    kFsKindRar = 16,
    kFsKindLha = 32,
    kFsKindTar = 64,
    kFsKindGzip = 128,
};
constexpr int32_t kFsKindFirstContainer = 2;

enum ErrorReportMode : int32_t {
    kReportNothing = 0,
    kReportAll = 1,
    kReportAllButDiskFull = 2,
};

// The operations running on one file system. For now it holds its lock and
// owner only; the unit that compares file sets of running operations adds
// the FileSet list.
struct OperationRegistry {
    TaskLock lock;
    FileSystem* owner;

    explicit OperationRegistry(FileSystem* owningFileSystem);
};

class FileSystem {
public:
    explicit FileSystem(const RcString& rootPath);
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // Primitive operations report failure through the task error after
    // showing it according to the error-report mode. "path" is below the
    // root and starts with '\' (the root itself is empty).
    virtual int CreateDirectory(const FileNameString& path) = 0;
    virtual int RemoveDirectory(const FileNameString& path) = 0;
    virtual int RenameEntry(const FileNameString& directory, const FileNameString& oldName,
                            const FileNameString& newName) = 0;
    // New vector of new DirEntry objects owned by the caller, or null (11003).
    virtual SortedVector* ReadDirectory(const FileNameString& path) = 0;
    // 1 when this file system copied the file straight into the target.
    virtual int CopyEntryTo(const FileNameString& path, FileSystem* target,
                            const FileNameString& targetPath);
    // A value that changes when the file changes. The base has no DirEntry
    // to look at and gives 0; the directory-entry unit overrides it with
    // ComputeFingerprint over GetEntry.
    virtual int32_t GetFingerprint(const FileNameString& path);
    // Listing slot: the base gives 0 until the listing unit overrides it.
    virtual int RefreshListing(DirListingCache* listing);
    virtual void BeginBusy();
    virtual void EndBusy();
    // The path as the file system stores it. The base copies the path; the
    // path-normalisation unit overrides it.
    virtual FileNameString NormalizePath(const FileNameString& path, int allowMissing, int mapped);
    virtual ~FileSystem();
    // Listing slot: 0 until the listing unit overrides it.
    virtual int IsListingCached(const FileNameString& path);
    virtual OperationRegistry* GetOperationRegistry();
    virtual int IsPlainArchive();
    // Native path for outside programs; empty in the base (drives) until the
    // local-copy unit overrides it.
    virtual RcString GetLocalCopyPath(const FileNameString& path);
    // Listing slots 15-19: null with 11003, or nothing, until the listing
    // unit overrides them.
    virtual DirListingCache* GetListing(const FileNameString& path, int refresh);
    virtual DirListingCache* GetListingOrPlaceholder(const FileNameString& path, int refresh);
    virtual void ReleaseLockedListing(DirListingCache* listing);
    virtual void DropListing(const FileNameString& path);
    virtual void ReleaseListing(DirListingCache* listing);
    // Compound slots 20-22: with no listings to notify yet, the base runs
    // the primitive alone.
    virtual int CreateDirectoryAndNotify(const FileNameString& path, uint32_t attributes);
    virtual int RemoveDirectoryAndNotify(const FileNameString& path, FileSet* fileSet);
    virtual int RenameEntryAndNotify(const FileNameString& directory, const FileNameString& oldName,
                                     const FileNameString& newName, int ignored, FileSet* fileSet);
    // Listing slot: null (nothing to release) until the listing unit overrides it.
    virtual RcString* ReleaseSubtree(const FileNameString& path, SortedVector* closedWindows,
                                     int floppyReservation);
    virtual void InvalidateVolumeInfo() = 0;
    virtual RcString GetDisplayName() = 0;
    virtual FileNameString MapToStoragePath(const FileNameString& path);
    virtual RcString GetRootPath();
    virtual FileSystem* GetTargetFileSystem();
    // Null (not reserved) until the drive-table unit overrides it.
    virtual RcString* GetBusyText();
    virtual void SetErrorReportMode(int32_t mode);
    virtual int32_t GetErrorReportMode();
    virtual void Lock();
    virtual void Unlock();
    virtual int IsLocked();
    virtual int IsLockWaitedFor();
    // mode 0 read, 1 create or truncate, 2 open or create read/write.
    virtual FileHandle OpenFile(const FileNameString& path, int mode) = 0;
    virtual int CloseFile(FileHandle handle, int ignored) = 0;
    virtual int32_t ReadFile(FileHandle handle, void* buffer, int32_t count) = 0;
    virtual int32_t WriteFile(FileHandle handle, const void* buffer, int32_t count) = 0;
    // Sizes and positions are 64-bit so that files of 2 GiB and more work.
    virtual int64_t GetFileSize(FileHandle handle) = 0;
    virtual int64_t GetFilePosition(FileHandle handle) = 0;
    virtual int64_t SetFilePosition(FileHandle handle, int64_t position) = 0;
    virtual int64_t SetEndOfFile(FileHandle handle, int64_t size) = 0;
    virtual int GetFileTimes(FileHandle handle, DateTime* creation, DateTime* lastWrite,
                             DateTime* lastAccess) = 0;
    virtual int SetFileTimes(FileHandle handle, const DateTime* creation, const DateTime* lastWrite,
                             const DateTime* lastAccess) = 0;
    virtual FileHandle ReopenFile(FileHandle handle, const FileNameString& path, int mode,
                                  int32_t attributes) = 0;
    virtual int32_t GetAttributes(const FileNameString& path) = 0;
    virtual int32_t SetAttributes(const FileNameString& path, int32_t attributes, int hint) = 0;
    virtual int DeleteFile(const FileNameString& path, int recycle) = 0;
    virtual int RenameFile(const FileNameString& directory, const FileNameString& oldName,
                           const FileNameString& newName) = 0;
    virtual int MoveEntry(const FileNameString& oldPath, const FileNameString& newPath) = 0;
    // which 0 free, 1 total.
    virtual uint64_t GetSpace(int which) = 0;
    // New DirEntry owned by the caller, or null (12001, 12004).
    virtual DirEntry* GetEntry(const FileNameString& path) = 0;
    virtual int HasSubdirsUncached(const FileNameString& path) = 0;
    virtual int WantsSubdirState() = 0;
    // Listing slots 56-57: without a cache the base asks the storage itself.
    virtual int HasSubdirs(const FileNameString& path);
    virtual void SetSubdirState(const FileNameString& path, int state);
    virtual RcString GetDescription() = 0;
    virtual int SetVolumeLabel(const RcString& label) = 0;
    virtual RcString GetVolumeLabel() = 0;
    virtual void ReleaseDeferred(int ignored);

    void AddRef();
    // The last release unregisters and deletes the object (it does not
    // unlock); earlier ones unlock when unlock is non-zero.
    void Release(int unlock);
    // Gives a reference back without ever destroying the object: the last
    // one is left for the background job (deferred-release counts).
    void ReleaseWhenIdle();

    int32_t GetKind() const { return kind_; }
    int32_t GetCaseMode() const { return caseMode_; }
    int32_t IsShortNamesOnly() const { return shortNamesOnly_; }
    int IsWatched() const { return listingPolicy_ == 2 || listingPolicy_ == 3; }
    int32_t GetReferenceCount() const { return refCount_; }
    int32_t GetDeferredReleases() const { return deferredReleases_; }
    int32_t GetBusyCount() const { return busyCount_; }
    const RcString& RootPath() const { return rootPath_; }

    // Shows a file-system error message according to the error-report mode.
    void ReportError(int operation, int error);

    // Runs a system call (returns true on success) in the retry loop and
    // leaves the operation's own code in place of a cancelled question.
    template <typename Call>
    bool RetrySystemCall(const RcString& path, int operation, int32_t ownError, Call call) {
        for (;;) {
            SetTaskError(kErrNone);
            if (call()) return true;
            if (!AskRetryWin32Error(path, errorReportMode_, operation)) break;
        }
        if (TakeTaskError(0) == kErrRetryCancelled) SetTaskError(ownError);
        return false;
    }

    // size ^ (DOS date << 16) ^ DOS time of the last write; 0 for directories.
    static int32_t ComputeFingerprint(uint64_t size, const FILETIME& lastWrite, int isDirectory);

protected:
    int32_t errorReportMode_;
    int32_t refCount_;
    int32_t deferredReleases_;
    TaskLock lock_;
    FileNameString refreshCursor_;
    int32_t busyCount_;
    FileSystem* parent_;
    FileNameString containerPath_;
    int32_t caseMode_;
    int32_t shortNamesOnly_;
    int32_t kind_;
    SortedVector listings_;  // DirListingCache pointers, sorted by path
    OperationRegistry* registry_;
    int32_t compressionKind_;
    RcString rootPath_;
    int32_t listingPolicy_;
};

// For a drive "X:": waits until it answers, asking the retry question;
// 0 when the user cancelled. Any other path: 1 with the task error cleared.
int CheckDriveReady(const RcString& path);

// The registered list, sorted by root path (compared without case).
void RegisterFileSystem(FileSystem* fileSystem);
// The registered file system with this root path, or null; adds no reference.
FileSystem* FindFileSystemByRoot(const RcString& rootPath);
int32_t RegisteredFileSystemCount();

// The drive list: takes over one reference of the caller.
void AddDriveFileSystem(FileSystem* fileSystem);
// Removes it and gives the list's reference back.
void RemoveDriveFileSystem(FileSystem* fileSystem);
// The listed file system of root "X:", or null; adds no reference.
FileSystem* FindDriveFileSystem(char letter);

int32_t LiveFileSystemCount();
uint32_t VolumeGeneration();
void RaiseVolumeGeneration();
// References given back through ReleaseWhenIdle that still wait.
int32_t PendingDeferredReleases();
