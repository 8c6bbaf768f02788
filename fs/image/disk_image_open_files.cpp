// The open files of a disk image: opening, reading, writing, positioning,
// resizing, times, closing and copying out.
#include "fs/image/disk_image_file_system.h"

#include <cstring>

#include "foundation/dates/date_time.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "fs/listing/dir_entry.h"
#include "fs/file_errors.h"

namespace {

// Bytes CopyEntryTo moves at a time.
constexpr int32_t kCopyPieceBytes = 16384;

}  // namespace

// A handle is an index into files_. An index outside the table and a closed slot both give null,
// which callers report as an error.
DiskImageFileSystem::OpenImageFile* DiskImageFileSystem::RecordOf(FileHandle handle) const {
    if (handle < 0 || handle >= fileCapacity_) return nullptr;
    return files_[handle];
}

// Reads the stored entry, replaces its cluster and size and writes it back, so name, attributes
// and times stay as stored. OpenFile and ResizeFile use it before they free clusters the entry
// named.
int DiskImageFileSystem::StoreClusterAndSize(OpenImageFile* file) {
    uint8_t entry[kDirEntryBytes];
    if (!ReadEntryAt(file->entryOffset, entry)) return 0;
    WriteLe16(entry + kDirOffCluster, file->firstCluster);
    WriteLe32(entry + kDirOffSize, static_cast<uint32_t>(file->size));
    return volume_.WriteAt(file->entryOffset, entry, kDirEntryBytes);
}

// Finds or creates the entry, checks its cluster chain and puts a record of its fields into
// files_. A missing file is created in every mode but kFileOpenRead, and kFileOpenCreate also
// empties an existing one. From then on reads and writes go by the record, and CloseFile stores
// it.
FileHandle DiskImageFileSystem::OpenFile(const FileNameString& path, int mode) {
    const int operation = mode == kFileOpenCreate ? kFsOpCreateFile : kFsOpOpenFile;
    DiskImageDirectory directory;
    DiskImageItem item;
    FileNameString leaf;
    const int exists = LocateEntry(path, &directory, &item, &leaf);
    // Only "not found" may lead on to creating the file. After any other error it is unknown
    // whether the name exists, and a new entry could duplicate it.
    if (!exists && volume_.LastError() != kFileErrFileNotFound) {
        leaf.Release();
        Fail(operation, volume_.LastError(), kErrFileOpenFailed);
        return kInvalidFileHandle;
    }
    uint8_t entry[kDirEntryBytes];
    int32_t shortIndex = 0;
    if (exists) {
        leaf.Release();
        memcpy(entry, directory.Entry(item.shortIndex), kDirEntryBytes);
        shortIndex = item.shortIndex;
        // A directory is reported as not found, so its clusters are not read or written as file
        // contents.
        if ((entry[kDirOffAttributes] & kDirAttrDirectory) != 0) {
            Fail(operation, kFileErrFileNotFound, kErrFileOpenFailed);
            return kInvalidFileHandle;
        }
        if (mode != kFileOpenRead && !EnsureWritable()) {
            Fail(operation, volume_.LastError(), kErrFileOpenFailed);
            return kInvalidFileHandle;
        }
    } else {
        if (mode == kFileOpenRead) {
            leaf.Release();
            Fail(operation, kFileErrFileNotFound, kErrFileOpenFailed);
            return kInvalidFileHandle;
        }
        NewImageShortEntry(entry, 0, 0);
        // EnsureWritable is asked first, so no entry is added when the image cannot be written.
        const int made = EnsureWritable() && AddNamedEntry(&directory, leaf, entry, &shortIndex, -1);
        const bool container = made && IsContainerNameEntry(leaf);
        leaf.Release();
        if (!made) {
            Fail(operation, volume_.LastError(), kErrFileOpenFailed);
            return kInvalidFileHandle;
        }
        if (container) {
            FileNameString parent;
            FileNameString unused;
            SplitImagePath(path, &parent, &unused);
            SetSubdirState(parent, kSubdirsPresent);
            parent.Release();
            unused.Release();
        }
    }
    uint16_t* chain = nullptr;
    int32_t chainLength = 0;
    const uint32_t firstCluster = ReadLe16(entry + kDirOffCluster);
    // The size is rounded up to whole clusters: 1025 bytes in 512-byte clusters need 3, an empty
    // file needs 0. A chain longer than needed is accepted.
    const int64_t clusterBytes = volume_.Geometry().clusterBytes;
    // A damaged or looping chain, or one too short for the size, is refused
    // before any byte is read through it.
    if (!volume_.ReadChain(firstCluster, &chain, &chainLength) ||
        chainLength < (static_cast<int64_t>(ReadLe32(entry + kDirOffSize)) + clusterBytes - 1) / clusterBytes) {
        delete[] chain;
        Fail(operation, kFileErrImageDamaged, kErrFileOpenFailed);
        return kInvalidFileHandle;
    }
    delete[] chain;
    OpenImageFile* file = new OpenImageFile();
    file->mode = mode;
    file->entryOffset = volume_.EntryOffset(directory, shortIndex);
    file->firstCluster = ReadLe16(entry + kDirOffCluster);
    file->size = ReadLe32(entry + kDirOffSize);
    file->createHundredths = entry[kDirOffCreateHundredths];
    file->createTime = ReadLe16(entry + kDirOffCreateTime);
    file->createDate = ReadLe16(entry + kDirOffCreateDate);
    file->accessDate = ReadLe16(entry + kDirOffAccessDate);
    file->writeTime = ReadLe16(entry + kDirOffWriteTime);
    file->writeDate = ReadLe16(entry + kDirOffWriteDate);
    if (exists && mode == kFileOpenCreate) {
        // The entry drops the chain before the FAT frees it.
        const uint32_t chain = file->firstCluster;
        file->firstCluster = 0;
        file->size = 0;
        if (!StoreClusterAndSize(file)) {
            delete file;
            Fail(operation, volume_.LastError(), kErrFileOpenFailed);
            return kInvalidFileHandle;
        }
        volume_.FreeChain(chain);
    }
    // The lowest free slot is reused. A full table grows by four slots, which the trailing () sets
    // to null and so marks free. Open handles stay valid because records keep their indexes.
    int32_t slot = 0;
    while (slot < fileCapacity_ && files_[slot] != nullptr) ++slot;
    if (slot == fileCapacity_) {
        OpenImageFile** grown = new OpenImageFile*[fileCapacity_ + 4]();
        for (int32_t i = 0; i < fileCapacity_; ++i) grown[i] = files_[i];
        delete[] files_;
        files_ = grown;
        fileCapacity_ += 4;
    }
    files_[slot] = file;
    SetTaskError(kErrNone);
    return slot;
}

