#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/text/file_name_string.h"
#include "foundation/text/rc_string.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_lock.h"
#include "fs/file_errors.h"
// The one interface through which the main program reaches storage: drives,
// SUBST drives, disk images and archives are each one reference-counted
// FileSystem, registered under its root path.
//
// Note: windows.h turns CreateDirectory, RemoveDirectory, DeleteFile and
// SetVolumeLabel into ...A names; every user includes it first (this header
// does), so the members agree everywhere. Inside members, call the Win32
// functions with their explicit ...A names.

struct CountedList;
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

// Modes of OpenFile and ReopenFile.
enum FileOpenMode : int {
    kFileOpenRead = 0,
    kFileOpenCreate = 1,     // create or truncate
    kFileOpenReadWrite = 2,  // open or create, read and write
    // Created only when no file of the name exists, in one step with the
    // check, so that a file another process made meanwhile is never
    // truncated. Drives only: containers live in one process and reserve
    // names by file sets.
    kFileOpenCreateNew = 3,
};

// What GetSpace measures.
enum SpaceMeasure : int {
    kSpaceFree = 0,
    kSpaceTotal = 1,
};

enum ErrorReportMode : int32_t {
    kReportNothing = 0,
    kReportAll = 1,
    kReportAllButDiskFull = 2,
};

// The operations running on one file system: the FileSet of every running
// operation, compared with each new set before it starts. Changed under the
// lock, read inside no-switch regions. Lock order: registry, then file
// system, then listings.
struct OperationRegistry {
    TaskLock lock;
    // FileSet pointers, not owned, in CompareFileSetsByPlace order
    // (fs/listing/file_set.h).
    SortedVector fileSets;
    FileSystem* owner;

