// Member data: extracting (a stored copy), adding into a spool, and the
// write-back into a new file: each member's extension headers, its header
// and its data padded to whole blocks, then the bytes that followed the
// last member, with at least the two zero blocks that end an archive.
#include <cstring>

#include "archive/codec/codec_result.h"
#include "archive/tar/tar_archive.h"
#include "archive/tar/tar_walk.h"
#include "foundation/tasks/task_error.h"
#include "fs/native/file_stream.h"
#include "fs/containers/spool_store.h"

namespace {

constexpr int kTextTarCommitFailed = 873;
// Steps of the write-back (commitStep_); commitCursor_ is the next entry.
constexpr int32_t kStepStart = 0;
constexpr int32_t kStepMembers = 1;
// GNU tar warns about an archive that ends with one zero block only.
constexpr int64_t kTarEndBlocksBytes = 2 * kTarBlockSize;


// Deletes an entry that no directory holds, with the spool its data are in.
void DeleteWithSpool(TarEntry* entry) {
    if (entry->HasSpoolData()) FreeSpool(SpoolOfDataOffset(entry->dataOffset));
    delete entry;
}

int64_t TrailerBytes(int64_t trailingCount) {
    return trailingCount < kTarEndBlocksBytes ? kTarEndBlocksBytes : trailingCount;
}

int WriteZeros(FileStream* out, int64_t count) {
    static const uint8_t kZeros[kTarBlockSize] = {};
    while (count > 0) {
        const int32_t piece = count < kTarBlockSize ? static_cast<int32_t>(count) : kTarBlockSize;
        if (out->Write(kZeros, piece) != piece) return 0;
        count -= piece;
    }
    return 1;
}

}  // namespace

int32_t TarArchive::StoredPath(const TarEntry* entry, uint8_t* out) const {
    const CatalogNode* node = entry->ownNode;
    int32_t length = 0;
    if (node != nullptr) {
        length = node->rawPathLength < kTarMaxPath ? node->rawPathLength : kTarMaxPath;
        memcpy(out, node->rawPath, static_cast<size_t>(length));
        return length;
    }
    node = entry->parentNode;
    if (node != nullptr && node->rawPathLength > 0) {
        length = node->rawPathLength < kTarMaxPath ? node->rawPathLength : kTarMaxPath;
        memcpy(out, node->rawPath, static_cast<size_t>(length));
    }
    const int32_t room = kTarMaxPath - length;
    const int32_t name = entry->rawNameLength < room ? entry->rawNameLength : room;
    memcpy(out + length, entry->rawName, static_cast<size_t>(name));
    return length + name;
}

int TarArchive::ExtractEntry(const FileNameString& path, ArchiveOpenFile* record) {
    ArchiveEntry* found = FindEntry(path);
    if (found == nullptr || found->IsDirectory()) return kMemberMissing;
    record->time = found->time;
    const TarEntry* member = static_cast<const TarEntry*>(found);
    if (member->kind == kTarKindSymbolicLink || member->kind == kTarKindSparse) {
        // Never an empty file or wrong bytes that look extracted.
        ReportError(kFsOpOpenFile, member->kind == kTarKindSymbolicLink ? kFileErrSymbolicLink : kFileErrSparseFile);
        return kMemberDamaged;
    }
    if (member->kind == kTarKindHardLink) {
        // The data of the member the link names.
        found = FindStoredFile(member->linkTarget, member->linkTargetLength);
        if (found == nullptr || static_cast<const TarEntry*>(found)->kind != kTarKindFile) {
            ReportError(kFsOpOpenFile, kFileErrFileNotFound);
            return kMemberDamaged;
        }
    }
    if (found->unpackedSize < 0 || found->packedSize < found->unpackedSize) {
        ReportError(kFsOpOpenFile, kFileErrReadFault);
        return kMemberDamaged;
    }
    if (found->unpackedSize == 0) return kMemberDone;
    if (!BeginEntryInput(found)) {
        ReportError(kFsOpOpenFile, kFileErrReadFault);
        return kMemberDamaged;
    }
    // TAR members carry no CRC: the copy computes none.
    const int32_t code = CopyStoredMember(found->unpackedSize, record, false);
    EndEntryInput();
    if (code == kCodecComplete) return kMemberDone;
    if (code == kCodecWriteFailed) {
        ReportError(kFsOpOpenFile, kFileErrWriteFault);
        return kMemberWriteFailed;
    }
    ReportError(kFsOpOpenFile, kFileErrReadFault);
    return kMemberDamaged;
}

