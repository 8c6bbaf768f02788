#include "archive/lzh_codec_archive.h"

#include <new>

#include "archive/codec/codec_result.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "fs/containers/spool_store.h"
#include "fs/file_errors.h"
#include "fs/native/file_stream.h"

namespace {

// Steps of the write-back (commitStep_); commitCursor_ is the next entry.
constexpr int32_t kStepStart = 0;
constexpr int32_t kStepMembers = 1;

bool IsWritten(const ArchiveEntry* entry) { return entry->dataOffset != kImplicitDataOffset; }

// The header and data bytes as read can be copied unchanged.
bool KeepsItsBytes(const LzhArchiveEntry* entry) {
    return !entry->headerDirty && entry->dataOffset > kStoredNoPlaceDataOffset;
}

int32_t CollectWriteOrder(const SortedVector& containerOrder, const SortedVector& catalog, LzhArchiveEntry** order) {
    int32_t used = 0;
    // Members whose data are in the container keep their order; new ones
    // follow in catalog order (a directory before its members).
    for (int32_t i = 0; i < containerOrder.Count(); ++i) {
        if (order != nullptr) order[used] = static_cast<LzhArchiveEntry*>(containerOrder.GetAt(i));
        ++used;
    }
    for (int32_t n = 0; n < catalog.Count(); ++n) {
        const SortedVector& members = static_cast<CatalogNode*>(catalog.GetAt(n))->entries;
        for (int32_t i = 0; i < members.Count(); ++i) {
            LzhArchiveEntry* entry = static_cast<LzhArchiveEntry*>(members.GetAt(i));
            if (entry->containerList != nullptr || !IsWritten(entry)) continue;
            if (order != nullptr) order[used] = entry;
            ++used;
        }
    }
    return used;
}

}  // namespace

LzhArchiveEntry::LzhArchiveEntry(const uint8_t* raw, int32_t length)
    : ArchiveEntry(raw, length), headerOffset(0), headerLength(0), headerDirty(1) {}

LzhArchiveEntry::~LzhArchiveEntry() {
    SetContainerList(nullptr);
    if (dataOffset < 0) FreeSpool(SpoolOfDataOffset(dataOffset));
}

LzhCodecArchive::LzhCodecArchive(const RcString& rootPath, FileStream* container, const LzhEncoderShape& shape)
    : DeflateCodecArchive(rootPath, container),
      headerBuffer_(nullptr),
      headerRefusal_(kFileErrDiskFull),
      shape_(shape),
      encoder_(nullptr),
      commitWritten_(nullptr),
      commitOffsets_(nullptr),
      commitLengths_(nullptr),
      commitTotal_(0) {}

LzhCodecArchive::~LzhCodecArchive() {
    FreeCommitOrder();
    LzhCodecArchive::FreeCompressor();
}

int LzhCodecArchive::AllocateCompressor() {
    // The encoder is large; the memory manager says when it cannot be had.
    if (encoder_ == nullptr) {
        void* memory = TryAllocMem(sizeof(Lh5Encoder));
        if (memory == nullptr) return 0;
        encoder_ = new (memory) Lh5Encoder(shape_);
    }
    return 1;
}

void LzhCodecArchive::FreeCompressor() {
    if (encoder_ == nullptr) return;
    encoder_->~Lh5Encoder();
    MemFree(encoder_);
    encoder_ = nullptr;
}

int LzhCodecArchive::DeleteFile(const FileNameString& path, int) { return DeleteFileInCatalog(path); }

int LzhCodecArchive::CreateDirectory(const FileNameString& path) { return CreateDirectoryInCatalog(path); }

int LzhCodecArchive::RemoveDirectory(const FileNameString& path) { return RemoveDirectoryInCatalog(path); }

int LzhCodecArchive::MoveEntry(const FileNameString& oldPath, const FileNameString& newPath) {
    return MoveFileInCatalog(oldPath, newPath);
}

int LzhCodecArchive::RenameEntry(const FileNameString& directory, const FileNameString& oldName,
                                 const FileNameString& newName) {
    return RenameDirectoryInCatalog(directory, oldName, newName);
}

void LzhCodecArchive::MarkHeaderChanged(ArchiveEntry* entry) { static_cast<LzhArchiveEntry*>(entry)->headerDirty = 1; }

int32_t LzhCodecArchive::CheckStoredPlace(const ArchiveEntry* entry, const uint8_t* directoryPath,
                                          int32_t directoryLength, const uint8_t* name, int32_t nameLength, int) {
    // An implicit directory has no header to build.
    if (!IsWritten(entry)) return 0;
    const LzhArchiveEntry* member = static_cast<const LzhArchiveEntry*>(entry);
    return BuildPlacedHeader(member, directoryPath, directoryLength, name, nameLength, headerBuffer_) >= 0
               ? 0
               : headerRefusal_;
}

void LzhCodecArchive::StoreAttributes(LzhArchiveEntry* entry, int32_t attributes) { entry->attributes = attributes; }