    explicit OperationRegistry(FileSystem* owningFileSystem);
    ~OperationRegistry();
    OperationRegistry(const OperationRegistry&) = delete;
    OperationRegistry& operator=(const OperationRegistry&) = delete;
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
    // A value that changes when the file changes: ComputeFingerprint of the
    // entry GetEntry gives; 0 for directories and on error.
    virtual int32_t GetFingerprint(const FileNameString& path);
    // Reads the listing's directory again and merges the reading into it;
    // 1 when re-read, 0 with 11003. The caller is inside an update of it.
    virtual int RefreshListing(DirListingCache* listing);
    virtual void BeginBusy();
    virtual void EndBusy();
    // The path as the file system stores it (case, long names).
    virtual FileNameString NormalizePath(const FileNameString& path, int allowMissing, int mapped);
    virtual ~FileSystem();
    // 1 when a listing of the path is cached.
    virtual int IsListingCached(const FileNameString& path);
    virtual OperationRegistry* GetOperationRegistry();
    virtual int IsPlainArchive();
    // Native path for outside programs; empty for drives (defined in
    // fs/native/local_copies.cpp).
    virtual RcString GetLocalCopyPath(const FileNameString& path);
    // The listing of a directory with one more reference for the caller, or
    // null with 11003 (also for a cached placeholder). refresh re-reads a
    // cached listing first. The caller holds the file system's lock, as for
    // every listing operation unless said otherwise.
    virtual DirListingCache* GetListing(const FileNameString& path, int refresh);
    // The same, but a directory that does not exist gets a new placeholder
    // listing (missing flag set) the first time; a file gives null.
    virtual DirListingCache* GetListingOrPlaceholder(const FileNameString& path, int refresh);
    // Gives back a reference of a listing the caller has locked; the listing
    // is dropped when the policy drops listings and this was its last user.
    virtual void ReleaseLockedListing(DirListingCache* listing);
    // Under policies 0 and 2, drops the cached listing of the path when unused.
    virtual void DropListing(const FileNameString& path);
    // Gives back a reference; a placeholder leaves the cache at once.
    virtual void ReleaseListing(DirListingCache* listing);
    // Creates a directory and tells the listings (the new directory's
    // placeholder becomes real, the parent gets the entry). attributes 0:
    // none. 1 on success; an existing directory counts as created (1, error
    // cleared, listings untouched); 0 with the task error otherwise.
    virtual int CreateDirectoryAndNotify(const FileNameString& path, uint32_t attributes);
    // Removes a directory and tells the listings and the running operation's
    // file set (may be null). Returns 1 on success.
    virtual int RemoveDirectoryAndNotify(const FileNameString& path, FileSet* fileSet);
    // Renames an entry and moves every cached listing below it; takes the
    // registry's and the file system's lock itself (the caller holds
    // neither). 1 on success; 0 with 11018 (name exists) or 11017.
    virtual int RenameEntryAndNotify(const FileNameString& directory, const FileNameString& oldName,
                                     const FileNameString& newName, int ignored, FileSet* fileSet);
    // Clears the windows and listings at and below a path before a directory
    // or drive is taken away; takes the locks it needs itself. The numbers
    // of the windows it saved and closed are appended to closedWindows
    // (elements are the numbers cast to INT_PTR, from 1 on; the saved state
    // lies under text 765 followed by the number). floppyReservation 1 or 2
    // is stored for drive A: or B: once nothing refuses. Returns null, or a
    // new message text naming what refused (the caller frees it).
    virtual RcString* ReleaseSubtree(const FileNameString& path, SortedVector* closedWindows,
                                     int floppyReservation);
    virtual void InvalidateVolumeInfo() = 0;
    virtual RcString GetDisplayName() = 0;
    virtual FileNameString MapToStoragePath(const FileNameString& path);
    virtual RcString GetRootPath();
    virtual FileSystem* GetTargetFileSystem();
    // A new message text when the drive is reserved by a disk operation, else null.
    virtual RcString* GetBusyText();
    virtual void SetErrorReportMode(int32_t mode);
    virtual int32_t GetErrorReportMode();
    virtual void Lock();
    virtual void Unlock();
    virtual int IsLocked();
    virtual int IsLockWaitedFor();
    // mode: a FileOpenMode; kFileOpenCreateNew (drives only) fails with
    // 11018 and no message when the name is taken.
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
    // which: a SpaceMeasure.
    virtual uint64_t GetSpace(int which) = 0;
    // New DirEntry owned by the caller, or null (12001, 12004).
    virtual DirEntry* GetEntry(const FileNameString& path) = 0;
    // GetEntry of a file that was just created under the name the path
    // gives and closed; a file system may answer it more cheaply.
    virtual DirEntry* GetEntryOfCreatedFile(const FileNameString& path);
    virtual int HasSubdirsUncached(const FileNameString& path) = 0;
    virtual int WantsSubdirState() = 0;
    // 1 when the directory holds a subdirectory or container file, from the
    // cached listings when they tell, else from storage; 0 when the file
    // system keeps no subdirectory states.
    virtual int HasSubdirs(const FileNameString& path);
    // Sets the subdirectory state (0 none, 1 some, 2 unknown: worked out at
    // once for directories) of the path's entry in its cached parent listing
    // and tells its windows; for a container's root, of the container file's
    // entry in the parent file system.
    virtual void SetSubdirState(const FileNameString& path, int state);
    virtual RcString GetDescription() = 0;
    virtual int SetVolumeLabel(const RcString& label) = 0;
    virtual RcString GetVolumeLabel() = 0;
    virtual void ReleaseDeferred(int ignored);

    // DeleteFile; deleting a container file sets its directory's
    // subdirectory state to unknown. Returns DeleteFile's result and error.
    int DeleteFileUpdateTree(const FileNameString& path, int recycle);
    // RenameFile; when the rename turns a container name into a
    // plain one or back, the directory's subdirectory state follows.
    int RenameEntryUpdateTree(const FileNameString& directory, const FileNameString& oldName,
                              const FileNameString& newName);
    // MoveEntry; the old directory's state becomes unknown, the new
    // one's "has subdirectories".
    int MoveEntryUpdateTree(const FileNameString& oldPath, const FileNameString& newPath);
    // A fresh entry for an entry of a listing: the stored entry, carrying the
    // old one's marks, in-use count and owner (the old one is deleted); when
    // the path no longer names an entry of the same type, the old entry with
    // its packed size set to -1 (error cleared).
    DirEntry* ReloadEntry(const FileNameString& path, DirEntry* oldEntry);
    // After a change made past the file system (a replacing rename by the
    // system): the directory's cached listing, if any, is read again. Takes
    // the lock itself; the task error is cleared.
    void RereadCachedListing(const FileNameString& directory);

