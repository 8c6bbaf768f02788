/*
 * Keeps one FAT of an image in memory and works on its directories through the stream. Load comes
 * first, since the other operations need the stream, geometry and FAT it sets up. FAT changes stay
 * in memory and raise a dirty flag until WriteFat, whereas directory entries and zeroed clusters
 * go to the stream at once. To add a name, MakeUniqueShortName yields the fit, FindFreeEntries the
 * position, and WriteNamedEntry uses both. Directories are loaded whole, and WriteEntry keeps
 * buffer and image in step.
 */
#include "fs/image/disk_image_volume.h"

#include <cstring>

#include "foundation/tasks/task_error.h"
#include "fs/entry_name_check.h"
#include "fs/native/file_stream.h"

DiskImageDirectory::DiskImageDirectory()
    : firstCluster(0), clusters(nullptr), clusterCount(0), bytes(nullptr), entryCount(0) {}

DiskImageDirectory::~DiskImageDirectory() { Clear(); }

// Leaves the object as newly constructed, so LoadDirectory can reuse it and the destructor can run
// after an explicit Clear.
void DiskImageDirectory::Clear() {
    delete[] clusters;
    delete[] bytes;
    clusters = nullptr;
    bytes = nullptr;
    clusterCount = 0;
    entryCount = 0;
    firstCluster = 0;
}

// The name starts as a valid empty string because NextItem releases the old name before storing a
// new one.
DiskImageItem::DiskImageItem() : firstIndex(-1), shortIndex(-1) { name.InitCStr(""); }

DiskImageItem::~DiskImageItem() { name.Release(); }

DiskImageVolume::DiskImageVolume() : stream_(nullptr), geometry_(), fat_(nullptr), fatDirty_(0), error_(0) {}

// Frees only the FAT; the stream belongs to the caller, and unsaved FAT changes are not written
// here.
DiskImageVolume::~DiskImageVolume() { delete[] fat_; }

int DiskImageVolume::ReadAt(int64_t offset, void* buffer, int32_t count) {
    // Resets the task error before the transfer, so an earlier one is not mistaken for a result of
    // this call. A short read counts as a failure, just like a failed seek.
    SetTaskError(kErrNone);
    if (stream_->Seek(offset, FileStream::kSeekFromStart) != offset || stream_->Read(buffer, count) != count) {
        error_ = kFileErrReadFault;
        return 0;
    }
    return 1;
}

int DiskImageVolume::WriteAt(int64_t offset, const void* buffer, int32_t count) {
    SetTaskError(kErrNone);
    if (stream_->Seek(offset, FileStream::kSeekFromStart) != offset || stream_->Write(buffer, count) != count) {
        error_ = kFileErrWriteFault;
        return 0;
    }
    return 1;
}

// Goes out in pieces of at most one sector: two and a half sectors take three writes. A failure
// leaves the earlier pieces zeroed; a count of 0 succeeds without writing.
int DiskImageVolume::ZeroAt(int64_t offset, int64_t count) {
    static const uint8_t kZeros[kImageSectorBytes] = {};
    while (count > 0) {
        const int32_t piece = count > kImageSectorBytes ? kImageSectorBytes : static_cast<int32_t>(count);
        if (!WriteAt(offset, kZeros, piece)) return 0;
        offset += piece;
        count -= piece;
    }
    return 1;
}

int DiskImageVolume::Load(FileStream* stream) {
    // Set before anything else because ReadAt works through stream_.
    stream_ = stream;
    uint8_t boot[kImageSectorBytes];
    SetTaskError(kErrNone);
    const int64_t fileBytes = stream->GetSize();
    if (fileBytes < kImageSectorBytes || !ReadAt(0, boot, kImageSectorBytes)) return 0;
    if (!ParseDiskImageBootSector(boot, fileBytes, &geometry_)) return 0;
    // Three spare bytes: the last twelve-bit entry may reach past a FAT
    // that ends exactly on a sector.
    fat_ = new uint8_t[geometry_.fatBytes + 3]();
    if (!ReadAt(geometry_.fatOffset, fat_, static_cast<int32_t>(geometry_.fatBytes))) return 0;
    uint8_t sector[kImageSectorBytes];
    // WriteFat later puts the one FAT in memory over every copy, so an image whose copies differ
    // is refused here instead of losing one of them.
    for (uint32_t copy = 1; copy < geometry_.fatCount; ++copy) {
        for (uint32_t at = 0; at < geometry_.fatBytes; at += kImageSectorBytes) {
            if (!ReadAt(geometry_.fatOffset + static_cast<int64_t>(copy) * geometry_.fatBytes + at, sector,
                        kImageSectorBytes) ||
                memcmp(sector, fat_ + at, kImageSectorBytes) != 0) {
                return 0;
            }
        }
    }
    return 1;
}