int32_t LzhCodecArchive::SetAttributes(const FileNameString& path, int32_t attributes, int hint) {
    const int operation = hint != 0 ? kFsOpDeleteFile : kFsOpSetAttributes;
    LzhArchiveEntry* entry = static_cast<LzhArchiveEntry*>(FindEntry(path));
    if (entry == nullptr) {
        Fail(operation, kFileErrFileNotFound, kErrAttributesFailed);
        return -1;
    }
    const int32_t kept = (entry->attributes & ~kArchiveAttributeMask) | (attributes & kArchiveAttributeMask);
    if (kept == entry->attributes && IsWritten(entry)) {
        SetTaskError(kErrNone);
        return attributes;
    }
    if (!PrepareToModify(kModifyPrepare, operation)) {
        SetTaskError(kErrAttributesFailed);
        return -1;
    }
    StoreAttributes(entry, kept);
    if (!IsWritten(entry)) entry->dataOffset = kStoredNoPlaceDataOffset;
    MarkHeaderChanged(entry);
    FinishCatalogChange();
    return attributes;
}

int32_t LzhCodecArchive::BuildEntryHeader(const LzhArchiveEntry* entry, uint8_t* out) const {
    const CatalogNode* parent = entry->parentNode;
    const int32_t directoryLength = parent != nullptr ? parent->rawPathLength : 0;
    return BuildPlacedHeader(entry, directoryLength > 0 ? parent->rawPath : nullptr, directoryLength, entry->rawName,
                             entry->rawNameLength, out);
}

int32_t LzhCodecArchive::NextHeaderLength(const LzhArchiveEntry* entry) const {
    return KeepsItsBytes(entry) ? entry->headerLength : BuildEntryHeader(entry, headerBuffer_);
}

LzhArchiveEntry* LzhCodecArchive::StartMember(const FileNameString& path, ArchiveOpenFile* record,
                                              LzhArchiveEntry** old, int* result) {
    ArchiveEntry* found = FindEntry(path);
    *result = kMemberMissing;
    if (found != nullptr && found->IsDirectory()) return nullptr;
    *old = static_cast<LzhArchiveEntry*>(found);
    LzhArchiveEntry* entry = nullptr;
    CatalogNode* node = nullptr;
    if (found != nullptr) {
        node = found->parentNode;
        entry = NewMember(found->rawName, found->rawNameLength);
        entry->SetDisplayName(found->displayName);
        entry->attributes = found->attributes;
    } else {
        ArchivePathParts parts(path);
        node = FindNode(parts.directory);
        if (node == nullptr) return nullptr;
        ArchiveOemName stored(parts.name);
        if (!stored.storable) {
            ReportError(kFsOpCreateFile, kFileErrCannotMake);
            *result = kMemberWriteFailed;
            return nullptr;
        }
        entry = NewMember(stored.Bytes(), stored.Length());
        entry->SetDisplayName(parts.name);
        entry->attributes = FILE_ATTRIBUTE_ARCHIVE;
    }
    entry->headerDirty = 1;
    entry->parentNode = node;
    entry->time = record->time;
    return entry;
}

int64_t LzhCodecArchive::SizeMember(LzhArchiveEntry* entry, ArchiveOpenFile* record, int64_t maxSize, int* result) {
    const int64_t size = MemberFileSize(record);
    if (size < 0 || size > maxSize) {
        ReportError(kFsOpCloseFile, size < 0 ? kFileErrReadFault : kFileErrTooLargeForFormat);
        delete entry;
        *result = size < 0 ? kMemberDamaged : kMemberWriteFailed;
        return -1;
    }
    // The header must hold the name and path before any data are packed.
    entry->unpackedSize = size;
    entry->packedSize = size;
    if (BuildEntryHeader(entry, headerBuffer_) < 0) {
        delete entry;
        *result = kMemberNameRefused;
        return -1;
    }
    return size;
}

int LzhCodecArchive::FinishMember(LzhArchiveEntry* old, LzhArchiveEntry* entry, int32_t packResult) {
    if (packResult != kCodecComplete) {
        ReportError(kFsOpCloseFile, packResult == kCodecWriteFailed ? kFileErrWriteFault : kFileErrReadFault);
        delete entry;
        return packResult == kCodecWriteFailed ? kMemberWriteFailed : kMemberDamaged;
    }
    // The new file needs room beside the old.
    const int64_t before = archiveEnd_;
    const int64_t growth = NextHeaderLength(entry) + entry->packedSize -
                           (old != nullptr ? NextHeaderLength(old) + old->packedSize : 0);
    archiveEnd_ += growth;
    if (growth > 0 && !TruncateContainer()) {
        archiveEnd_ = before;
        delete entry;
        ReportError(kFsOpCloseFile, kFileErrDiskFull);
        return kMemberWriteFailed;
    }
    CatalogNode* node = entry->parentNode;
    if (old != nullptr) RemoveArchiveEntryAt(&node->entries, node->entries.IndexOf(old));
    headersInPlace_ = 0;
    node->InsertUnique(entry);
    NoteChange();
    return kMemberDone;
}