    // The cached listings, sorted by path (CompareCachesByPath: a
    // directory's listing comes right before those below it). Callers hold
    // the file system's lock.
    SortedVector* GetListings() { return &listings_; }
    // The cached listing of exactly this path, or null; adds no reference.
    DirListingCache* FindCachedListing(const FileNameString& path);
    // Removes a listing from the cache and deletes it; the listing is locked
    // by the caller or unreachable. Emptying the cache invalidates the
    // volume information (task error kept).
    void RemoveCachedListing(DirListingCache* listing);
    // Removes and deletes every listing without users and listeners;
    // returns how many went. Does not invalidate the volume information.
    int32_t DropUnusedListings();
    // Path of the listing the background job re-reads next.
    FileNameString& RefreshCursor() { return refreshCursor_; }
    int32_t GetListingPolicy() const { return listingPolicy_; }
    void SetListingPolicy(int32_t policy) { listingPolicy_ = policy; }
    // 1 under policies 1 and 3: listings stay after their last user.
    int KeepsListings() const { return listingPolicy_ == 1 || listingPolicy_ == 3; }
    // The file system holding the container file, or null for drives.
    FileSystem* GetParentFileSystem() const { return parent_; }
    const FileNameString& ContainerPath() const { return containerPath_; }
    int32_t GetCompressionKind() const { return compressionKind_; }
    // 1 when entries show packed sizes: compression kind 1, except a drive
    // root while the view option hides them (defined with the file sets).
    int ShowsPackedSizes();

    void AddRef();
    // The last release unregisters and deletes the object (it does not
    // unlock); earlier ones unlock when unlock is non-zero.
    void Release(int unlock);
    // Gives a reference back without ever destroying the object: the last
    // one is left for the background job (deferred-release counts).
    void ReleaseWhenIdle();
    // For the background job: takes over the references pending from
    // ReleaseWhenIdle. Inside a no-switch region the reference count drops
    // by all of them but one (never below 1) and the pending counts by all;
    // returns how many there were. The caller then gives the last one back
    // with Release(1) while it holds the lock.
    int32_t TakeDeferredReleases();

    int32_t GetKind() const { return kind_; }
    int32_t GetCaseMode() const { return caseMode_; }
    int32_t IsShortNamesOnly() const { return shortNamesOnly_; }
    int IsWatched() const { return listingPolicy_ == 2 || listingPolicy_ == 3; }
    int32_t GetReferenceCount() const { return refCount_; }
    int32_t GetDeferredReleases() const { return deferredReleases_; }
    int32_t GetBusyCount() const { return busyCount_; }
    const RcString& RootPath() const { return rootPath_; }

    // The system's error code of the last system call of this file system
    // that failed (ERROR_SUCCESS when none has).
    DWORD LastRefusal() const { return lastRefusal_; }
    void ForgetRefusal() { lastRefusal_ = ERROR_SUCCESS; }

    // Shows a file-system error message according to the error-report mode.
    void ReportError(int operation, int error);
    // The same message with a reason of the text table (shown in every mode
    // that shows all errors).
    void ReportErrorReason(int operation, int reasonTextId);

    // Runs a system call (returns true on success) in the retry loop and
    // leaves the operation's own code in place of a cancelled question.
    template <typename Call>
    bool RetrySystemCall(const RcString& path, int operation, int32_t ownError, Call call) {
        for (;;) {
            SetTaskError(kErrNone);
            if (call()) return true;
            lastRefusal_ = GetLastError();
            if (!AskRetryWin32Error(path, errorReportMode_, operation)) break;
        }
        if (TakeTaskError(0) == kErrRetryCancelled) SetTaskError(ownError);
        return false;
    }

    // size ^ (DOS date << 16) ^ DOS time of the last write; 0 for directories.
    static int32_t ComputeFingerprint(uint64_t size, const FILETIME& lastWrite, int isDirectory);

protected:
    // Inserts a new listing into the cache; the first one invalidates the
    // volume information.
    void InsertCachedListing(DirListingCache* listing);
    // Deletes every cached listing (the destructor's part).
    void DeleteAllListings();