// Stores the FAT if it changed, then the entry, and drops the record whatever the outcome, so the
// handle is gone even after a failed store. A handle opened for reading writes nothing. Times set
// through SetFileTimes reach the entry here.
int DiskImageFileSystem::CloseFile(FileHandle handle, int) {
    OpenImageFile* file = RecordOf(handle);
    if (file == nullptr) return Fail(kFsOpCloseFile, kFileErrDriveNotReady, kErrCloseFailed);
    if (file->mode == kFileOpenRead) {
        delete file;
        files_[handle] = nullptr;
        SetTaskError(kErrNone);
        return 1;
    }
    uint8_t entry[kDirEntryBytes];
    // The FAT goes first, so the entry never names clusters the stored FAT
    // still marks free.
    int ok = EnsureWritable() && (!volume_.IsFatDirty() || volume_.WriteFat()) &&
             ReadEntryAt(file->entryOffset, entry);
    if (ok) {
        // The entry was read again just above, so a name or attributes changed since the opening
        // are kept; only the fields below are replaced.
        entry[kDirOffCreateHundredths] = file->createHundredths;
        WriteLe16(entry + kDirOffCreateTime, file->createTime);
        WriteLe16(entry + kDirOffCreateDate, file->createDate);
        WriteLe16(entry + kDirOffAccessDate, file->accessDate);
        WriteLe16(entry + kDirOffClusterHigh, 0);
        WriteLe16(entry + kDirOffWriteTime, file->writeTime);
        WriteLe16(entry + kDirOffWriteDate, file->writeDate);
        WriteLe16(entry + kDirOffCluster, file->firstCluster);
        WriteLe32(entry + kDirOffSize, static_cast<uint32_t>(file->size));
        ok = volume_.WriteAt(file->entryOffset, entry, kDirEntryBytes);
    }
    delete file;
    files_[handle] = nullptr;
    if (!ok) return Fail(kFsOpCloseFile, volume_.LastError(), kErrCloseFailed);
    ScheduleWriteBack();
    SetTaskError(kErrNone);
    return 1;
}

