#include "fs/native/file_stream.h"

#include <cstring>

#include "foundation/memory/memory_manager.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/listing/file_set.h"
#include "fs/file_system_factory.h"
#include "fs/listing/in_use_marking.h"

namespace {

int32_t Min32(int64_t a, int64_t b) { return static_cast<int32_t>(a < b ? a : b); }

// Takes the task error out; true when one was set.
bool TookError() { return TakeTaskError(1) != kErrNone; }

constexpr int64_t kPositionUnknown = -1;
// closeAttributes_ of a stream opened for reading: not asked for yet.
constexpr int32_t kAttributesNotRead = -1;

// Puts the file position of handle at offset unless *at, where the stream
// last left it (-1: not known), is there already; *at follows.
bool PositionFileAt(FileSystem* fileSystem, FileHandle handle, int64_t offset, int64_t* at) {
    if (*at == offset) return true;
    *at = fileSystem->SetFilePosition(handle, offset);
    if (*at == offset) return true;
    *at = kPositionUnknown;
    return false;
}

// After a transfer of count bytes at offset that moved done of them.
void NoteTransfer(int64_t offset, int32_t count, int32_t done, int64_t* at) {
    *at = done == count ? offset + done : kPositionUnknown;
}

// Reads count bytes at offset; the caller holds the file system's lock. The
// count read, 0 when the positioning failed. *at as for PositionFileAt.
int32_t ReadAt(FileSystem* fileSystem, FileHandle handle, int64_t offset, void* bytes, int32_t count,
               int64_t* at) {
    if (!PositionFileAt(fileSystem, handle, offset, at)) return 0;
    int32_t done = fileSystem->ReadFile(handle, bytes, count);
    NoteTransfer(offset, count, done, at);
    return done < 0 ? 0 : done > count ? count : done;
}

// Writes count bytes at offset; the caller holds the file system's lock.
// The count written, 0 when the positioning failed. *at as for
// PositionFileAt.
int32_t WriteAt(FileSystem* fileSystem, FileHandle handle, int64_t offset, const void* bytes, int32_t count,
                int64_t* at) {
    if (!PositionFileAt(fileSystem, handle, offset, at)) return 0;
    int32_t done = fileSystem->WriteFile(handle, bytes, count);
    NoteTransfer(offset, count, done, at);
    return done < 0 ? 0 : done > count ? count : done;
}

// Holds entry once more in listing with a set mode (shared 12 or exclusive
// 9). The caller is inside an update of the listing. True when reserved.
bool Reserve(DirListingCache* listing, DirEntry* entry, int32_t setMode, FileSystem* viewer) {
    SortedVector request;
    request.Init(kVectorNotOwning, CompareEntriesDirsFirst, 0);
    request.Insert(entry);
    RcString* message = listing->ReserveEntries(&request, setMode, viewer, nullptr);
    request.FreeArray();
    if (!message) return true;
    DeleteString(message);
    return false;
}

}  // namespace

FileStream::FileStream()
    : fileSystem_(nullptr),
      fileSet_(nullptr),
      buffer_(nullptr),
      bufferStart_(0),
      handle_(kInvalidFileHandle),
      mode_(kModeRead),
      closeAttributes_(0),
      position_(0),
      valid_(0),
      dirty_(0),
      borrowedSet_(0),
      commitPending_(0),
      lastLineTooLong_(0),
      createdFile_(0),
      handleAt_(kPositionUnknown) {
    path_.InitCStr("", kCaseUndecided);
    creationTime_.InitNull();
    lastWriteTime_.InitNull();
    lastAccessTime_.InitNull();
}

FileStream::~FileStream() {
    if (IsOpen()) Close();
    path_.Release();
}

// Opening

int FileStream::OpenPath(const RcString& fullPath, uint32_t mode, int32_t operationKind,
                         int32_t createContainers) {
    if (IsOpen()) Close();
    SetTaskError(kErrNone);
    RcString root = GetContainerPart(fullPath);
    FileSystem* fileSystem = root.IsEmpty() ? nullptr : OpenFileSystem(root, createContainers);
    root.Release();
    if (!fileSystem) {
        SetTaskError(kErrFileOpenFailed);
        return 0;
    }
    RcString inner = GetInnerPart(fullPath);
    FileNameString path;
    path.Init(inner, fileSystem->GetCaseMode());
    inner.Release();
    int opened = Open(fileSystem, path, mode, operationKind);
    path.Release();
    // The stream took its own reference; the task error of Open stays.
    int32_t error = TakeTaskError(1);
    fileSystem->Lock();
    fileSystem->Release(1);
    SetTaskError(error);
    return opened;
}