    int32_t errorReportMode_;
    // The system's error code of the last call RetrySystemCall saw fail.
    DWORD lastRefusal_ = ERROR_SUCCESS;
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

// One listing that DropListingsTask drops: the record holds one reference of
// the file system; the path is the listing's path as that file system sees it.
struct ListingDropRequest {
    FileSystem* fileSystem;
    FileNameString path;
};
// Appends a new request to a drop list (NewCountedList); takes over one
// reference of fileSystem from the caller.
void AddListingDropRequest(CountedList* requests, FileSystem* fileSystem, const FileNameString& path);
// Task body started when tree windows close or collapse (also callable
// directly). Argument: a CountedList of ListingDropRequest records; from the
// last, each file system is locked, drops the path's listing when its
// policy drops listings (DropListing), and is released with unlock; every
// record and then the list are freed.
void DropListingsTask(void* requests);

// A record of the background job's deferred-release queue: a ring linked
// through next and previous (the queue's head is a record of its own; a
// record outside the ring points to itself). The record holds one reference
// of the file system, given back by ReleaseDeferred.
struct DeferredReleaseRecord {
    DeferredReleaseRecord* next;
    DeferredReleaseRecord* previous;
    FileSystem* fileSystem;
    uint32_t dueTime;  // coarse ticks
};
// Task body for one queue record (made with new DeferredReleaseRecord):
// unlinks the record (harmless when it points to itself), calls ReleaseDeferred of
// its file system with the due time, and frees the record.
void ReleaseDeferredTask(void* record);

// Services of the program's windows that the listing maintenance calls:
// replaceable entries whose defaults suit a program without windows; the
// window code installs its own at start.
struct ListingHooks {
    // Asks whoever keeps the containers named by the paths (new RcString
    // path elements, owned by the list) to let them go, waits, and frees the
    // list. Default: ReleasePathsForOperation.
    void (*releasePaths)(SortedVector* paths);
    // Screen order of two windows by serial id: negative when a lies above
    // b. Default: by serial id, the newer (larger) above.
    int (*compareWindowsByZOrder)(int32_t serialA, int32_t serialB);
    // Locks the window of the serial id, saves its state under the
    // configuration key, sends it the close request and unlocks it.
    // Returns -1 when no such window exists, 1 when it saved something,
    // else 0. Default: -1.
    int (*saveAndCloseWindow)(int32_t serial, const RcString& key);
    // Rebases every registered SUBST file system whose target lies at or
    // below oldPath (full composite paths) after a rename inside the file
    // system of that root. Default: nothing.
    void (*rebaseSubstAfterRename)(const RcString& root, const RcString& oldPath,
                                   const RcString& newPath);
};
extern ListingHooks g_ListingHooks;
void ResetListingHooks();

// For a drive "X:": waits until it answers, asking the retry question;
// 0 when the user cancelled. Any other path: 1 with the task error cleared.
int CheckDriveReady(const RcString& path);

// The registered list, sorted by root path (compared without case).
void RegisterFileSystem(FileSystem* fileSystem);
// The registered file system with this root path, or null; adds no reference.
FileSystem* FindFileSystemByRoot(const RcString& rootPath);
int32_t RegisteredFileSystemCount();
// The registered file system at index (root order), or null; adds no
// reference. Read inside a no-switch region while walking the list.
FileSystem* RegisteredFileSystemAt(int32_t index);

// The drive list: takes over one reference of the caller.
void AddDriveFileSystem(FileSystem* fileSystem);
// Removes it and gives the list's reference back.
void RemoveDriveFileSystem(FileSystem* fileSystem);
// The listed file system of root "X:", or null; adds no reference.
FileSystem* FindDriveFileSystem(char letter);
int32_t DriveFileSystemCount();

int32_t LiveFileSystemCount();
uint32_t VolumeGeneration();
void RaiseVolumeGeneration();
// References given back through ReleaseWhenIdle that still wait.
int32_t PendingDeferredReleases();