// Walks the chain to the cluster with the given zero-based index. FAT links lead only forward, so
// the walk starts at the remembered cluster if that is not past the target, else at the file's
// first. With grow set, missing clusters are added on the way; without it, a chain that ends early
// counts as image damage.
int DiskImageFileSystem::ClusterAt(OpenImageFile* file, int64_t clusterIndex, int grow, uint32_t* cluster) {
    const DiskImageGeometry& g = volume_.Geometry();
    if (file->firstCluster == 0) {
        if (!grow) {
            volume_.SetError(kFileErrImageDamaged);
            return 0;
        }
        const uint32_t first = volume_.AddCluster(2, 0);
        if (first == 0) return 0;
        file->firstCluster = first;
        file->currentCluster = 0;
    }
    uint32_t current = file->firstCluster;
    int64_t index = 0;
    // With index 3 remembered, a request for index 5 takes two steps, while one for index 1 starts
    // over at the first cluster.
    if (file->currentCluster != 0 && file->currentIndex <= clusterIndex) {
        current = file->currentCluster;
        index = file->currentIndex;
    }
    // No sound chain is longer than the cluster count. For a growing file the volume is then too
    // small; for any other the chain is damaged.
    if (clusterIndex - index > static_cast<int64_t>(g.clusterCount)) {
        volume_.SetError(grow ? kFileErrDiskFull : kFileErrImageDamaged);
        return 0;
    }
    // Never more steps than the image has clusters: a loop ends here.
    while (index < clusterIndex) {
        uint32_t next = 0;
        if (!volume_.Successor(current, &next)) return 0;
        if (next == 0) {
            if (!grow) {
                volume_.SetError(kFileErrImageDamaged);
                return 0;
            }
            next = volume_.AddCluster(current, current);
            if (next == 0) return 0;
        }
        current = next;
        ++index;
    }
    // Remembered only after a complete walk, so cluster and index always belong together.
    file->currentCluster = current;
    file->currentIndex = index;
    *cluster = current;
    return 1;
}

// Translates the file position into an image offset and a run that ends with the cluster, as the
// next cluster may lie elsewhere. With 512-byte clusters, position 1000 and 100 bytes left give
// cluster index 1, byte 488 and a piece of 24; the next call covers the other 76.
int DiskImageFileSystem::LocatePiece(OpenImageFile* file, int grow, int32_t left, int64_t* offset,
                                     int32_t* piece) {
    const uint32_t clusterBytes = volume_.Geometry().clusterBytes;
    uint32_t cluster = 0;
    if (!ClusterAt(file, file->position / clusterBytes, grow, &cluster)) return 0;
    const uint32_t inCluster = static_cast<uint32_t>(file->position % clusterBytes);
    *offset = volume_.Geometry().ClusterOffset(cluster) + inCluster;
    *piece = static_cast<int32_t>(clusterBytes - inCluster);
    if (*piece > left) *piece = left;
    return 1;
}

// Reads piece by piece and moves the position along. Reaching the end of the file is no failure:
// the bytes read are returned with kErrShortRead set, which CopyEntryTo relies on. If a piece
// fails, the result is 0 even when earlier pieces were read.
int32_t DiskImageFileSystem::ReadFile(FileHandle handle, void* buffer, int32_t count) {
    OpenImageFile* file = RecordOf(handle);
    if (file == nullptr || count < 0) {
        Fail(kFsOpReadFile, kFileErrDriveNotReady, kErrReadFailed);
        return 0;
    }
    int32_t wanted = count;
    // A position past the end leaves 0 bytes to read, not a negative number.
    const int64_t left = file->size > file->position ? file->size - file->position : 0;
    if (wanted > left) wanted = static_cast<int32_t>(left);
    int32_t done = 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    while (done < wanted) {
        int64_t offset = 0;
        int32_t piece = 0;
        if (!LocatePiece(file, 0, wanted - done, &offset, &piece)) {
            Fail(kFsOpReadFile, volume_.LastError() == kFileErrReadFault ? kFileErrReadFault : kFileErrImageDamaged,
                 kErrReadFailed);
            return 0;
        }
        if (!volume_.ReadAt(offset, out + done, piece)) {
            Fail(kFsOpReadFile, kFileErrReadFault, kErrReadFailed);
            return 0;
        }
        done += piece;
        file->position += piece;
    }
    SetTaskError(wanted < count ? kErrShortRead : kErrNone);
    return done;
}