// What both opens do first: close an open stream, clear the task error and
// take the file system, path and mode. 0 (12001) for an unusable request.
int FileStream::PrepareOpen(FileSystem* fileSystem, const FileNameString& path, uint32_t mode) {
    if (IsOpen()) Close();
    SetTaskError(kErrNone);
    if (!fileSystem || mode > kModeCreateNew) {
        SetTaskError(kErrStreamNotOpen);
        return 0;
    }
    fileSystem_ = fileSystem;
    path_.Assign(path);
    mode_ = mode;
    bufferStart_ = 0;
    position_ = valid_ = dirty_ = 0;
    fileSet_ = nullptr;
    borrowedSet_ = 0;
    return 1;
}

int FileStream::Open(FileSystem* fileSystem, const FileNameString& path, uint32_t mode,
                     int32_t operationKind) {
    if (!PrepareOpen(fileSystem, path, mode)) return 0;
    FileSet* set = new FileSet;
    int32_t setMode = mode == kModeRead ? kSetModeRead : kSetModeWriteOne;
    if (!set->InitFromPath(fileSystem, path, setMode, operationKind)) {
        int32_t error = TakeTaskError(1);
        delete set;
        fileSystem_ = nullptr;
        // A missing file is "cannot be opened"; any refusal means the file
        // cannot be taken for the stream now.
        SetTaskError(error == kErrEntryNotFound ? kErrFileOpenFailed : kErrStreamNotOpen);
        return 0;
    }
    fileSet_ = set;
    return OpenWithSet(operationKind == kOpProbeContainer);
}

int FileStream::OpenInFileSet(FileSystem* fileSystem, FileSet* fileSet, const FileNameString& path,
                              uint32_t mode) {
    if (!PrepareOpen(fileSystem, path, mode)) return 0;
    if (!fileSet) {
        fileSystem_ = nullptr;
        SetTaskError(kErrStreamNotOpen);
        return 0;
    }
    fileSet_ = fileSet;
    borrowedSet_ = 1;
    return OpenWithSet(0);
}

// The common steps after the set: missing directories, attributes, the
// open itself and the times. quietOpen: the open reports no errors (probes).
int FileStream::OpenWithSet(int quietOpen) {
    FileSystem* fileSystem = fileSystem_;
    if (!fileSet_->CreateMissingDirectories()) {
        fileSystem->Lock();
        fileSystem->InvalidateVolumeInfo();
        fileSystem->Unlock();
        FreeOwnResources();
        SetTaskError(kErrStreamNotOpen);
        return 0;
    }
    buffer_ = static_cast<uint8_t*>(MemAlloc(kBufferBytes));
    const bool writes = mode_ != kModeRead;

    fileSystem->Lock();
    const int32_t reportMode = fileSystem->GetErrorReportMode();
    // Keeps the file's attributes for the close, with the archive bit for a
    // written file. A file only read is closed without them: they are read
    // when the stream switches to writing.
    auto takeAttributes = [&]() {
        closeAttributes_ = writes ? StoredAttributes() | kArchiveAttribute : kAttributesNotRead;
    };
    if (quietOpen) fileSystem->SetErrorReportMode(kReportNothing);
    int openMode = static_cast<int>(mode_);
    if (mode_ == kModeCreateNew) {
        openMode = fileSystem->GetKind() >= kFsKindFirstContainer ? kFileOpenCreate : kFileOpenCreateNew;
        mode_ = kModeWrite;
    }
    // Writing a whole file on a drive first makes it as a new one: a name
    // nothing answers to needs no look-up before the open, and the file is
    // known to be stored under the stream's name. A taken name is then
    // opened as asked, and the file keeps its attributes.
    const bool tryNew =
        openMode == kFileOpenCreateNew || (openMode == kFileOpenCreate && fileSystem->GetKind() == kFsKindNative);
    if (tryNew) {
        closeAttributes_ = kArchiveAttribute;
    } else {
        takeAttributes();
    }
    FileHandle handle = fileSystem->OpenFile(path_, tryNew ? kFileOpenCreateNew : openMode);
    createdFile_ = handle != kInvalidFileHandle && tryNew ? 1 : 0;
    if (handle == kInvalidFileHandle && tryNew && openMode == kFileOpenCreate && TakeTaskError(0) == kErrNameExists) {
        takeAttributes();
        handle = fileSystem->OpenFile(path_, openMode);
    }
    if (quietOpen) fileSystem->SetErrorReportMode(reportMode);

    if (handle != kInvalidFileHandle) {
        handle_ = handle;
        handleAt_ = kPositionUnknown;
        SetTaskError(kErrNone);
        fileSystem->GetFileTimes(handle, &creationTime_, &lastWriteTime_, &lastAccessTime_);
        if (TookError()) {
            creationTime_.SetNow();
            lastWriteTime_.SetNow();
        }
        if (writes) lastWriteTime_.SetNow();
        lastAccessTime_.SetNow();
        fileSystem->AddRef();
        fileSystem->Unlock();
        commitPending_ = 0;
        SetTaskError(kErrNone);
        return 1;
    }
    // A taken name tells a caller of kModeCreateNew to try another one; a
    // file another process holds is reported as in use.
    const int32_t openError = TakeTaskError(1);
    if (writes) fileSystem->InvalidateVolumeInfo();
    fileSystem->Unlock();
    FreeOwnResources();
    SetTaskError(openError == kErrNameExists || openError == kErrFileInUse ? openError : kErrStreamNotOpen);
    return 0;
}

