#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/text/file_name_string.h"
#include "foundation/text/rc_string.h"
#include "fs/file_system.h"
// A drive letter that the system maps onto a directory (a SUBST drive), and
// a container file reached through such a letter. The object holds the file
// system of the target (a drive, or the container opened through its real
// path) and the target directory's path inside it, and hands every
// operation to the target with that prefix put in front of the path. So
// listings, locks, open files and running operations are the target's: a
// directory seen through the letter and through its real path is one
// listing. While a task holds the lock, its path alias makes error messages
// name the SUBST letter instead of the target's path.

class SubstFileSystem : public FileSystem {
public:
    // rootPath: "Y:", or a container root on drive Y: ("Y:\A.ZIP:");
    // target: the composite path drive Y: stands for ("C:\DIR"). Null with
    // the task error of the failed open when the target cannot be opened;
    // otherwise the new object with one reference (the caller's).
    static SubstFileSystem* Create(const RcString& rootPath, const RcString& target);

    // Keeps the target's directories: creating, removing and renaming go
    // through the compound operations, which the target performs.
    int CreateDirectory(const FileNameString& path) override;
    int RemoveDirectory(const FileNameString& path) override;
    int RenameEntry(const FileNameString& directory, const FileNameString& oldName,
                    const FileNameString& newName) override;
    // Null with 11003: listings come from the target.
    SortedVector* ReadDirectory(const FileNameString& path) override;
    int RefreshListing(DirListingCache* listing) override;
    void BeginBusy() override;
    void EndBusy() override;
    // The target's normal form of the prefixed path, without the prefix's
    // components (the target may spell the prefix in another form).
    FileNameString NormalizePath(const FileNameString& path, int allowMissing, int mapped) override;
    int IsListingCached(const FileNameString& path) override;
    OperationRegistry* GetOperationRegistry() override;
    int IsPlainArchive() override;
    RcString GetLocalCopyPath(const FileNameString& path) override;
    DirListingCache* GetListing(const FileNameString& path, int refresh) override;
    DirListingCache* GetListingOrPlaceholder(const FileNameString& path, int refresh) override;
    void ReleaseLockedListing(DirListingCache* listing) override;
    void DropListing(const FileNameString& path) override;
    void ReleaseListing(DirListingCache* listing) override;
    int CreateDirectoryAndNotify(const FileNameString& path, uint32_t attributes) override;
    int RemoveDirectoryAndNotify(const FileNameString& path, FileSet* fileSet) override;
    int RenameEntryAndNotify(const FileNameString& directory, const FileNameString& oldName,
                             const FileNameString& newName, int ignored, FileSet* fileSet) override;
    RcString* ReleaseSubtree(const FileNameString& path, SortedVector* closedWindows,
                             int floppyReservation) override;
    void InvalidateVolumeInfo() override;
    // Mark, own root, the target's free-space figure, text 772 and the
    // target path.
    RcString GetDisplayName() override;
    // The prefixed path: where the target stores the entry.
    FileNameString MapToStoragePath(const FileNameString& path) override;
    // The target's root followed by the prefix ("C:\DIR").
    RcString GetRootPath() override;
    FileSystem* GetTargetFileSystem() override;
    RcString* GetBusyText() override;
    void SetErrorReportMode(int32_t mode) override;
    int32_t GetErrorReportMode() override;
    // The target's lock; while it is held the task's path alias names this
    // drive's letter.
    void Lock() override;
    void Unlock() override;
    int IsLocked() override;
    int IsLockWaitedFor() override;
    FileHandle OpenFile(const FileNameString& path, int mode) override;
    int CloseFile(FileHandle handle, int ignored) override;
    int32_t ReadFile(FileHandle handle, void* buffer, int32_t count) override;
    int32_t WriteFile(FileHandle handle, const void* buffer, int32_t count) override;
    int64_t GetFileSize(FileHandle handle) override;
    int64_t GetFilePosition(FileHandle handle) override;
    int64_t SetFilePosition(FileHandle handle, int64_t position) override;
    int64_t SetEndOfFile(FileHandle handle, int64_t size) override;
    int GetFileTimes(FileHandle handle, DateTime* creation, DateTime* lastWrite,
                     DateTime* lastAccess) override;
    int SetFileTimes(FileHandle handle, const DateTime* creation, const DateTime* lastWrite,
                     const DateTime* lastAccess) override;
    FileHandle ReopenFile(FileHandle handle, const FileNameString& path, int mode,
                          int32_t attributes) override;
    int32_t GetAttributes(const FileNameString& path) override;
    int32_t SetAttributes(const FileNameString& path, int32_t attributes, int hint) override;
    // Deleting, renaming and moving keep the target's subdirectory states.
    int DeleteFile(const FileNameString& path, int recycle) override;
    int RenameFile(const FileNameString& directory, const FileNameString& oldName,
                   const FileNameString& newName) override;
    int MoveEntry(const FileNameString& oldPath, const FileNameString& newPath) override;
    uint64_t GetSpace(int which) override;
    DirEntry* GetEntry(const FileNameString& path) override;
    int HasSubdirsUncached(const FileNameString& path) override;
    int WantsSubdirState() override;
    int HasSubdirs(const FileNameString& path) override;
    void SetSubdirState(const FileNameString& path, int state) override;
    // Texts 831 to 833 around the two roots, then the target's description.
    RcString GetDescription() override;
    int SetVolumeLabel(const RcString& label) override;
    RcString GetVolumeLabel() override;

    // After the directory oldPath inside the file system of root was renamed
    // to newPath (full composite paths): a prefix at or below oldPath
    // follows it, in the target's case mode.
    void RebaseAfterRename(const RcString& root, const RcString& oldPath, const RcString& newPath);

    FileSystem* Target() const { return target_; }
    const FileNameString& TargetPrefix() const { return targetPrefix_; }
    const RcString& TargetContainerPart() const { return targetContainerPart_; }
    // Drive letter in the low byte, length of the target path from bit 8.
    int32_t PathAlias() const { return pathAlias_; }

protected:
    SubstFileSystem(const RcString& rootPath, const RcString& target);
    ~SubstFileSystem() override;

private:
    FileNameString Prefixed(const FileNameString& path) const;

    FileSystem* target_;
    FileNameString targetPrefix_;
    RcString targetContainerPart_;
    int32_t pathAlias_;
    // Set while this object holds the target's lock (the lock is not
    // re-entrant, so one flag tells it), so the last release can give the
    // target's lock back.
    int32_t holdsTargetLock_;
};

// Rebases every registered SUBST file system after a rename (the listing
// maintenance calls it through g_ListingHooks).
void RebaseSubstFileSystemsAfterRename(const RcString& root, const RcString& oldPath,
                                       const RcString& newPath);

// Makes the factory open SUBST drives as SubstFileSystem objects
// (g_FactoryHooks.openSubst) and renames rebase them
// (g_ListingHooks.rebaseSubstAfterRename).
void InstallSubstFileSystem();