// Cuts or extends the chain to fit size. Success rewinds the position to 0 and forgets the
// remembered cluster, which may have been freed. Giving up clusters stores the entry at once;
// otherwise the new size stays in the record until CloseFile.
int DiskImageFileSystem::ResizeFile(OpenImageFile* file, int64_t size) {
    const DiskImageGeometry& g = volume_.Geometry();
    const int64_t clusterBytes = g.clusterBytes;
    if (size < 0 || size > 0xFFFFFFFFll) {
        volume_.SetError(kFileErrDiskFull);
        return 0;
    }
    uint16_t* chain = nullptr;
    int32_t have = 0;
    if (!volume_.ReadChain(file->firstCluster, &chain, &have)) return 0;
    const int64_t need = (size + clusterBytes - 1) / clusterBytes;
    int ok = 1;
    // Tested before any cluster is added, so a size the volume cannot hold leaves the file
    // unchanged.
    if (need > have && need - have > static_cast<int64_t>(volume_.CountFreeClusters())) {
        volume_.SetError(kFileErrDiskFull);
        ok = 0;
    } else if (need < have) {
        // chain[need] is the first cluster given up, and the one before it becomes the end of the
        // chain. With need 0 nothing remains, and the file's start becomes 0.
        const uint32_t firstFreed = chain[need];
        if (need == 0) {
            file->firstCluster = 0;
        } else {
            volume_.SetFatEntry(chain[need - 1], kFatEndMark);
        }
        // A chain may be longer than its size needs, so clusters can go even while the size grows.
        // The smaller size is stored then, because the bytes behind the old end are zeroed only
        // further down.
        file->size = size < file->size ? size : file->size;
        // The entry stops naming the clusters before the FAT frees them.
        ok = StoreClusterAndSize(file);
        if (ok) volume_.FreeChain(firstFreed);
    }
    if (ok && size > file->size && have > 0) {
        // Stale bytes behind the old end in its last cluster become zeros.
        const int64_t stop = size < have * clusterBytes ? size : have * clusterBytes;
        // Growing from 700 to 3000 bytes with two 512-byte clusters, stop is 1024: the 324 bytes
        // from 700 on are zeroed, and the loop below adds 4 clusters to make 6.
        for (int64_t at = file->size; ok && at < stop;) {
            const int64_t index = at / clusterBytes;
            const int64_t inCluster = at % clusterBytes;
            int64_t piece = clusterBytes - inCluster;
            if (piece > stop - at) piece = stop - at;
            ok = volume_.ZeroAt(g.ClusterOffset(chain[index]) + inCluster, piece);
            at += piece;
        }
    }
    uint32_t last = have > 0 ? chain[have - 1] : 0;
    for (int64_t added = have; ok && added < need; ++added) {
        // Each new cluster follows the previous last one. An empty file has none, so its first new
        // cluster becomes the file's start.
        last = volume_.AddCluster(last != 0 ? last : 2, last);
        if (last == 0) {
            ok = 0;
        } else if (file->firstCluster == 0) {
            file->firstCluster = last;
        }
    }
    delete[] chain;
    if (!ok) return 0;
    file->size = size;
    file->position = 0;
    file->currentCluster = 0;
    file->currentIndex = 0;
    return 1;
}