// Frees the buffer and an own set and forgets the file system; the stream
// is closed afterwards. The caller has given the file system's reference
// back (or never took it).
void FileStream::FreeOwnResources() {
    MemFree(buffer_);
    buffer_ = nullptr;
    if (fileSet_ && !borrowedSet_) delete fileSet_;
    fileSet_ = nullptr;
    borrowedSet_ = 0;
    fileSystem_ = nullptr;
    handle_ = kInvalidFileHandle;
    bufferStart_ = 0;
    position_ = valid_ = dirty_ = 0;
    commitPending_ = 0;
    createdFile_ = 0;
    handleAt_ = kPositionUnknown;
}

// The attributes kept at the close of the file as stored (0 when it is
// missing), asked without a report; the caller holds the file system's lock.
int32_t FileStream::StoredAttributes() {
    const int32_t modeBefore = fileSystem_->GetErrorReportMode();
    fileSystem_->SetErrorReportMode(kReportNothing);
    SetTaskError(kErrNone);
    int32_t found = fileSystem_->GetAttributes(path_);
    if (TookError()) found = -1;
    fileSystem_->SetErrorReportMode(modeBefore);
    return found < 0 ? 0 : (found & kCloseAttributeMask);
}

// Buffer

// 1 when the stream is open in a mode other than refusedMode; else 0 with
// 12001 (closed) or 12002 (wrong direction).
int FileStream::CheckMode(uint32_t refusedMode) {
    if (!IsOpen()) {
        SetTaskError(kErrStreamNotOpen);
        return 0;
    }
    if (mode_ == refusedMode) {
        SetTaskError(kErrWrongStreamMode);
        return 0;
    }
    return 1;
}

// Writes bytes [0, valid) of a dirty buffer at the buffer start; the
// buffer keeps content, position and valid. False when not all reached
// the file (the file system's code stands, 11014 when it left none).
bool FileStream::FlushBuffer() {
    dirty_ = 0;
    if (valid_ == 0) return true;
    fileSystem_->Lock();
    bool written = WriteAt(fileSystem_, handle_, bufferStart_, buffer_, valid_, &handleAt_) == valid_;
    fileSystem_->Unlock();
    if (!written && TakeTaskError(0) == kErrNone) SetTaskError(kErrWriteFailed);
    return written;
}

void FileStream::Flush() {
    if (IsOpen() && dirty_) FlushBuffer();
}

int FileStream::FlushChecked() {
    if (!IsOpen()) {
        SetTaskError(kErrStreamNotOpen);
        return 0;
    }
    if (dirty_) FlushBuffer();
    return TakeTaskError(0) == kErrNone;
}

void FileStream::DropBuffer() {
    bufferStart_ += position_;
    position_ = valid_ = 0;
}

int32_t FileStream::Fill(void* destination, int32_t count) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    if (count <= valid_ - position_) {
        memcpy(out, buffer_ + position_, size_t(count));
        position_ += count;
        return count;
    }
    int32_t copied = valid_ - position_;
    memcpy(out, buffer_ + position_, size_t(copied));
    position_ = valid_;
    if (dirty_ && !FlushBuffer()) return copied;

    const int32_t keep = valid_ < kLookBackBytes ? valid_ : kLookBackBytes;
    const int32_t rest = count - copied;
    if (rest > kBufferBytes - keep) {
        // Too large for the buffer: straight into the caller's memory,
        // keeping the last bytes as look-back.
        bufferStart_ += valid_;
        fileSystem_->Lock();
        const int32_t got = ReadAt(fileSystem_, handle_, bufferStart_, out + copied, rest, &handleAt_);
        fileSystem_->Unlock();
        KeepLookBack(out + copied, got);
        copied += got;
    } else {
        bufferStart_ += valid_ - keep;
        if (valid_ > keep) memmove(buffer_, buffer_ + valid_ - keep, size_t(keep));
        fileSystem_->Lock();
        const int32_t got =
            ReadAt(fileSystem_, handle_, bufferStart_ + keep, buffer_ + keep, kBufferBytes - keep, &handleAt_);
        fileSystem_->Unlock();
        valid_ = keep + got;
        const int32_t take = rest < got ? rest : got;
        memcpy(out + copied, buffer_ + keep, size_t(take));
        position_ = keep + take;
        copied += take;
    }
    if (copied == count) SetTaskError(kErrNone);
    return copied;
}

// After a transfer that bypassed the buffer (count bytes from the stream
// position on): its last bytes become the clean look-back, and the stream
// stands behind the transfer.
void FileStream::KeepLookBack(const uint8_t* transferred, int32_t count) {
    const int32_t lookBack = count < kLookBackBytes ? count : kLookBackBytes;
    memcpy(buffer_, transferred + count - lookBack, size_t(lookBack));
    position_ = valid_ = lookBack;
    dirty_ = 0;
    bufferStart_ += count - lookBack;
}

