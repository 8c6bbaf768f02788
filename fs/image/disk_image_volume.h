#pragma once
#include <cstdint>

#include "foundation/text/file_name_string.h"
#include "foundation/text/rc_string.h"
#include "fs/image/disk_image_layout.h"
#include "fs/image/disk_image_names.h"

class FileStream;
// The storage side of a disk image: the image stream, its geometry, the
// first FAT held in memory, cluster chains, and directories read whole into
// memory with their named entries (long names joined, names checked so
// that they never leave their directory). Every walk is bounded: a chain
// longer than the image has clusters is a loop and fails as damaged.
// Failures return 0 and leave a FileError number in LastError().

// One directory held in memory: its clusters (none for the root) and the
// bytes of all its entries.
struct DiskImageDirectory {
    uint32_t firstCluster;  // 0 for the root
    uint16_t* clusters;
    int32_t clusterCount;
    uint8_t* bytes;
    int32_t entryCount;

    DiskImageDirectory();
    ~DiskImageDirectory();
    DiskImageDirectory(const DiskImageDirectory&) = delete;
    DiskImageDirectory& operator=(const DiskImageDirectory&) = delete;
    void Clear();
    const uint8_t* Entry(int32_t index) const { return bytes + static_cast<int64_t>(index) * kDirEntryBytes; }
};

// A named entry of a directory.
struct DiskImageItem {
    RcString name;         // checked; the long name when one belongs to it
    int32_t firstIndex;    // its first long-name part, or the short entry
    int32_t shortIndex;
    DiskImageItem();
    ~DiskImageItem();
    DiskImageItem(const DiskImageItem&) = delete;
    DiskImageItem& operator=(const DiskImageItem&) = delete;
};

class DiskImageVolume {
public:
    DiskImageVolume();
    ~DiskImageVolume();
    DiskImageVolume(const DiskImageVolume&) = delete;
    DiskImageVolume& operator=(const DiskImageVolume&) = delete;

    // Reads and checks the boot sector and the FATs (every copy equal to
    // the first) of the image in stream (not owned). 1 or 0.
    int Load(FileStream* stream);
    const DiskImageGeometry& Geometry() const { return geometry_; }
    int LastError() const { return error_; }
    void SetError(int fileError) { error_ = fileError; }
    FileStream* Stream() const { return stream_; }

    int ReadAt(int64_t offset, void* buffer, int32_t count);
    int WriteAt(int64_t offset, const void* buffer, int32_t count);
    // Writes zeros over count bytes.
    int ZeroAt(int64_t offset, int64_t count);

    // The FAT.
    uint32_t FatEntry(uint32_t cluster) const { return GetFat12Entry(fat_, cluster); }
    void SetFatEntry(uint32_t cluster, uint32_t value);
    int IsFatDirty() const { return fatDirty_; }
    // The cluster after cluster in its chain: 1 with *next (0 at the end of
    // the chain); 0 with error 110 for a value that is no cluster.
    int Successor(uint32_t cluster, uint32_t* next);
    // The clusters of a chain in order into a new array (delete[]) of
    // *count; 0 with error 110 for a damaged chain or a loop.
    int ReadChain(uint32_t first, uint16_t** clusters, int32_t* count);
    // A free cluster from start upwards, wrapping; 0 when none.
    uint32_t FindFreeCluster(uint32_t start);
    uint32_t CountFreeClusters() const;
    // Marks every cluster of the chain free (stops at a damaged link).
    void FreeChain(uint32_t first);
    // Takes a free cluster (searched from start), zeroes it on the image,
    // ends a chain with it and links it behind previous (0: a new chain).
    // The cluster, or 0 with error 96 (none free) or 29.
    uint32_t AddCluster(uint32_t start, uint32_t previous);
    // Writes the FAT to every copy and flushes; the dirty flag is cleared
    // only after everything was written. 1 or 0 (error 29).
    int WriteFat();

    // Directories.
    int LoadDirectory(uint32_t firstCluster, DiskImageDirectory* directory);
    int64_t EntryOffset(const DiskImageDirectory& directory, int32_t index) const;
    int WriteEntry(DiskImageDirectory* directory, int32_t index, const uint8_t* entry);
    // The next named entry from *cursor on (start with 0); volume labels
    // and dot entries are left out, names that fail the name check too.
    // 1 with the item, 0 at the end.
    int NextItem(const DiskImageDirectory& directory, int32_t* cursor, DiskImageItem* item);
    // The entry of a name under the case rule, by its long name or else by
    // its short alias; 1 or 0 (error 2).
    int FindItem(const DiskImageDirectory& directory, const FileNameString& name, DiskImageItem* item);
    // 1 when a short entry other than skipIndex has these 11 bytes.
    int IsShortNameTaken(const DiskImageDirectory& directory, const uint8_t* shortName, int32_t skipIndex) const;
    // The short name of a new name that no other entry has, with a numeric
    // tail when needed; the entry skipIndex (-1: none) does not count. The
    // fit, or -1 with error 29 when no tail is left.
    int32_t MakeUniqueShortName(const DiskImageDirectory& directory, const RcString& name,
                                uint8_t shortName[kShortNameBytes], int32_t skipIndex);
    // count consecutive free entries (the directory grows unless it is the
    // root). 1 with *first, or 0 with error 96 (97 for the root).
    int FindFreeEntries(DiskImageDirectory* directory, int32_t count, int32_t* first);
    // The long-name parts of name (unless fit is exact) and then the short
    // entry, from first on. *shortIndex receives the short entry's index.
    int WriteNamedEntry(DiskImageDirectory* directory, int32_t first, const RcString& name, int32_t fit,
                        const uint8_t* shortEntry, int32_t* shortIndex);
    // Marks every entry of the item deleted.
    int MarkDeleted(DiskImageDirectory* directory, const DiskImageItem& item);

    // The volume label (empty when none) and its entry offset (0: none).
    int FindLabel(RcString* label, int64_t* offset);

private:
    FileStream* stream_;
    DiskImageGeometry geometry_;
    uint8_t* fat_;
    int fatDirty_;
    int error_;
};