// Changes go through here so that the dirty flag follows them; the image itself is untouched until
// WriteFat.
void DiskImageVolume::SetFatEntry(uint32_t cluster, uint32_t value) {
    SetFat12Entry(fat_, cluster, value);
    fatDirty_ = 1;
}

int DiskImageVolume::Successor(uint32_t cluster, uint32_t* next) {
    if (Fat12Successor(geometry_, fat_, cluster, next)) return 1;
    error_ = kFileErrImageDamaged;
    return 0;
}

int DiskImageVolume::ReadChain(uint32_t first, uint16_t** clusters, int32_t* count) {
    if (ReadFat12Chain(geometry_, fat_, first, clusters, count)) return 1;
    error_ = kFileErrImageDamaged;
    // Unlike Successor, a failed chain read also sets the task error.
    SetTaskError(kErrWrongFormat);
    return 0;
}

// Tries each cluster once, beginning at start. With 5 clusters (numbers 2 to 6) and start 5 the
// order is 5, 6, 2, 3, 4. A start outside the range, 0 included, means 2.
uint32_t DiskImageVolume::FindFreeCluster(uint32_t start) {
    const uint32_t last = geometry_.clusterCount + 1;
    if (start < 2 || start > last) start = 2;
    uint32_t cluster = start;
    do {
        if (FatEntry(cluster) == kFatFree) return cluster;
        cluster = cluster == last ? 2 : cluster + 1;
    } while (cluster != start);
    return 0;
}

uint32_t DiskImageVolume::CountFreeClusters() const {
    uint32_t free = 0;
    for (uint32_t cluster = 2; cluster <= geometry_.clusterCount + 1; ++cluster) {
        if (GetFat12Entry(fat_, cluster) == kFatFree) ++free;
    }
    return free;
}

// Works on the FAT in memory only; the contents of the clusters stay as they are. The step limit
// and the check for a free entry both end a walk through a damaged chain.
void DiskImageVolume::FreeChain(uint32_t first) {
    uint32_t cluster = first;
    for (uint32_t steps = 0; cluster != 0 && steps < geometry_.clusterCount; ++steps) {
        if (!geometry_.IsDataCluster(cluster)) break;
        if (FatEntry(cluster) == kFatFree) break;  // freed already: the chain looped
        uint32_t next = 0;
        // The link must be read before the entry is cleared, or the rest of the chain would be
        // lost. With a bad link this cluster is still freed, and the walk stops after it.
        const int linked = Successor(cluster, &next);
        SetFatEntry(cluster, kFatFree);
        if (!linked) break;
        cluster = next;
    }
}

uint32_t DiskImageVolume::AddCluster(uint32_t start, uint32_t previous) {
    const uint32_t cluster = FindFreeCluster(start);
    if (cluster == 0) {
        error_ = kFileErrDiskFull;
        return 0;
    }
    // Zeroed before the FAT is touched, so a failed write leaves the chain as it was and the
    // cluster free.
    if (!ZeroAt(geometry_.ClusterOffset(cluster), geometry_.clusterBytes)) return 0;
    // The new cluster gets its end mark before previous points to it. Adding cluster 9 behind 7
    // sets entry 9 to the end mark and entry 7 to 9.
    SetFatEntry(cluster, kFatEndMark);
    if (previous != 0) SetFatEntry(previous, cluster);
    return cluster;
}

int DiskImageVolume::WriteFat() {
    for (uint32_t copy = 0; copy < geometry_.fatCount; ++copy) {
        if (!WriteAt(geometry_.fatOffset + static_cast<int64_t>(copy) * geometry_.fatBytes, fat_,
                     static_cast<int32_t>(geometry_.fatBytes))) {
            return 0;
        }
    }
    SetTaskError(kErrNone);
    // The flush counts as part of the write: if it fails, the FAT stays dirty and WriteFat can be
    // called again.
    if (!stream_->FlushChecked()) {
        error_ = kFileErrWriteFault;
        return 0;
    }
    fatDirty_ = 0;
    return 1;
}

