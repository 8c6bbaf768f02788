#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/dates/date_time.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/file_system.h"
// A FileSystem held in memory for the tests of the file-system layer:
// directories and files with bytes, three times and attributes, a settable
// case mode, failures injected per primitive operation, and counters of the
// calls. Primitives never show messages: a failure sets the operation's own
// task error code and returns the neutral result (0, -1, null).
//
// Paths are below the root and begin with '\' (the root is ""), as in every
// FileSystem. Set-up helpers take plain C strings; they change the storage
// behind the listings' backs, like another program would.

// The primitive operations that can be counted and made to fail.
enum class MemOp : int {
    CreateDirectory,
    RemoveDirectory,
    RenameEntry,
    ReadDirectory,
    OpenFile,
    CloseFile,
    ReadFile,
    WriteFile,
    GetFileSize,
    GetFilePosition,
    SetFilePosition,
    SetEndOfFile,
    GetFileTimes,
    SetFileTimes,
    ReopenFile,
    GetAttributes,
    SetAttributes,
    DeleteFile,
    RenameFile,
    MoveEntry,
    GetSpace,
    GetEntry,
    HasSubdirsUncached,
    InvalidateVolumeInfo,
    SetVolumeLabel,
    GetVolumeLabel,
    Count
};

class MemoryFileSystem : public FileSystem {
public:
    // root: "X:" for a drive, "C:\\A.ZIP:" for a container. caseMode 0, 1 or 2.
    explicit MemoryFileSystem(const char* root, int32_t caseMode = 1);
    ~MemoryFileSystem() override;

    // Creates a new one with one reference (the caller's) and registers it
    // in the registered list when asked.
    static MemoryFileSystem* Create(const char* root, int32_t caseMode = 1, bool registerIt = false);

    // Set-up and looking inside (no task errors, no counters)
    // Creates the directory and every missing level above it; true when it
    // exists afterwards as a directory.
    bool AddDirectory(const char* path, uint32_t attributes = 0x10);
    // Creates or replaces a file (missing levels are created) with the bytes.
    bool AddFile(const char* path, const std::string& bytes = std::string(), uint32_t attributes = 0x20);
    // Removes a file or a whole directory tree; false when absent.
    bool Remove(const char* path);
    bool Exists(const char* path) const;
    bool IsDirectory(const char* path) const;
    // The bytes of a file (empty when absent or a directory).
    std::string FileBytes(const char* path) const;
    // The stored spelling of the last component (after case folding), or "".
    std::string StoredName(const char* path) const;
    // Names in the directory, sorted as the file system compares them.
    std::vector<std::string> Names(const char* path) const;
    // Sets the three times of an entry (an unset DateTime leaves that one).
    bool SetTimes(const char* path, const DateTime& creation, const DateTime& lastWrite,
                  const DateTime& lastAccess);
    // Size reported for a file without that many bytes stored (large files).
    bool SetReportedSize(const char* path, uint64_t size);
    uint32_t StoredAttributes(const char* path) const;

    // Behaviour
    void SetCaseModeForTest(int32_t mode) { caseMode_ = mode; }
    void SetShortNamesOnlyForTest(int32_t value) { shortNamesOnly_ = value; }
    void SetKindForTest(int32_t kind) { kind_ = kind; }
    void SetCompressionKindForTest(int32_t value) { compressionKind_ = value; }
    // The container's parent file system (no reference taken) and path.
    void SetParentForTest(FileSystem* parent, const char* containerPath);
    void SetWantsSubdirState(int value) { wantsSubdirState_ = value; }
    void SetSpace(uint64_t freeBytes, uint64_t totalBytes) {
        freeSpace_ = freeBytes;
        totalSpace_ = totalBytes;
    }

    // The next `times` calls of op fail with the task error (-1: every call
    // from now on). The operation's own code when error is 0.
    void FailNext(MemOp op, int times = 1, int32_t error = 0);
    void ClearFailures();
    int CallCount(MemOp op) const { return calls_[static_cast<int>(op)]; }
    void ResetCounters();
    // The task error each operation leaves on failure.
    static int32_t OwnError(MemOp op);
    // Number of handles open now.
    int OpenHandleCount() const;