int32_t FileStream::Put(const void* source, int32_t count) {
    const uint8_t* in = static_cast<const uint8_t*>(source);
    // Compared this way round, a count near the int32 limit cannot overflow.
    if (count <= kBufferBytes - position_) {
        memcpy(buffer_ + position_, in, size_t(count));
        position_ += count;
        if (valid_ < position_) valid_ = position_;
        dirty_ = 1;
        return count;
    }
    if (!dirty_) {
        // Nothing waits to be written: the bytes go straight from the
        // caller's memory, in one write, instead of topping up the buffer
        // and writing its clean look-back once more.
        bufferStart_ += position_;
        fileSystem_->Lock();
        const int32_t written = WriteAt(fileSystem_, handle_, bufferStart_, in, count, &handleAt_);
        fileSystem_->Unlock();
        KeepLookBack(in, written);
        if (written == count) SetTaskError(kErrNone);
        return written;
    }
    int32_t taken = kBufferBytes - position_;
    memcpy(buffer_ + position_, in, size_t(taken));
    position_ = valid_ = kBufferBytes;
    dirty_ = 1;
    if (!FlushBuffer()) return taken;
    bufferStart_ += valid_;

    const int32_t rest = count - taken;
    if (rest > kBufferBytes) {
        // Straight from the caller's memory behind the flushed buffer.
        fileSystem_->Lock();
        const int32_t written = WriteAt(fileSystem_, handle_, bufferStart_, in + taken, rest, &handleAt_);
        fileSystem_->Unlock();
        KeepLookBack(in + taken, written);
        taken += written;
        if (written == rest) SetTaskError(kErrNone);
        return taken;
    }
    memcpy(buffer_, in + taken, size_t(rest));
    position_ = valid_ = rest;
    dirty_ = 1;
    return count;
}

int64_t FileStream::SeekRaw(int64_t offset) {
    if (offset >= bufferStart_ && offset <= bufferStart_ + valid_) {
        position_ = static_cast<int32_t>(offset - bufferStart_);
        return offset;
    }
    if (dirty_ && !FlushBuffer()) {
        SetTaskError(kErrSeekFailed);
        return -1;
    }
    bufferStart_ = offset;
    position_ = valid_ = 0;
    return offset;
}

// Reading

int32_t FileStream::Read(void* buffer, int32_t count) {
    if (!CheckMode(kModeWrite) || count <= 0) return 0;
    return Fill(buffer, count);
}

int32_t FileStream::ReadByte(uint8_t* out) {
    if (IsOpen() && mode_ != kModeWrite && position_ < valid_) {
        *out = buffer_[position_++];
        return 1;
    }
    return Read(out, 1);
}

int32_t FileStream::ReadWord(uint16_t* out) {
    uint8_t bytes[2];
    if (Read(bytes, 2) != 2) return 0;
    *out = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    return 2;
}

int32_t FileStream::ReadDword(uint32_t* out) {
    uint8_t bytes[4];
    if (Read(bytes, 4) != 4) return 0;
    *out = uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) |
           (uint32_t(bytes[3]) << 24);
    return 4;
}

// The next byte without consuming it; -1 at the end of the file (a short
// read there is no error) or after a failed read (its code stands).
int FileStream::PeekByte() {
    if (position_ < valid_) return buffer_[position_];
    uint8_t byte = 0;
    if (Fill(&byte, 1) == 1) {
        --position_;  // a one-byte fill always lands in the buffer
        return byte;
    }
    if (TakeTaskError(0) == kErrShortRead) SetTaskError(kErrNone);
    return -1;
}

int32_t FileStream::ReadLine(RcString* out) {
    lastLineTooLong_ = 0;
    out->Release();
    out->InitCStr("");
    if (!CheckMode(kModeWrite)) return -1;
    char line[kMaxLineBytes];
    int32_t length = 0;
    for (;;) {
        if (length == kMaxLineBytes) {
            // A line-ending byte right here still belongs to this line; a
            // text byte begins the next one, so nothing is lost.
            int next = PeekByte();
            if (next >= 0 && next < 32) {
                ++position_;
            } else if (next >= 32) {
                lastLineTooLong_ = 1;
            }
            break;
        }
        uint8_t byte = 0;
        if (ReadByte(&byte) != 1) {
            int32_t error = TakeTaskError(0);
            // A failed read is no end of the file: its code stays.
            if (error != kErrNone && error != kErrShortRead) return -1;
            SetTaskError(kErrNone);
            if (length == 0) return -1;
            break;
        }
        if (byte < 32) break;
        line[length++] = static_cast<char>(byte);
    }
    RcString result;
    result.InitBuffer(line, length);
    out->Release();
    *out = result;
    return length;
}

// Writing