int TarArchive::AddEntry(ArchiveOpenFile* record, const FileNameString& path) {
    ArchiveMemberPlace place(path);
    if (!FindMemberPlace(path, &place)) return kMemberMissing;
    TarEntry* old = static_cast<TarEntry*>(place.old);
    CatalogNode* node = place.node;
    TarEntry* entry = nullptr;
    if (old != nullptr) {
        entry = new TarEntry(old->rawName, old->rawNameLength);
        entry->SetDisplayName(old->displayName);
        // Mode, owner, type and the fields not interpreted stay; so do the
        // name fields as read.
        memcpy(entry->header, old->header, kTarBlockSize);
        // A link or sparse member replaced by a file's data is a file now.
        if (old->kind != kTarKindFile) entry->header[kTarTypeOffset] = kTarTypeFile;
        entry->nameKept = old->nameKept;
        entry->headerDirty = 1;
        entry->attributes = old->attributes;
    } else {
        ArchiveOemName stored(place.parts.name);
        if (!stored.storable) {
            ReportError(kFsOpCreateFile, kFileErrCannotMake);
            return kMemberWriteFailed;
        }
        if (node->rawPathLength + stored.Length() > kTarMaxNewPath) {
            ReportError(kFsOpCreateFile, kFileErrPathTooLong);
            return kMemberNameRefused;
        }
        entry = static_cast<TarEntry*>(CreateEntry(stored.Bytes(), stored.Length()));
        entry->InitNew(false);
    }
    entry->parentNode = node;

    const int64_t size = MemberFileSize(record);
    int32_t code = kCodecDamaged;
    if (size < 0) {
        ReportError(kFsOpCloseFile, kFileErrReadFault);
    } else if (size > kTarMaxMemberSize) {
        // The size field holds 11 octal digits.
        ReportError(kFsOpCloseFile, kFileErrTooLargeForFormat);
        delete entry;
        return kMemberWriteFailed;
    } else if (!BeginPackedSpool()) {
        code = kCodecWriteFailed;
        ReportError(kFsOpCloseFile, kFileErrWriteFault);
    } else {
        uint32_t crc = 0;
        code = StoreMember(record, size, &crc);
        if (code != kCodecComplete) {
            DropPackedSpool();
            ReportError(kFsOpCloseFile, code == kCodecWriteFailed ? kFileErrWriteFault : kFileErrReadFault);
        }
    }
    if (code != kCodecComplete) {
        delete entry;
        return code == kCodecWriteFailed ? kMemberWriteFailed : kMemberDamaged;
    }
    if (KeepPackedData(entry) != kCodecComplete) {
        delete entry;
        ReportError(kFsOpCloseFile, kFileErrWriteFault);
        return kMemberWriteFailed;
    }
    entry->packedSize = size;
    entry->unpackedSize = size;
    entry->time = record->time;

    // A new member adds its header; the new file needs room beside the old.
    const int64_t growth = entry->DataBlocks() - (old != nullptr ? old->DataBlocks() : -kTarBlockSize);
    archiveEnd_ += growth;
    if (growth > 0 && !TruncateContainer()) {
        archiveEnd_ -= growth;
        DeleteWithSpool(entry);
        ReportError(kFsOpCloseFile, kFileErrDiskFull);
        return kMemberWriteFailed;
    }
    // The header stores the name the entry shows, so it goes in under that
    // name or not at all; a replacement takes the old member's place.
    if (old != nullptr) DetachFromDirectory(old);
    if (node->InsertKeepingName(entry) < 0) {
        if (old != nullptr) node->InsertKeepingName(old);
        archiveEnd_ -= growth;
        DeleteWithSpool(entry);
        ReportError(kFsOpCloseFile, kFileErrExists);
        return kMemberWriteFailed;
    }
    if (old != nullptr) {
        // The extension headers in front of the member describe its
        // replacement as well.
        while (old->firstExtension != nullptr) old->firstExtension->AttachTo(entry);
        DeleteWithSpool(old);
    }
    headersInPlace_ = 0;
    NoteChange();
    return kMemberDone;
}

void TarArchive::PlanMember(ArchiveEntry* member, ArchiveWriteOrder* order) const {
    const TarEntry* entry = static_cast<const TarEntry*>(member);
    // An extension header goes in front of the member it describes.
    if (entry->owner != nullptr) return;
    for (TarEntry* extension = entry->firstExtension; extension != nullptr; extension = extension->nextExtension) {
        order->Add(extension);
    }
    order->Add(member);
}

