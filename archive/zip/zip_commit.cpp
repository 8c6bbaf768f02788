// The write-back: a new file beside the old one receives the bytes in front
// of the archive (a self-extractor stub), every member (local header,
// stored name, local extra field, data, and the data descriptor of members
// that have one), the central directory, the end record and the bytes that
// followed the old end record. Only a complete new file replaces the old
// one; after that the entries point at their data in the new file.
//
// Steps (commitStep_): 0 start, 1 members (commitCursor_ = next member),
// 2 central directory and end. Between members the write-back gives way to
// a task that waits for the archive; a change made meanwhile starts it over.
#include "archive/zip/zip_archive.h"
#include "foundation/tasks/task_error.h"
#include "fs/native/file_stream.h"
#include "fs/containers/spool_store.h"

namespace {

constexpr int32_t kStepStart = 0;
constexpr int32_t kStepMembers = 1;

// The largest stored name the 16-bit length field takes.
constexpr int32_t kMaxStoredName = 0xFFFF;

}  // namespace

int ZipArchive::HasRoomForEntries(int32_t more) const {
    if (writeCount_ < 0) writeCount_ = CountWriteOrder();
    return writeCount_ + static_cast<int64_t>(more) <= kZipMaxEntries ? 1 : 0;
}

int64_t ZipArchive::PlannedCentralStart(const ArchiveWriteOrder& order) const {
    int64_t central = 0;
    for (int32_t i = 0; i < order.count; ++i) {
        const ZipEntry* entry = static_cast<const ZipEntry*>(order.entries[i]);
        central += kZipCentralHeaderSize + static_cast<int64_t>(StoredNameLength(entry)) + entry->centralExtraLength +
                   entry->commentLength;
    }
    return archiveEnd_ - trailingCount_ - kZipEndRecordSize - central;
}

int64_t ZipArchive::PlannedCentralStart() {
    ArchiveWriteOrder order;
    BuildWriteOrder(&order);
    return PlannedCentralStart(order);
}

int ZipArchive::WriteSpoolBytes(int64_t spool, int32_t length) {
    if (length == 0) return 1;
    return CopySpoolToContainer(spool, length, 0);
}

int ZipArchive::WriteMember(ZipEntry* entry, int64_t* localOffset) {
    FileStream* out = NewContainer();
    const int32_t nameLength = StoredNameLength(entry);
    *localOffset = out->Tell();
    if (!entry->FitsRecords() || nameLength > kMaxStoredName || *localOffset > kZipMaxValue32) return 0;
    const ArchiveBytes name(nameLength + 1);
    GetStoredName(entry, name.Data());
    ZipLocalHeader header;
    entry->BuildLocalHeader(nameLength, &header);
    uint8_t fixed[kZipLocalHeaderSize];
    BuildZipLocalHeader(header, fixed);
    int ok = out->Write(fixed, kZipLocalHeaderSize) == kZipLocalHeaderSize &&
             out->Write(name.Data(), nameLength) == nameLength &&
             WriteSpoolBytes(entry->localExtra, entry->localExtraLength);
    if (ok && entry->packedSize > 0) {
        ok = entry->dataOffset < 0 ? CopySpoolToContainer(entry->dataOffset, entry->packedSize, 0)
                                   : CopyContainerToNew(entry->dataOffset, entry->packedSize);
    }
    if (ok && entry->DescriptorBytes() != 0) {
        // Kept so that members written by streaming tools stay as they were
        // (their password check byte depends on it).
        ZipDescriptor descriptor = {entry->crc, static_cast<uint32_t>(entry->packedSize),
                                    static_cast<uint32_t>(entry->unpackedSize)};
        uint8_t bytes[kZipDescriptorSize];
        BuildZipDescriptor(descriptor, bytes);
        ok = out->Write(bytes, kZipDescriptorSize) == kZipDescriptorSize;
    }
    return ok && TakeTaskError(0) == kErrNone;
}

int ZipArchive::WriteCommitMember(int32_t index) {
    return WriteMember(static_cast<ZipEntry*>(commitOrder_.entries[index]), &commitOrder_.headerOffsets[index]);
}