int32_t FileStream::Write(const void* buffer, int32_t count) {
    if (!CheckMode(kModeRead) || count <= 0) return 0;
    return Put(buffer, count);
}

int32_t FileStream::WriteByte(uint8_t value) { return Write(&value, 1); }

int32_t FileStream::WriteWord(uint16_t value) {
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    return Write(bytes, 2) == 2 ? 2 : 0;
}

int32_t FileStream::WriteDword(uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    return Write(bytes, 4) == 4 ? 4 : 0;
}

int32_t FileStream::WriteDirect(const void* buffer, int32_t count, int diskFullQuiet) {
    if (!CheckMode(kModeRead) || count <= 0) return 0;
    // Bytes still buffered go first, and the block lands at the stream
    // position, so a direct write never overwrites or loses buffered data.
    if (dirty_ && !FlushBuffer()) return 0;
    const int64_t at = Tell();
    fileSystem_->Lock();
    const int32_t reportMode = fileSystem_->GetErrorReportMode();
    if (diskFullQuiet) fileSystem_->SetErrorReportMode(kReportAllButDiskFull);
    const int32_t written = WriteAt(fileSystem_, handle_, at, buffer, count, &handleAt_);
    fileSystem_->SetErrorReportMode(reportMode);
    fileSystem_->Unlock();
    bufferStart_ = at + written;
    position_ = valid_ = 0;
    return written;
}

// Positioning and size

int64_t FileStream::Seek(int64_t offset, int origin) {
    if (!IsOpen()) {
        SetTaskError(kErrStreamNotOpen);
        return -1;
    }
    int64_t base = 0;
    if (origin == kSeekFromCurrent) {
        base = Tell();
    } else if (origin == kSeekFromEnd) {
        base = GetSize();
        // Bytes written but not flushed yet lie inside the file too.
        if (dirty_ && base >= 0 && bufferStart_ + valid_ > base) base = bufferStart_ + valid_;
    } else if (origin != kSeekFromStart) {
        SetTaskError(kErrSeekFailed);
    }
    int64_t target = 0;
    if (base < 0 || __builtin_add_overflow(base, offset, &target) || target < 0) {
        SetTaskError(kErrSeekFailed);
    }
    if (TakeTaskError(0) != kErrNone) return -1;
    return SeekRaw(target);
}

int64_t FileStream::GetSize() {
    if (!IsOpen()) {
        SetTaskError(kErrStreamNotOpen);
        return -1;
    }
    fileSystem_->Lock();
    int64_t size = fileSystem_->GetFileSize(handle_);
    fileSystem_->Unlock();
    // A file system may move the position to tell the size.
    handleAt_ = kPositionUnknown;
    return size;
}

int64_t FileStream::Truncate(int64_t offset) {
    if (!CheckMode(kModeRead)) return -1;
    if (dirty_ && !FlushBuffer()) {
        SetTaskError(kErrSetSizeFailed);
        return -1;
    }
    bufferStart_ = 0;
    position_ = valid_ = 0;
    if (offset < 0) {
        SetTaskError(kErrSetSizeFailed);
        return -1;
    }
    fileSystem_->Lock();
    int64_t size = fileSystem_->SetEndOfFile(handle_, offset);
    fileSystem_->Unlock();
    handleAt_ = kPositionUnknown;
    return size;
}

int64_t FileStream::MoveData(int64_t target, int64_t source, int64_t count) {
    if (count <= 0 || target == source) return count;
    if (!CheckMode(kModeRead)) return 0;
    if (target < 0 || source < 0 || (dirty_ && !FlushBuffer())) {
        SetTaskError(kErrMoveDataFailed);
        return 0;
    }
    bufferStart_ = 0;
    position_ = valid_ = 0;
    // Front to back when moving down, back to front when moving up, so that
    // no chunk overwrites source bytes not yet moved.
    const bool forward = target < source;
    int64_t moved = 0;
    while (moved < count) {
        const int32_t chunk = Min32(count - moved, kBufferBytes);
        const int64_t offset = forward ? moved : count - moved - chunk;
        fileSystem_->Lock();
        bool ok = ReadAt(fileSystem_, handle_, source + offset, buffer_, chunk, &handleAt_) == chunk &&
                  WriteAt(fileSystem_, handle_, target + offset, buffer_, chunk, &handleAt_) == chunk;
        fileSystem_->Unlock();
        if (!ok) {
            SetTaskError(kErrMoveDataFailed);
            break;
        }
        moved += chunk;
    }
    return moved;
}

FileHandle FileStream::DetachBuffer() {
    if (!IsOpen()) {
        SetTaskError(kErrStreamNotOpen);
        return kInvalidFileHandle;
    }
    if (dirty_ && !FlushBuffer()) return kInvalidFileHandle;
    bufferStart_ = 0;
    position_ = valid_ = 0;
    // Whoever takes the handle may move it.
    handleAt_ = kPositionUnknown;
    return handle_;
}