int DiskImageVolume::LoadDirectory(uint32_t firstCluster, DiskImageDirectory* directory) {
    directory->Clear();
    // Must follow Clear, which resets it. EntryOffset and FindFreeEntries tell the root from other
    // directories by this value.
    directory->firstCluster = firstCluster;
    // The root is a fixed area of the image and not a chain, so clusters stays null and the entry
    // count comes from the geometry.
    if (firstCluster == 0) {
        directory->entryCount = static_cast<int32_t>(geometry_.rootEntries);
        directory->bytes = new uint8_t[geometry_.rootEntries * kDirEntryBytes];
        return ReadAt(geometry_.rootOffset, directory->bytes,
                      static_cast<int32_t>(geometry_.rootEntries * kDirEntryBytes));
    }
    if (!ReadChain(firstCluster, &directory->clusters, &directory->clusterCount)) return 0;
    const int32_t perCluster = static_cast<int32_t>(geometry_.clusterBytes / kDirEntryBytes);
    directory->entryCount = directory->clusterCount * perCluster;
    // The clusters are laid end to end in chain order, so an entry index runs on across cluster
    // borders even where the clusters are scattered on the image.
    directory->bytes = new uint8_t[static_cast<size_t>(directory->clusterCount) * geometry_.clusterBytes];
    for (int32_t i = 0; i < directory->clusterCount; ++i) {
        if (!ReadAt(geometry_.ClusterOffset(directory->clusters[i]),
                    directory->bytes + static_cast<size_t>(i) * geometry_.clusterBytes,
                    static_cast<int32_t>(geometry_.clusterBytes))) {
            return 0;
        }
    }
    return 1;
}

// Maps an index in the buffer back to its place on the image. With 16 entries per cluster, index
// 35 is entry 3 of clusters[2]. The index must be below entryCount.
int64_t DiskImageVolume::EntryOffset(const DiskImageDirectory& directory, int32_t index) const {
    if (directory.firstCluster == 0) return geometry_.rootOffset + static_cast<int64_t>(index) * kDirEntryBytes;
    const int32_t perCluster = static_cast<int32_t>(geometry_.clusterBytes / kDirEntryBytes);
    return geometry_.ClusterOffset(directory.clusters[index / perCluster]) +
           static_cast<int64_t>(index % perCluster) * kDirEntryBytes;
}

int DiskImageVolume::WriteEntry(DiskImageDirectory* directory, int32_t index, const uint8_t* entry) {
    // The image is written first, so after a failure the buffer still holds the old entry.
    if (!WriteAt(EntryOffset(*directory, index), entry, kDirEntryBytes)) return 0;
    memcpy(directory->bytes + static_cast<int64_t>(index) * kDirEntryBytes, entry, kDirEntryBytes);
    return 1;
}

// Skips refused names and goes on to the next record, so one bad entry doesn't end the listing.
// The item can be passed in again for each call; when 0 is returned it keeps what it held before.
int DiskImageVolume::NextItem(const DiskImageDirectory& directory, int32_t* cursor, DiskImageItem* item) {
    DirectoryRecord record;
    while (NextDirectoryRecord(directory.bytes, directory.entryCount, cursor, &record)) {
        RcString name;
        if (record.hasLongName) {
            name.InitBuffer(record.longName, record.longLength);
        } else {
            const uint8_t* entry = directory.Entry(record.shortIndex);
            name = ShortNameText(entry, entry[12]);
        }
        if (CheckEntryName(&name) == kEntryNameRefused) {
            name.Release();
            continue;
        }
        item->name.Release();
        // The local name is not released on this path: the item holds it from here until the next
        // call or its destructor releases it.
        item->name = name;
        item->shortIndex = record.shortIndex;
        item->firstIndex = record.firstIndex;
        return 1;
    }
    return 0;
}

namespace {

// Builds the stored name with the case mode of the wanted one, so the caller's name decides how
// case is treated.
bool NameEquals(const RcString& stored, const FileNameString& name) {
    FileNameString found;
    found.Init(stored, name.caseMode);
    const bool equal = FileNameString::Equals(found, name);
    found.Release();
    return equal;
}

}  // namespace