int64_t TarArchive::PlannedSize() const {
    ArchiveWriteOrder order;
    BuildWriteOrder(&order);
    int64_t size = 0;
    for (int32_t i = 0; i < order.count; ++i) {
        size += kTarBlockSize + static_cast<const TarEntry*>(order.entries[i])->DataBlocks();
    }
    return size + TrailerBytes(trailingCount_);
}

int TarArchive::UpdateArchiveEnd() {
    const int64_t before = archiveEnd_;
    archiveEnd_ = PlannedSize();
    return archiveEnd_ <= before || TruncateContainer() ? 1 : 0;
}

int TarArchive::WriteMember(TarEntry* entry, int64_t* headerOffset) {
    FileStream* out = NewContainer();
    *headerOffset = out->Tell();
    if (entry->headerDirty) {
        uint8_t path[kTarMaxPath + 2];
        int32_t length = StoredPath(entry, path);
        entry->BuildHeader(path, length);
    }
    if (out->Write(entry->header, kTarBlockSize) != kTarBlockSize) return 0;
    const int64_t blocks = entry->DataBlocks();
    if (blocks > 0) {
        if (entry->dataOffset < 0) {
            if (!CopySpoolToContainer(entry->dataOffset, entry->unpackedSize, 0) ||
                !WriteZeros(out, blocks - entry->unpackedSize)) {
                return 0;
            }
        } else if (entry->dataOffset > kStoredNoPlaceDataOffset) {
            // As read, padding included (a link's data may be missing:
            // the walk checked that the blocks lie within the file).
            if (!CopyContainerToNew(entry->dataOffset, blocks)) return 0;
        } else if (!WriteZeros(out, blocks)) {
            return 0;
        }
    }
    return TakeTaskError(0) == kErrNone ? 1 : 0;
}

int TarArchive::WriteCommitTrailer() {
    FileStream* out = NewContainer();
    if (trailingCount_ > 0 && !CopySpoolToContainer(trailingSpool_, trailingCount_, 0)) return 0;
    if (!WriteZeros(out, TrailerBytes(trailingCount_) - trailingCount_)) return 0;
    return TakeTaskError(0) == kErrNone ? 1 : 0;
}

void TarArchive::MoveToNewPlaces() {
    for (int32_t i = 0; i < commitOrder_.count; ++i) commitOrder_.entries[i]->SetContainerList(nullptr);
    for (int32_t i = 0; i < commitOrder_.count; ++i) {
        TarEntry* entry = static_cast<TarEntry*>(commitOrder_.entries[i]);
        if (entry->dataOffset < 0) FreeSpool(SpoolOfDataOffset(entry->dataOffset));
        entry->dataOffset = commitOrder_.headerOffsets[i] + kTarBlockSize;
        entry->packedSize = entry->IsDirectory() ? 0 : entry->unpackedSize;
        entry->headerDirty = 0;
        entry->SetContainerList(&containerOrder_);
    }
}

int TarArchive::EndCommit(int written, int64_t fileEnd, int failureText) {
    return IsGzipWrapped() ? FinishWrappedCommit(written, fileEnd, failureText) : EndNewContainer(written, failureText);
}

int TarArchive::WriteCommitMember(int32_t index) {
    return WriteMember(static_cast<TarEntry*>(commitOrder_.entries[index]), &commitOrder_.headerOffsets[index]);
}

int TarArchive::CommitArchive() {
    // A change made while the write-back gave way makes the half-written
    // file stale.
    if (CommitInProgress() && commitSerial_ != changeSerial_) {
        AbandonWrappedCommit();
        AbandonNewContainer();
    }
    if (commitStep_ == kStepStart || !CommitInProgress()) {
        AbandonWrappedCommit();
        // The entries as written (each member's extension headers in front
        // of it), taken anew at every start.
        BuildWriteOrder(&commitOrder_);
        SetTaskError(kErrNone);
        if (!(IsGzipWrapped() ? BeginWrappedCommit() : BeginNewContainer())) {
            RefuseCommitStart(&commitOrder_, kTextTarCommitFailed);
            return 1;
        }
        commitStep_ = kStepMembers;
        commitCursor_ = 0;
    }
    int64_t fileEnd = 0;
    const int replaced = FinishCommit(commitOrder_.count, kTextTarCommitFailed, &fileEnd);
    if (replaced < 0) return 0;
    if (replaced) {
        MoveToNewPlaces();
        SettleAfterCommit(fileEnd, TrailerBytes(trailingCount_));
    }
    commitOrder_.Free();
    return 1;
}