// The file's entry in the listings

// The set's group of the file's directory and the file's entry in it, as
// the storage spells the path. 1 when both were found.
int FileStream::FindOwnEntry(FileSetGroup** group, DirEntry** entry) {
    *group = nullptr;
    *entry = nullptr;
    FileNameString stored = fileSystem_->MapToStoragePath(path_);
    FileNameString directory = GetDirPartOfFileName(stored);
    FileNameString name = GetNamePartOfFileName(stored);
    FileSetGroup* found = fileSet_ ? fileSet_->FindGroup(directory) : nullptr;
    DirEntry* held =
        found && found->entries ? static_cast<DirEntry*>(found->entries->Search(CompareEntryNameKey, &name))
                                : nullptr;
    stored.Release();
    directory.Release();
    name.Release();
    if (!held) return 0;
    *group = found;
    *entry = held;
    return 1;
}

// The file's stored entry, or null (a directory there counts as none). The
// caller holds the file system's lock; the look-up's error is cleared.
DirEntry* FileStream::FetchEntry(bool createdHere) {
    DirEntry* entry = createdHere ? fileSystem_->GetEntryOfCreatedFile(path_) : fileSystem_->GetEntry(path_);
    SetTaskError(kErrNone);
    if (entry && entry->IsDirectory()) {
        delete entry;
        entry = nullptr;
    }
    return entry;
}

// Puts newEntry (or nothing) in place of oldEntry in the listing with
// event 2; oldEntry is deleted. In the group's list newEntry takes its place
// when inSet is set; otherwise the set drops the entry (an own set that goes
// next must hold nothing it did not reserve). Inside an update of the
// group's listing.
void FileStream::ReplaceListedEntry(FileSetGroup* group, DirEntry* oldEntry, DirEntry* newEntry,
                                    int inSet) {
    int32_t index = group->entries->IndexOf(oldEntry);
    if (index >= 0) {
        if (newEntry && inSet) {
            group->entries->items[index] = newEntry;  // same name, same place
        } else {
            group->entries->RemoveAt(index);
        }
    }
    ListingEvent event = {kEventChanged, oldEntry, newEntry, group->listing};
    group->listing->ApplyEvent(&event, nullptr);
}

// A copy of the file's entry carrying what the stream knows of the file.
DirEntry* FileStream::DescribeWrittenFile(const DirEntry& heldEntry, int64_t size) {
    DirEntry* copy = DirEntry::CloneFrom(heldEntry);
    copy->creationTime = creationTime_;
    copy->lastWriteTime = lastWriteTime_;
    copy->lastAccessTime = lastAccessTime_;
    copy->size = size < 0 ? 0 : size;
    copy->attributes = closeAttributes_;
    copy->isDirectory = 0;
    return copy;
}

// Switching between reading and writing

int FileStream::ReopenForWriting() {
    if (!IsOpen()) {
        SetTaskError(kErrStreamNotOpen);
        return 0;
    }
    if (mode_ != kModeRead) return 1;
    FileSetGroup* group = nullptr;
    DirEntry* entry = nullptr;
    if (!FindOwnEntry(&group, &entry)) {
        SetTaskError(kErrWrongStreamMode);
        return 0;
    }
    DirListingCache* listing = group->listing;
    listing->BeginUpdate(nullptr);
    if (entry->inUseCount != 1) {
        // Other readers hold the file too.
        listing->EndUpdate(nullptr);
        SetTaskError(kErrFileInUse);
        return 0;
    }
    listing->ReleaseEntry(entry);
    if (!Reserve(listing, entry, kSetModeWriteOne, group->fileSystem)) {
        Reserve(listing, entry, kSetModeRead, group->fileSystem);
        listing->EndUpdate(nullptr);
        SetTaskError(kErrFileInUse);
        return 0;
    }
    listing->EndUpdate(nullptr);

    fileSystem_->Lock();
    // Before the reopen, which may clear protecting attributes to write.
    if (closeAttributes_ == kAttributesNotRead) closeAttributes_ = StoredAttributes();
    SetTaskError(kErrNone);
    FileHandle handle = fileSystem_->ReopenFile(handle_, path_, static_cast<int>(kModeReadWrite), -1);
    const bool reopened = handle != kInvalidFileHandle && TakeTaskError(0) == kErrNone;
    if (reopened) {
        handle_ = handle;
        handleAt_ = kPositionUnknown;
        DropBuffer();
        mode_ = kModeReadWrite;
        commitPending_ = 1;
        lastWriteTime_.SetNow();
        closeAttributes_ |= kArchiveAttribute;
        fileSystem_->Unlock();
        return 1;
    }
    fileSystem_->Unlock();

    listing->BeginUpdate(nullptr);
    listing->ReleaseEntry(entry);
    Reserve(listing, entry, kSetModeRead, group->fileSystem);
    listing->EndUpdate(nullptr);
    if (handle == kInvalidFileHandle) return CloseLostFile();
    handle_ = handle;
    handleAt_ = kPositionUnknown;
    DropBuffer();
    SetTaskError(kErrWrongStreamMode);
    return 0;
}