LzhArchiveEntry** LzhCodecArchive::BuildWriteOrder(int32_t* count) const {
    const int32_t total = CollectWriteOrder(containerOrder_, catalog_, nullptr);
    LzhArchiveEntry** order =
        static_cast<LzhArchiveEntry**>(MemAlloc(static_cast<ptrdiff_t>(total + 1) * sizeof(LzhArchiveEntry*)));
    *count = CollectWriteOrder(containerOrder_, catalog_, order);
    return order;
}

int64_t LzhCodecArchive::PlannedSize() const {
    int32_t count = 0;
    LzhArchiveEntry** order = BuildWriteOrder(&count);
    int64_t size = archiveStart_;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t header = NextHeaderLength(order[i]);
        if (header < 0) {
            MemFree(order);
            return -1;
        }
        size += header + MemberDataBytes(order[i]);
    }
    MemFree(order);
    return size + TrailerBytes();
}

int LzhCodecArchive::UpdateArchiveEnd() {
    const int64_t before = archiveEnd_;
    const int64_t planned = PlannedSize();
    if (planned < 0) return 0;
    archiveEnd_ = planned;
    return archiveEnd_ <= before || TruncateContainer() ? 1 : 0;
}

int LzhCodecArchive::WriteMember(LzhArchiveEntry* entry, int64_t* headerOffset, int32_t* headerLength) {
    FileStream* out = NewContainer();
    *headerOffset = out->Tell();
    if (KeepsItsBytes(entry)) {
        *headerLength = entry->headerLength;
        if (!CopyContainerToNew(entry->headerOffset, entry->headerLength + MemberDataBytes(entry))) return 0;
        return TakeTaskError(0) == kErrNone ? 1 : 0;
    }
    const int32_t length = BuildEntryHeader(entry, headerBuffer_);
    *headerLength = length;
    if (length < 0 || out->Write(headerBuffer_, length) != length) return 0;
    const int64_t data = MemberDataBytes(entry);
    if (data > 0) {
        if (entry->dataOffset < 0) {
            if (!CopySpoolToContainer(entry->dataOffset, data, 0)) return 0;
        } else if (!CopyContainerToNew(entry->dataOffset, data)) {
            return 0;
        }
    }
    return TakeTaskError(0) == kErrNone ? 1 : 0;
}

void LzhCodecArchive::FreeCommitOrder() {
    MemFree(commitWritten_);
    MemFree(commitOffsets_);
    MemFree(commitLengths_);
    commitWritten_ = nullptr;
    commitOffsets_ = nullptr;
    commitLengths_ = nullptr;
    commitTotal_ = 0;
}

void LzhCodecArchive::MoveToNewPlaces() {
    for (int32_t i = 0; i < commitTotal_; ++i) commitWritten_[i]->SetContainerList(nullptr);
    for (int32_t i = 0; i < commitTotal_; ++i) {
        LzhArchiveEntry* entry = commitWritten_[i];
        if (entry->dataOffset < 0) FreeSpool(SpoolOfDataOffset(entry->dataOffset));
        entry->headerOffset = commitOffsets_[i];
        entry->headerLength = commitLengths_[i];
        entry->dataOffset = commitOffsets_[i] + commitLengths_[i];
        entry->headerDirty = 0;
        entry->SetContainerList(&containerOrder_);
    }
}

int LzhCodecArchive::WriteCommitMember(int32_t index) {
    return WriteMember(commitWritten_[index], &commitOffsets_[index], &commitLengths_[index]);
}

int LzhCodecArchive::StartCommit() {
    FreeCommitOrder();
    commitWritten_ = BuildWriteOrder(&commitTotal_);
    const ptrdiff_t slots = static_cast<ptrdiff_t>(commitTotal_) + 1;
    commitOffsets_ = static_cast<int64_t*>(MemAlloc(slots * static_cast<ptrdiff_t>(sizeof(int64_t))));
    commitLengths_ = static_cast<int32_t*>(MemAlloc(slots * static_cast<ptrdiff_t>(sizeof(int32_t))));
    SetTaskError(kErrNone);
    // What stands in front of the members stays as it was.
    if (BeginNewContainer() && (archiveStart_ == 0 || CopyContainerToNew(0, archiveStart_))) {
        commitStep_ = kStepMembers;
        return 1;
    }
    if (TakeTaskError(0) == kErrNone) SetTaskError(kErrWriteFailed);
    FreeCommitOrder();
    EndNewContainer(0, CommitFailureText());
    return 0;
}

int LzhCodecArchive::CommitArchive() {
    // A change made while the write-back gave way makes the half-written
    // file stale.
    if (CommitInProgress() && commitSerial_ != changeSerial_) AbandonNewContainer();
    if ((commitStep_ == kStepStart || !CommitInProgress()) && !StartCommit()) return 1;
    const int ok = WriteCommitMembers(commitTotal_);
    // Another task waiting for the archive goes first.
    if (ok < 0) return 0;
    const int64_t fileEnd = ok ? NewContainer()->Tell() : 0;
    if (EndNewContainer(ok, CommitFailureText())) {
        MoveToNewPlaces();
        SettleAfterCommit(fileEnd, TrailerBytes());
    }
    FreeCommitOrder();
    return 1;
}