// Fills a gap behind the old end first, then writes piece by piece, adding a cluster when the
// position reaches the end of the chain. If the volume fills up in the loop, the bytes written so
// far are returned; other failures return 0. Callers must therefore compare the result with count,
// as CopyEntryTo does.
int32_t DiskImageFileSystem::WriteFile(FileHandle handle, const void* buffer, int32_t count) {
    OpenImageFile* file = RecordOf(handle);
    if (file == nullptr || file->mode == kFileOpenRead || count < 0 || !EnsureWritable()) {
        Fail(kFsOpWriteFile, kFileErrDriveNotReady, kErrWriteFailed);
        return 0;
    }
    if (file->position > file->size) {
        // ResizeFile rewinds the file, so the position is saved and put back. With size 100 and
        // position 5000, the file first grows to 5000 bytes.
        const int64_t position = file->position;
        if (!ResizeFile(file, position)) {
            Fail(kFsOpWriteFile, kFileErrDiskFull, kErrDiskFull);
            return 0;
        }
        file->position = position;
    }
    if (file->position + count > 0xFFFFFFFFll) {
        Fail(kFsOpWriteFile, kFileErrDiskFull, kErrDiskFull);
        return 0;
    }
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        int64_t offset = 0;
        int32_t piece = 0;
        if (!LocatePiece(file, 1, count - done, &offset, &piece)) {
            const int error = volume_.LastError();
            if (error == kFileErrDiskFull) {
                Fail(kFsOpWriteFile, kFileErrDiskFull, kErrDiskFull);
                return done;
            }
            Fail(kFsOpWriteFile, error == kFileErrImageDamaged ? error : kFileErrWriteFault, kErrWriteFailed);
            return 0;
        }
        if (!volume_.WriteAt(offset, in + done, piece)) {
            Fail(kFsOpWriteFile, kFileErrWriteFault, kErrWriteFailed);
            return 0;
        }
        done += piece;
        file->position += piece;
        // Raised after each piece, so the size covers the bytes already written if a later piece
        // fails.
        if (file->position > file->size) file->size = file->position;
    }
    SetTaskError(kErrNone);
    return done;
}

// Answers from the record, so bytes written since the opening count before the entry is stored. An
// empty file gives 0, a bad handle -1.
int64_t DiskImageFileSystem::GetFileSize(FileHandle handle) {
    OpenImageFile* file = RecordOf(handle);
    if (file == nullptr) {
        Fail(kFsOpGetFileSize, kFileErrDriveNotReady, kErrSeekFailed);
        return -1;
    }
    return file->size;
}

int64_t DiskImageFileSystem::GetFilePosition(FileHandle handle) {
    OpenImageFile* file = RecordOf(handle);
    if (file == nullptr) {
        Fail(kFsOpAccessFile, kFileErrDriveNotReady, kErrSeekFailed);
        return -1;
    }
    return file->position;
}

// The remembered cluster needs no reset, because ClusterAt starts over when the target lies before
// it. A gap past the end is filled by WriteFile, not here.
int64_t DiskImageFileSystem::SetFilePosition(FileHandle handle, int64_t position) {
    OpenImageFile* file = RecordOf(handle);
    if (file == nullptr || position < 0) {
        Fail(kFsOpAccessFile, kFileErrDriveNotReady, kErrSeekFailed);
        return -1;
    }
    // Positions past the end are allowed; the clusters are found on use.
    file->position = position;
    SetTaskError(kErrNone);
    return position;
}

// ResizeFile leaves the position at 0, so a caller that goes on writing must set it again.
int64_t DiskImageFileSystem::SetEndOfFile(FileHandle handle, int64_t size) {
    OpenImageFile* file = RecordOf(handle);
    if (file == nullptr || file->mode == kFileOpenRead || !EnsureWritable()) {
        Fail(kFsOpSetFileSize, kFileErrDriveNotReady, kErrSetSizeFailed);
        return -1;
    }
    if (!ResizeFile(file, size)) {
        Fail(kFsOpSetFileSize, volume_.LastError(), kErrSetSizeFailed);
        return -1;
    }
    SetTaskError(kErrNone);
    return size;
}

