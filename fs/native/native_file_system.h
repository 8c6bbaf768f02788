#pragma once
#include <windows.h>

#include <cstdint>

#include "fs/drives/drive_table.h"
#include "fs/file_system.h"
// The file system of one drive letter, reached through the Win32 file
// functions. Its root path is "X:"; paths below it ("\dir\name") are
// appended to the root. Every failing system call goes through the retry
// question and ends in the layer's task error codes. Large reads and every
// close run on a worker thread while the calling task yields; new names are
// protected against hitting other entries through their 8.3 alias
// (fs/native/short_name_guard.h); a rename or move that changes only the letter
// case goes through a free temporary name in the same directory, since Wine
// reports a direct one as done and keeps the old spelling. The volume label
// and free space are cached for the drive's display name. The file I/O
// members are defined in fs/native/native_file_io.cpp.

// Bits of the numeric settings read here (word 0 and word 8).
constexpr int32_t kSettingDropListingsOther = 0x10;     // word 0
constexpr int32_t kSettingDropListingsNetwork = 0x40;   // word 0
constexpr int32_t kSettingNoPackedSizes = 1 << 2;       // word 8
constexpr int32_t kSettingNoSubdirsWatched = 1 << 12;   // word 8
constexpr int32_t kSettingSubdirsOther = 1 << 13;       // word 8
constexpr int32_t kSettingNoSubdirsNetwork = 1 << 14;   // word 8

// Reads of this many bytes or more go to a worker thread.
constexpr int32_t kWorkerReadThreshold = 4096;

// The Win32 calls that tests replace to simulate full disks, media that
// refuse writing, empty drive roots and refused renames. Defaults:
// CreateFileA, WriteFile, FindFirstFileA (the directory reading's), MoveFileA
// (renames and moves).
struct NativeFileCalls {
    HANDLE(WINAPI* createFile)(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                               DWORD disposition, DWORD flags, HANDLE templateFile);
    BOOL(WINAPI* writeFile)(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written,
                            LPOVERLAPPED overlapped);
    HANDLE(WINAPI* findFirstFile)(LPCSTR pattern, LPWIN32_FIND_DATAA found);
    BOOL(WINAPI* moveFile)(LPCSTR from, LPCSTR to);
};
extern NativeFileCalls g_NativeFileCalls;
void ResetNativeFileCalls();

// A label with a '.' at index 8 or before, as shown: the part before the
// '.' padded with blanks to 8 characters, then the part after it. Other
// labels unchanged.
RcString FormatVolumeLabelText(const char* label);

class NativeFileSystem : public FileSystem {
public:
    // Builds the file system of the drive root "X:" and puts it into the
    // drive list (which keeps a reference of its own). Null with task error
    // 11002 when the drive cannot be reached or is reserved by a disk
    // operation (its message shown). The result holds the caller's reference.
    static NativeFileSystem* Create(const RcString& rootPath);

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
    DirEntry* GetEntryOfCreatedFile(const FileNameString& path) override;
    int HasSubdirsUncached(const FileNameString& path) override;
    int WantsSubdirState() override;
    RcString GetDescription() override;
    int SetVolumeLabel(const RcString& label) override;
    RcString GetVolumeLabel() override;

    // 1 for A: to 26 for Z:.
    int32_t GetDriveNumber() const { return driveNumber_; }
    // The drive-table kind code of this drive (0 when the table has none).
    int32_t GetDriveKindCode() const;

protected:
    explicit NativeFileSystem(const RcString& rootPath);
    ~NativeFileSystem() override;

private:
    // Attributes as SetFileAttributesA takes them: masked with 0x27; an
    // empty set is passed as "normal", since 0 would mean "no change".
    static DWORD AttributesForSystem(DWORD attributes);
    // GetFileAttributesA of a Win32 path; *absent is set when nothing
    // answers to it, neither by its long name nor by an 8.3 alias (the name
    // or a directory on its way does not exist). That attribute query is
    // several times cheaper than a directory search for the same name.
    static DWORD QueryAttributes(const char* full, bool* absent);
    // "X:" + path as a Win32 path.
    FileNameString FullPath(const FileNameString& path) const;
    // The drive as the retry question names it.
    RcString DrivePath() const;
    // OpenFile's kFileOpenCreateNew on the Win32 path full: the handle with
    // *ok set, or *ok clear (11018 when the name is taken).
    HANDLE CreateNewFile(const FileNameString& full, const RcString& drive, bool* ok);
    // OpenFile's kFileOpenCreate on a name nothing answers to yet: the file
    // is created at once, without looking for the name first. The handle,
    // or INVALID_HANDLE_VALUE when the name is taken or the creation failed
    // for any other cause (the full open then runs and reports it).
    static HANDLE CreateIfAbsent(const FileNameString& full);
    // A file was created under path: a container file makes its directory
    // one with subdirectories.
    void NoteCreatedFile(const FileNameString& path);
    // A new entry from a search result in the directory (full path).
    DirEntry* NewEntryFromFind(const WIN32_FIND_DATAA& found, const FileNameString& directory,
                               int32_t subdirState);
    // Fetches label and free space into the cache while that is allowed.
    void FetchVolumeInfo();
    void DropVolumeInfo();
    // Shows the busy text of a reserved drive; 1 when there was one.
    int ShowBusyText();
    int MoveProtected(const FileNameString& oldPath, const FileNameString& newPath, int operation,
                      int protect);
    // SetFilePointerEx in the retry loop: the new position or -1 (11007).
    int64_t MovePointer(FileHandle handle, int64_t distance, DWORD method);

    // Whether the drive keeps a cleared archive bit: -1 not known yet, 0 it
    // reports the bit whatever was set (Wine on a Unix file system), 1 yes.
    int32_t archiveBitKept_;
    int32_t volumeInfoAllowed_;
    RcString* cachedLabel_;
    int64_t cachedFreeSpace_;
    int32_t driveNumber_;
};

// The same as NativeFileSystem::Create, for the factory: the new object with
// the caller's reference (the drive list holds its own), or null with the
// task error (11002).
FileSystem* NewNativeFileSystem(const RcString& rootPath);