// Runs two passes so that a full name wins over an alias: if one file is really named like
// another's short alias, the first pass finds the real one. The item is overwritten as the walk
// goes, so its contents mean nothing after a 0.
int DiskImageVolume::FindItem(const DiskImageDirectory& directory, const FileNameString& name,
                              DiskImageItem* item) {
    int32_t cursor = 0;
    while (NextItem(directory, &cursor, item)) {
        if (NameEquals(item->name, name)) return 1;
    }
    // Every FAT reader also opens an entry by its short alias: a name that
    // equals one names that entry and no other.
    cursor = 0;
    while (NextItem(directory, &cursor, item)) {
        // Without long-name parts the item's name came from the short entry itself and was
        // compared in the first pass.
        if (item->firstIndex == item->shortIndex) continue;
        AutoString alias(ShortNameText(directory.Entry(item->shortIndex)));
        if (NameEquals(alias, name)) return 1;
    }
    error_ = kFileErrFileNotFound;
    return 0;
}

// Compares raw bytes instead of using NextItem, so volume labels, dot entries and entries with
// refused names also count as taken. skipIndex lets an entry keep its own short name.
int DiskImageVolume::IsShortNameTaken(const DiskImageDirectory& directory, const uint8_t* shortName,
                                      int32_t skipIndex) const {
    for (int32_t index = 0; index < directory.entryCount; ++index) {
        const uint8_t* entry = directory.Entry(index);
        if (entry[0] == 0) break;
        if (index == skipIndex || IsFreeDirEntry(entry) || IsLongNamePartEntry(entry)) continue;
        if (memcmp(entry, shortName, kShortNameBytes) == 0) return 1;
    }
    return 0;
}

int32_t DiskImageVolume::MakeUniqueShortName(const DiskImageDirectory& directory, const RcString& name,
                                             uint8_t shortName[kShortNameBytes], int32_t skipIndex) {
    int32_t fit = MakeShortName(name, shortName);
    // A fit that is not lossy is returned unchanged if its short name is free. Once a tail is
    // added the fit becomes lossy, because the short entry no longer spells the name and long-name
    // parts have to carry it.
    if (fit != kShortNameLossy) {
        if (!IsShortNameTaken(directory, shortName, skipIndex)) return fit;
        // Another entry owns the plain form: a tailed one plus a long name.
        AddNumericTail(shortName);
        fit = kShortNameLossy;
    }
    // A candidate with a tail may be taken too, so the tail is bumped until one is free or none is
    // left.
    while (IsShortNameTaken(directory, shortName, skipIndex)) {
        if (!BumpNumericTail(shortName)) {
            error_ = kFileErrWriteFault;
            return -1;
        }
    }
    return fit;
}

// Looks for a gap first and grows the directory only when there is none. count must be at least 1.
// Growth changes the FAT in memory, so WriteFat has to follow for it to last.
int DiskImageVolume::FindFreeEntries(DiskImageDirectory* directory, int32_t count, int32_t* first) {
    int32_t run = 0;
    for (int32_t index = 0; index < directory->entryCount; ++index) {
        run = IsFreeDirEntry(directory->Entry(index)) ? run + 1 : 0;
        if (run == count) {
            *first = index - count + 1;
            return 1;
        }
    }
    if (directory->firstCluster == 0) {
        error_ = kFileErrRootDirectoryFull;
        return 0;
    }
    const int32_t perCluster = static_cast<int32_t>(geometry_.clusterBytes / kDirEntryBytes);
    // run now counts the free entries at the very end, which join up with the new cluster. With 32
    // entries, 2 of them free at the end, 16 per cluster and 5 wanted, one cluster makes run 18
    // and entryCount 48, so first is 30.
    while (run < count) {
        const uint32_t last = directory->clusters[directory->clusterCount - 1];
        // The last cluster serves both as the place to search from and as the one to link behind.
        const uint32_t added = AddCluster(last, last);
        if (added == 0) return 0;
        uint16_t* clusters = new uint16_t[directory->clusterCount + 1];
        memcpy(clusters, directory->clusters, sizeof(uint16_t) * directory->clusterCount);
        clusters[directory->clusterCount] = static_cast<uint16_t>(added);
        // Zero-filled to match the cluster AddCluster has just zeroed on the image, so the new
        // entries read as free without loading them again.
        uint8_t* bytes = new uint8_t[static_cast<size_t>(directory->clusterCount + 1) * geometry_.clusterBytes]();
        memcpy(bytes, directory->bytes, static_cast<size_t>(directory->clusterCount) * geometry_.clusterBytes);
        delete[] directory->clusters;
        delete[] directory->bytes;
        directory->clusters = clusters;
        directory->bytes = bytes;
        ++directory->clusterCount;
        directory->entryCount += perCluster;
        run += perCluster;
    }
    *first = directory->entryCount - run;
    return 1;
}