// Answers from the record, so times given to SetFileTimes show before the file is closed. A stored
// date of 0 means no time, and the result stays null.
int DiskImageFileSystem::GetFileTimes(FileHandle handle, DateTime* creation, DateTime* lastWrite,
                                      DateTime* lastAccess) {
    OpenImageFile* file = RecordOf(handle);
    if (file == nullptr) return Fail(kFsOpGetFileDate, kFileErrDriveNotReady, kErrFileTimesFailed);
    if (creation != nullptr) {
        creation->InitNull();
        if (file->createDate != 0) {
            creation->SetDosDateTimeHundredths(file->createTime, file->createDate, file->createHundredths);
        }
    }
    if (lastWrite != nullptr) {
        lastWrite->InitNull();
        if (file->writeDate != 0) lastWrite->SetDosDateTime(file->writeTime, file->writeDate);
    }
    if (lastAccess != nullptr) {
        lastAccess->InitNull();
        if (file->accessDate != 0) lastAccess->SetDosDateTime(0, file->accessDate);
    }
    SetTaskError(kErrNone);
    return 1;
}

// Changes only the record; CloseFile stores it for handles opened for writing. A null or unset
// argument keeps the old time.
int DiskImageFileSystem::SetFileTimes(FileHandle handle, const DateTime* creation, const DateTime* lastWrite,
                                      const DateTime* lastAccess) {
    OpenImageFile* file = RecordOf(handle);
    if (file == nullptr) return Fail(kFsOpSetFileDate, kFileErrDriveNotReady, kErrFileTimesFailed);
    if (creation != nullptr && creation->IsSet()) {
        creation->GetDosDateTime(&file->createTime, &file->createDate);
        file->createHundredths = static_cast<uint8_t>(creation->GetHundredths());
    }
    if (lastWrite != nullptr && lastWrite->IsSet()) lastWrite->GetDosDateTime(&file->writeTime, &file->writeDate);
    if (lastAccess != nullptr && lastAccess->IsSet()) {
        uint16_t unused = 0;
        lastAccess->GetDosDateTime(&unused, &file->accessDate);
    }
    SetTaskError(kErrNone);
    return 1;
}

// Closes first, so the old handle is gone whatever follows. An attributes value of -1 leaves them
// alone. If the wanted mode fails, the file is opened for reading and kErrOpenedReadOnly is set,
// so callers must check the task error to learn which access they got.
FileHandle DiskImageFileSystem::ReopenFile(FileHandle handle, const FileNameString& path, int mode,
                                           int32_t attributes) {
    CloseFile(handle, 0);
    if (attributes != -1) SetAttributes(path, attributes, 0);
    FileHandle reopened = OpenFile(path, mode);
    if (reopened != kInvalidFileHandle) return reopened;
    if (mode != kFileOpenRead) {
        reopened = OpenFile(path, kFileOpenRead);
        if (reopened != kInvalidFileHandle) {
            SetTaskError(kErrOpenedReadOnly);
            return reopened;
        }
    }
    SetTaskError(kErrFileOpenFailed);
    return kInvalidFileHandle;
}

// Copies until a read returns less than a full piece: 40000 bytes arrive as 16384, 16384 and 7232,
// while exactly 16384 bytes take a second read that returns 0. Once the source is open, failures
// show only in the result, since the task error is cleared at the end.
int DiskImageFileSystem::CopyEntryTo(const FileNameString& path, FileSystem* target,
                                     const FileNameString& targetPath) {
    const FileHandle source = OpenFile(path, kFileOpenRead);
    if (source == kInvalidFileHandle) return 0;
    target->Lock();
    const FileHandle copy = target->OpenFile(targetPath, kFileOpenCreate);
    int ok = copy != kInvalidFileHandle;
    uint8_t* buffer = ok ? new uint8_t[kCopyPieceBytes] : nullptr;
    while (ok) {
        // Cleared before each read, so that the error taken below belongs to this read and not to
        // an earlier write.
        SetTaskError(kErrNone);
        const int32_t got = ReadFile(source, buffer, kCopyPieceBytes);
        const int32_t error = TakeTaskError(0);
        if (got > 0 && target->WriteFile(copy, buffer, got) != got) ok = 0;
        if (error != kErrNone && error != kErrShortRead) ok = 0;
        if (got < kCopyPieceBytes) break;
    }
    delete[] buffer;
    // The copy is closed even after a failure. A failed close counts too, because data may be
    // stored only then, as in CloseFile above.
    if (copy != kInvalidFileHandle && !target->CloseFile(copy, 0)) ok = 0;
    if (ok) target->SetAttributes(targetPath, kEntryAttrReadOnly, 0);
    target->Unlock();
    CloseFile(source, 0);
    SetTaskError(kErrNone);
    return ok;
}