    // Primitive operations
    int CreateDirectory(const FileNameString& path) override;
    int RemoveDirectory(const FileNameString& path) override;
    int RenameEntry(const FileNameString& directory, const FileNameString& oldName,
                    const FileNameString& newName) override;
    SortedVector* ReadDirectory(const FileNameString& path) override;
    void InvalidateVolumeInfo() override;
    RcString GetDisplayName() override;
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
    int DeleteFile(const FileNameString& path, int recycle) override;
    int RenameFile(const FileNameString& directory, const FileNameString& oldName,
                   const FileNameString& newName) override;
    int MoveEntry(const FileNameString& oldPath, const FileNameString& newPath) override;
    uint64_t GetSpace(int which) override;
    DirEntry* GetEntry(const FileNameString& path) override;
    int HasSubdirsUncached(const FileNameString& path) override;
    int WantsSubdirState() override { return wantsSubdirState_; }
    RcString GetDescription() override;
    int SetVolumeLabel(const RcString& label) override;
    RcString GetVolumeLabel() override;

    struct Node;

private:
    struct OpenHandle;
    struct RootText;

    // Counts the call; true (with the task error set) when it is to fail.
    bool Fails(MemOp op);
    // RenameEntry and RenameFile: renames within one directory (a case-only rename too).
    int RenameIn(const FileNameString& directory, const FileNameString& oldName,
                 const FileNameString& newName);
    Node* Find(const std::string& path) const;
    Node* FindParent(const std::string& path, std::string* name) const;
    Node* Child(const Node* directory, const std::string& name) const;
    std::string Fold(const std::string& name) const;
    DirEntry* MakeEntry(const Node& node) const;
    OpenHandle* Handle(FileHandle handle);

    std::unique_ptr<Node> root_;
    std::map<FileHandle, std::unique_ptr<OpenHandle>> handles_;
    FileHandle nextHandle_ = 1;
    int calls_[static_cast<int>(MemOp::Count)] = {};
    int failTimes_[static_cast<int>(MemOp::Count)] = {};
    int32_t failError_[static_cast<int>(MemOp::Count)] = {};
    int wantsSubdirState_ = 1;
    uint64_t freeSpace_ = uint64_t{1} << 32;
    uint64_t totalSpace_ = uint64_t{1} << 34;
    std::string label_;
};

// A file-system path from a plain text, with the file system's case mode.
FileNameString MemPath(const FileSystem* fileSystem, const char* path);
// GetListing / GetListingOrPlaceholder / ReleaseListing under the file
// system's lock, as every caller must run them.
DirListingCache* GetListingLocked(FileSystem* fileSystem, const char* path, int refresh = 0);
DirListingCache* GetPlaceholderLocked(FileSystem* fileSystem, const char* path);
void ReleaseListingLocked(FileSystem* fileSystem, DirListingCache* listing);

// A window on a listing for tests: records every event it hears with the
// names of its entries, answers the release request (event 11) with its
// serial id and refuses no update. onEvent, when set, runs after each
// event is recorded (a window that reacts, for example by closing others).
struct ListingWatcher {
    ListingListener listener;
    int32_t serial = 0;
    DirListingCache* on = nullptr;
    std::vector<int> codes;
    std::vector<std::string> oldNames;
    std::vector<std::string> newNames;
    std::function<void(ListingEvent*)> onEvent;

    explicit ListingWatcher(int32_t serialId = 0);
    void Watch(DirListingCache* listing);
    // Stops listening (nothing when it listens to nothing).
    void Leave();
    int Count(int code) const;
    // The names the first event of a code carried ("" when none came).
    std::string OldNameOf(int code) const;
    std::string NewNameOf(int code) const;
    // The events other than the update frame (4, 5) and the question 6.
    std::vector<int> Changes() const;

    static int Callback(uintptr_t context, ListingEvent* event);
};
