#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/text/rc_string.h"
#include "fs/image/disk_image_volume.h"
#include "fs/file_system.h"
// A FAT12 floppy image file opened as a file system of its own (kind 4):
// lists, reads and writes files and directories inside the image with VFAT
// long names, through one FileStream it owns. The FAT stays in memory and
// is written back a little after the last change (deferred release), or
// when the file system goes.

class FileStream;

// Coarse ticks between the last change and the write-back of the image.
constexpr uint32_t kImageWriteBackDelayTicks = 36;

// Registers the image class in the container registry of the factory.
void RegisterDiskImageClass();
// The container constructor: the image file system of the stream (owned
// from then on), or null with 5001 and the stream left to the caller.
FileSystem* OpenDiskImageFileSystem(const RcString& rootPath, FileStream* stream);

// Calls into the program's windows: replaceable entries, defaults in
// brackets.
struct DiskImageHooks {
    // Shows a finished message about the image (g_ShowFsErrorText with OK).
    void (*showMessage)(const RcString& text);
};
extern DiskImageHooks g_DiskImageHooks;
void ResetDiskImageHooks();

// Shared by the units of the image file system: a fresh short entry (blank
// name, the times now, the first cluster), and a path's directory part and
// last name ("\a\b" gives "\a" and "b").
void NewImageShortEntry(uint8_t* entry, uint8_t attributes, uint32_t cluster);
void SplitImagePath(const FileNameString& path, FileNameString* parent, FileNameString* leaf);

class DiskImageFileSystem : public FileSystem {
public:
    int CreateDirectory(const FileNameString& path) override;
    int RemoveDirectory(const FileNameString& path) override;
    int RenameEntry(const FileNameString& directory, const FileNameString& oldName,
                    const FileNameString& newName) override;
    SortedVector* ReadDirectory(const FileNameString& path) override;
    int CopyEntryTo(const FileNameString& path, FileSystem* target, const FileNameString& targetPath) override;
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
    int GetFileTimes(FileHandle handle, DateTime* creation, DateTime* lastWrite, DateTime* lastAccess) override;
    int SetFileTimes(FileHandle handle, const DateTime* creation, const DateTime* lastWrite,
                     const DateTime* lastAccess) override;
    FileHandle ReopenFile(FileHandle handle, const FileNameString& path, int mode, int32_t attributes) override;
    int32_t GetAttributes(const FileNameString& path) override;
    int32_t SetAttributes(const FileNameString& path, int32_t attributes, int hint) override;
    int DeleteFile(const FileNameString& path, int recycle) override;
    int RenameFile(const FileNameString& directory, const FileNameString& oldName,
                   const FileNameString& newName) override;
    int MoveEntry(const FileNameString& oldPath, const FileNameString& newPath) override;
    uint64_t GetSpace(int which) override;
    DirEntry* GetEntry(const FileNameString& path) override;
    int HasSubdirsUncached(const FileNameString& path) override;
    int WantsSubdirState() override;
    RcString GetDescription() override;
    int SetVolumeLabel(const RcString& label) override;
    RcString GetVolumeLabel() override;
    void ReleaseDeferred(int dueTime) override;
    ~DiskImageFileSystem() override;

    // Write states.
    static constexpr int32_t kWriteRefused = -1;
    static constexpr int32_t kWriteReadOnly = 0;
    static constexpr int32_t kWriteOpen = 2;
    int32_t GetWriteState() const { return writeState_; }
    int IsFatDirty() const { return volume_.IsFatDirty(); }
    uint32_t GetWriteBackDue() const { return writeBackDue_; }
    // Writes a dirty FAT and commits the image now, as the write-back does
    // when due (tests and shutdown). 1 when nothing stays dirty.
    int FlushImage();

private:
    // One open file; its index in the table is the FileHandle.
    struct OpenImageFile {
        int32_t mode;
        int64_t entryOffset;  // the short entry on the image
        int64_t position;
        uint32_t firstCluster;
        int64_t size;
        uint32_t currentCluster;  // 0: not walked yet
        int64_t currentIndex;     // its index in the chain
        uint8_t createHundredths;
        uint16_t createTime;
        uint16_t createDate;
        uint16_t writeTime;
        uint16_t writeDate;
        uint16_t accessDate;
    };
    friend FileSystem* OpenDiskImageFileSystem(const RcString& rootPath, FileStream* stream);

    explicit DiskImageFileSystem(const RcString& rootPath);
    int Load(FileStream* stream);
    // Tells the user that the FAT could not be written back to the image.
    void ShowFatWriteFailure();
    int Fail(int operation, int fileError, int32_t taskError);
    int EnsureWritable();
    void ScheduleWriteBack();
    int HasWritingFiles() const;
    void BuildDisplayName();
    // Path helpers: 1 or 0 with the volume's error set.
    int LocateDirectory(const FileNameString& path, DiskImageDirectory* directory);
    int LocateEntry(const FileNameString& path, DiskImageDirectory* directory, DiskImageItem* item,
                    FileNameString* leaf);
    // Writes a new named entry (short name made unique) with the fields of
    // shortEntry (its name bytes are replaced). *shortIndex the short entry.
    // reuseIndex: the entry being renamed, whose own short name does not
    // count as taken, or -1.
    int AddNamedEntry(DiskImageDirectory* directory, const RcString& name, uint8_t* shortEntry,
                      int32_t* shortIndex, int32_t reuseIndex);
    // Marks the item's entries deleted, then frees its chain.
    int RemoveItem(DiskImageDirectory* directory, const DiskImageItem& item, uint32_t cluster, int operation,
                   int32_t taskError);
    DirEntry* MakeDirEntry(const DiskImageItem& item, const uint8_t* entry);
    OpenImageFile* RecordOf(FileHandle handle) const;
    int ClusterAt(OpenImageFile* file, int64_t clusterIndex, int grow, uint32_t* cluster);
    // The image offset of the file's position and the bytes of left that
    // fit in its cluster; grow adds clusters at the end of the chain.
    int LocatePiece(OpenImageFile* file, int grow, int32_t left, int64_t* offset, int32_t* piece);
    int StoreClusterAndSize(OpenImageFile* file);
    int ResizeFile(OpenImageFile* file, int64_t size);
    int ReadEntryAt(int64_t offset, uint8_t* entry);
    int IsAtOrBelow(uint32_t directoryCluster, uint32_t ancestorCluster);

    DiskImageVolume volume_;
    FileStream* stream_;
    RcString label_;
    int64_t labelOffset_;
    int32_t writeState_;
    RcString displayName_;
    OpenImageFile** files_;
    int32_t fileCapacity_;
    uint32_t writeBackDue_;
};