int ZipArchive::WriteCommitTrailer() {
    FileStream* out = NewContainer();
    const int32_t count = commitOrder_.count;
    const int64_t centralStart = out->Tell();
    for (int32_t i = 0; i < count; ++i) {
        ZipEntry* entry = static_cast<ZipEntry*>(commitOrder_.entries[i]);
        const int32_t nameLength = StoredNameLength(entry);
        const ArchiveBytes name(nameLength + 1);
        GetStoredName(entry, name.Data());
        ZipCentralHeader header;
        entry->BuildCentralHeader(nameLength, commitOrder_.headerOffsets[i], &header);
        uint8_t fixed[kZipCentralHeaderSize];
        BuildZipCentralHeader(header, fixed);
        if (out->Write(fixed, kZipCentralHeaderSize) != kZipCentralHeaderSize ||
            out->Write(name.Data(), nameLength) != nameLength ||
            !WriteSpoolBytes(entry->centralExtra, entry->centralExtraLength) ||
            !WriteSpoolBytes(entry->comment, entry->commentLength)) {
            return 0;
        }
    }
    const int64_t centralSize = out->Tell() - centralStart;
    if (centralStart > kZipMaxValue32 || centralSize > kZipMaxValue32) return 0;
    ZipEndRecord record = {0, 0, static_cast<uint16_t>(count), static_cast<uint16_t>(count),
                           static_cast<uint32_t>(centralSize), static_cast<uint32_t>(centralStart),
                           endCommentLength_};
    uint8_t fixed[kZipEndRecordSize];
    BuildZipEndRecord(record, fixed);
    if (out->Write(fixed, kZipEndRecordSize) != kZipEndRecordSize) return 0;
    if (trailingCount_ != 0 && !CopySpoolToContainer(trailingSpool_, trailingCount_, 0)) return 0;
    return TakeTaskError(0) == kErrNone ? 1 : 0;
}

void ZipArchive::MoveToNewPlaces() {
    for (int32_t i = 0; i < commitOrder_.count; ++i) commitOrder_.entries[i]->SetContainerList(nullptr);
    for (int32_t i = 0; i < commitOrder_.count; ++i) {
        ZipEntry* entry = static_cast<ZipEntry*>(commitOrder_.entries[i]);
        if (entry->dataOffset < 0 && entry->packedSize != 0) FreeSpool(SpoolOfDataOffset(entry->dataOffset));
        entry->dataOffset = commitOrder_.headerOffsets[i] + kZipLocalHeaderSize + StoredNameLength(entry) +
                            entry->localExtraLength;
        entry->SetContainerList(&containerOrder_);
    }
}

int ZipArchive::CommitArchive() {
    ForgetWriteCount();
    // A change made while the write-back gave way makes the half-written
    // file stale.
    if (CommitInProgress() && commitSerial_ != changeSerial_) AbandonNewContainer();
    if (commitStep_ == kStepStart) {
        // A fresh start (also after a change made while the write-back gave
        // way): the order is taken anew.
        BuildWriteOrder(&commitOrder_);
        // An archive that would pass the offsets the records hold fails
        // before anything is copied, and says why.
        const bool tooLarge = PlannedCentralStart(commitOrder_) > kZipMaxValue32;
        int ok = !tooLarge && commitOrder_.count <= kZipMaxEntries && BeginNewContainer() &&
                 CopyContainerToNew(0, archiveStart_);
        if (!ok) {
            // Too many members or bytes for the records, or no new file.
            RefuseCommitStart(&commitOrder_, tooLarge ? kTextZipCommitTooLarge : kTextZipCommitFailed);
            return 1;
        }
        commitStep_ = kStepMembers;
        commitCursor_ = 0;
    }
    int64_t fileEnd = 0;
    const int replaced = FinishCommit(commitOrder_.count, kTextZipCommitFailed, &fileEnd);
    // Another task waiting for the archive goes first.
    if (replaced < 0) return 0;
    if (replaced) {
        MoveToNewPlaces();
        archiveEnd_ = fileEnd;
        headersInPlace_ = 1;
        const int32_t count = commitOrder_.count;
        const ZipEntry* last = count > 0 ? static_cast<const ZipEntry*>(commitOrder_.entries[count - 1]) : nullptr;
        tailOffset_ = last != nullptr ? last->dataOffset + last->packedSize + last->DescriptorBytes() : archiveStart_;
    }
    commitOrder_.Free();
    return 1;
}