int FileStream::Commit() {
    if (!IsOpen()) {
        SetTaskError(kErrStreamNotOpen);
        return 0;
    }
    if (mode_ == kModeRead) return 1;
    SetTaskError(kErrNone);
    bool failed = dirty_ && !FlushBuffer();
    fileSystem_->Lock();
    if (!failed) {
        fileSystem_->SetFileTimes(handle_, &creationTime_, &lastWriteTime_, &lastAccessTime_);
        failed = TakeTaskError(0) != kErrNone;
    }
    const int64_t size = failed ? -1 : fileSystem_->GetFileSize(handle_);
    handleAt_ = kPositionUnknown;
    if (size < 0) failed = true;

    if (!failed) {
        SetTaskError(kErrNone);
        FileHandle handle =
            fileSystem_->ReopenFile(handle_, path_, static_cast<int>(kModeRead), closeAttributes_);
        if (handle == kInvalidFileHandle || TakeTaskError(0) != kErrNone) {
            // A failed reopen has closed the file (or left a handle that
            // must not be used as read-only).
            if (handle != kInvalidFileHandle) fileSystem_->CloseFile(handle, 0);
            handle_ = kInvalidFileHandle;
            failed = true;
        } else {
            handle_ = handle;
            handleAt_ = kPositionUnknown;
            mode_ = kModeRead;
            DropBuffer();
            commitPending_ = 0;
        }
    } else {
        fileSystem_->CloseFile(handle_, 0);
        fileSystem_->SetAttributes(path_, closeAttributes_, 0);
        handle_ = kInvalidFileHandle;
    }
    SetTaskError(kErrNone);

    FileSetGroup* group = nullptr;
    DirEntry* held = nullptr;
    FindOwnEntry(&group, &held);
    if (!failed) {
        fileSystem_->InvalidateVolumeInfo();
        DirEntry* fresh = nullptr;
        if (held) fresh = fileSystem_->ReloadEntry(path_, DescribeWrittenFile(*held, size));
        SetTaskError(kErrNone);
        fileSystem_->Unlock();
        if (held) {
            DirListingCache* listing = group->listing;
            listing->BeginUpdate(nullptr);
            int32_t remaining = 0;
            if (!held->IsPlaceholder()) {
                listing->ReleaseEntry(held);
                remaining = held->inUseCount;
            }
            fresh->inUseCount = remaining;
            fresh->owner = listing;
            ReplaceListedEntry(group, held, fresh, 1);
            Reserve(listing, fresh, kSetModeRead, group->fileSystem);
            listing->EndUpdate(nullptr);
        }
        return 1;
    }

    DirEntry* fetched = FetchEntry();
    fileSystem_->InvalidateVolumeInfo();
    fileSystem_->Unlock();
    if (held) {
        DirListingCache* listing = group->listing;
        listing->BeginUpdate(nullptr);
        const bool placeholder = held->IsPlaceholder();
        if (borrowedSet_ && !fetched) fetched = DescribeWrittenFile(*held, size);
        if (fetched) {
            fetched->stateFlags = held->stateFlags;
            fetched->owner = listing;
            fetched->inUseCount = 0;
        }
        if (!placeholder) listing->ReleaseEntry(held);
        // The caller's set keeps a shared hold on the file's entry; an own
        // set goes now.
        ReplaceListedEntry(group, held, fetched, borrowedSet_);
        if (fetched && borrowedSet_) Reserve(listing, fetched, kSetModeRead, group->fileSystem);
        listing->EndUpdate(nullptr);
    } else {
        delete fetched;
    }
    return CloseLostFile();
}

// The file system no longer has the file open: the stream gives everything
// up and is closed. Always 0, with 11004.
int FileStream::CloseLostFile() {
    FileSystem* fileSystem = fileSystem_;
    FreeOwnResources();
    fileSystem->Lock();
    fileSystem->Release(1);
    SetTaskError(kErrFileOpenFailed);
    return 0;
}

// Closing