// The entries from first on must already be free, as many as EntriesForName gives for this fit and
// length. The short name in shortEntry must be final, because its checksum goes into each part.
int DiskImageVolume::WriteNamedEntry(DiskImageDirectory* directory, int32_t first, const RcString& name,
                                     int32_t fit, const uint8_t* shortEntry, int32_t* shortIndex) {
    const int32_t count = EntriesForName(fit, name.GetLength());
    const uint8_t checksum = ShortNameChecksum(shortEntry);
    uint8_t part[kDirEntryBytes];
    for (int32_t i = 0; i < count - 1; ++i) {
        // Parts go out in descending order, the end of the name first, as NextDirectoryRecord
        // expects them. With count 4 the sequences are 3, 2, 1, and the short entry lands at first
        // + 3.
        const int32_t sequence = count - 1 - i;
        FillLongNamePart(part, name.CStr(), name.GetLength(), sequence, i == 0, checksum);
        if (!WriteEntry(directory, first + i, part)) return 0;
    }
    *shortIndex = first + count - 1;
    return WriteEntry(directory, *shortIndex, shortEntry);
}

// Changes only the first byte of each entry and leaves the FAT alone, so the item's clusters need
// FreeChain separately. The item must come from this directory, with its indexes filled in.
int DiskImageVolume::MarkDeleted(DiskImageDirectory* directory, const DiskImageItem& item) {
    for (int32_t index = item.firstIndex; index <= item.shortIndex; ++index) {
        uint8_t entry[kDirEntryBytes];
        // Works on a copy so that the buffer changes only after WriteEntry has reached the image.
        memcpy(entry, directory->Entry(index), kDirEntryBytes);
        entry[0] = kDirEntryDeleted;
        if (!WriteEntry(directory, index, entry)) return 0;
    }
    return 1;
}

// An image without a label is a success with an empty string; 0 is returned only when the root
// can't be read. Offset 0 can stand for none because the boot sector lies there.
int DiskImageVolume::FindLabel(RcString* label, int64_t* offset) {
    DiskImageDirectory root;
    *offset = 0;
    label->InitCStr("");
    if (!LoadDirectory(0, &root)) return 0;
    for (int32_t index = 0; index < root.entryCount; ++index) {
        const uint8_t* entry = root.Entry(index);
        if (entry[0] == 0) break;
        // Long-name parts must be skipped before the label test, since their attribute value
        // includes the label bit.
        if (IsFreeDirEntry(entry) || IsLongNamePartEntry(entry) || !IsShortDirEntry(entry)) continue;
        if ((entry[kDirOffAttributes] & kDirAttrLabel) == 0 || entry[0] == '.') continue;
        char text[kShortNameBytes];
        memcpy(text, entry, kShortNameBytes);
        // A first character 0xE5 would look like a deleted entry, so it is stored as this marker
        // and turned back here.
        if (static_cast<uint8_t>(text[0]) == kDirEntryKanjiE5) text[0] = static_cast<char>(0xE5);
        // The field is padded with spaces to 11 bytes: BACKUP and five spaces give length 6.
        int32_t length = kShortNameBytes;
        while (length > 0 && text[length - 1] == ' ') --length;
        for (int32_t i = 0; i < length; ++i) {
            if (static_cast<uint8_t>(text[i]) < 32) text[i] = '_';
        }
        // Drops the empty string set at the start before the label takes its place.
        label->Release();
        label->InitBuffer(text, length);
        *offset = EntryOffset(root, index);
        return 1;
    }
    return 1;
}