int FileStream::Close() {
    if (!IsOpen()) return 0;
    const int32_t callerError = TakeTaskError(1);
    int result = 1;
    auto step = [&result] {
        if (TakeTaskError(1) != kErrNone) result = 0;
    };

    if (dirty_) {
        FlushBuffer();
        step();
    }
    if (commitPending_) {
        Commit();
        step();
        if (!IsOpen()) {
            SetTaskError(callerError);
            return 0;
        }
    }

    FileSystem* fileSystem = fileSystem_;
    const bool wrote = mode_ != kModeRead;
    fileSystem->Lock();
    if (wrote) {
        fileSystem->SetFileTimes(handle_, &creationTime_, &lastWriteTime_, &lastAccessTime_);
        step();
    }
    fileSystem->CloseFile(handle_, 0);
    const bool closed = TakeTaskError(1) == kErrNone;
    if (!closed) result = 0;
    handle_ = kInvalidFileHandle;
    if (wrote) {
        // A file whose close failed (a member its archive refused) is not
        // there to take attributes: asking would only add a second message.
        if (closed) {
            fileSystem->SetAttributes(path_, closeAttributes_, 0);
            step();
        }
        fileSystem->InvalidateVolumeInfo();
        step();
    }

    if (borrowedSet_ || !wrote) {
        fileSystem->Release(1);
    } else {
        FileSetGroup* group = nullptr;
        DirEntry* held = nullptr;
        FindOwnEntry(&group, &held);
        DirEntry* fresh = FetchEntry(createdFile_ != 0);
        if (fresh && held) {
            fresh->stateFlags = held->stateFlags;
            fresh->owner = held->owner;
        }
        if (fresh) fresh = MatchLetterCase(fresh);
        fileSystem->Release(1);
        if (held) {
            DirListingCache* listing = group->listing;
            listing->BeginUpdate(nullptr);
            ReplaceListedEntry(group, held, fresh, 0);
            listing->EndUpdate(nullptr);
        } else {
            delete fresh;
        }
    }

    FreeOwnResources();
    SetTaskError(callerError);
    return result;
}

// When the stored name differs from the stream's name only in letter case,
// the file gets the stream's spelling. The caller holds the file system's
// lock. The entry to use afterwards.
DirEntry* FileStream::MatchLetterCase(DirEntry* entry) {
    FileNameString wanted = GetNamePartOfFileName(path_);
    if (!entry->name.RcString::Equals(wanted) && FileNameString::Equals(entry->name, wanted)) {
        FileNameString directory = GetDirPartOfFileName(path_);
        const int32_t reportMode = fileSystem_->GetErrorReportMode();
        fileSystem_->SetErrorReportMode(kReportNothing);
        SetTaskError(kErrNone);
        fileSystem_->RenameEntryUpdateTree(directory, entry->name, wanted);
        const bool renamed = TakeTaskError(1) == kErrNone;
        fileSystem_->SetErrorReportMode(reportMode);
        if (renamed) entry = fileSystem_->ReloadEntry(path_, entry);
        SetTaskError(kErrNone);
        directory.Release();
    }
    wanted.Release();
    return entry;
}

// Paths and properties

namespace {

// The root path of fileSystem followed by its stored form of path (the path
// as given when it cannot be normalised), under the file system's lock.
RcString JoinRootAndStoredPath(FileSystem* fileSystem, const FileNameString& path) {
    fileSystem->Lock();
    FileNameString normalized = fileSystem->NormalizePath(path, 1, 0);
    RcString root = fileSystem->GetRootPath();
    fileSystem->Unlock();
    RcString result = ConcatStr(root, normalized.IsEmpty() ? path : normalized);
    root.Release();
    normalized.Release();
    return result;
}

}  // namespace

RcString FileStream::GetDisplayPath() {
    RcString result;
    if (!IsOpen()) {
        result.InitCStr("");
        return result;
    }
    const int32_t callerError = TakeTaskError(1);
    result = JoinRootAndStoredPath(fileSystem_, path_);
    SetTaskError(callerError);
    return result;
}

RcString FileStream::GetTargetPath() {
    RcString result;
    if (!IsOpen()) {
        result.InitCStr("");
        return result;
    }
    fileSystem_->Lock();
    FileNameString stored = fileSystem_->MapToStoragePath(path_);
    FileSystem* target = fileSystem_->GetTargetFileSystem();
    fileSystem_->Unlock();
    result = JoinRootAndStoredPath(target ? target : fileSystem_, stored);
    stored.Release();
    SetTaskError(kErrNone);
    return result;
}

FileSystem* FileStream::GetFileSystem() {
    if (!IsOpen()) return nullptr;
    fileSystem_->AddRef();
    return fileSystem_;
}

FileNameString FileStream::GetPath() const {
    FileNameString result;
    if (IsOpen()) {
        result.InitCopy(path_);
    } else {
        result.InitCStr("", path_.caseMode);
    }
    return result;
}

void FileStream::SetOperationKind(int32_t kind) {
    if (IsOpen() && fileSet_) fileSet_->operationKind = kind;
}

void FileStream::GetTimes(DateTime* creation, DateTime* lastWrite, DateTime* lastAccess) const {
    if (creation) *creation = creationTime_;
    if (lastWrite) *lastWrite = lastWriteTime_;
    if (lastAccess) *lastAccess = lastAccessTime_;
}

void FileStream::SetTimes(const DateTime* creation, const DateTime* lastWrite, const DateTime* lastAccess) {
    if (creation && creation->IsSet()) creationTime_ = *creation;
    if (lastWrite && lastWrite->IsSet()) lastWriteTime_ = *lastWrite;
    if (lastAccess && lastAccess->IsSet()) lastAccessTime_ = *lastAccess;
}
