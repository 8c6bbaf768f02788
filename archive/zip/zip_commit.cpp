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
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "fs/native/file_stream.h"
#include "fs/containers/spool_store.h"

namespace {

constexpr int32_t kStepStart = 0;
constexpr int32_t kStepMembers = 1;

// The largest stored name the 16-bit length field takes.
constexpr int32_t kMaxStoredName = 0xFFFF;

bool ShouldBeWritten(const ArchiveEntry* entry) { return entry->dataOffset != kImplicitDataOffset; }

}  // namespace

int32_t ZipArchive::CollectWriteOrder(ZipEntry** order) const {
    int32_t used = 0;
    // Data already in the container keep their order; new and spooled
    // members follow in catalog order.
    for (int32_t i = 0; i < containerOrder_.Count(); ++i) {
        if (order != nullptr) order[used] = static_cast<ZipEntry*>(containerOrder_.GetAt(i));
        ++used;
    }
    for (int32_t n = 0; n < catalog_.Count(); ++n) {
        const SortedVector& members = static_cast<CatalogNode*>(catalog_.GetAt(n))->entries;
        for (int32_t i = 0; i < members.Count(); ++i) {
            ZipEntry* entry = static_cast<ZipEntry*>(members.GetAt(i));
            if (entry->containerList != nullptr || !ShouldBeWritten(entry)) continue;
            if (order != nullptr) order[used] = entry;
            ++used;
        }
    }
    for (int32_t i = 0; i < looseEntries_.Count(); ++i) {
        ZipEntry* entry = static_cast<ZipEntry*>(looseEntries_.GetAt(i));
        if (entry->containerList != nullptr || !ShouldBeWritten(entry)) continue;
        if (order != nullptr) order[used] = entry;
        ++used;
    }
    return used;
}

ZipEntry** ZipArchive::BuildWriteOrder(int32_t* count) {
    const int32_t total = CollectWriteOrder(nullptr);
    ZipEntry** order = static_cast<ZipEntry**>(MemAlloc(static_cast<ptrdiff_t>(total + 1) * sizeof(ZipEntry*)));
    *count = CollectWriteOrder(order);
    return order;
}

int ZipArchive::HasRoomForEntries(int32_t more) const {
    if (writeCount_ < 0) writeCount_ = CollectWriteOrder(nullptr);
    return writeCount_ + static_cast<int64_t>(more) <= kZipMaxEntries ? 1 : 0;
}

int64_t ZipArchive::PlannedCentralStart(ZipEntry** order, int32_t count) const {
    int64_t central = 0;
    for (int32_t i = 0; i < count; ++i) {
        const ZipEntry* entry = order[i];
        central += kZipCentralHeaderSize + static_cast<int64_t>(StoredNameLength(entry)) + entry->centralExtraLength +
                   entry->commentLength;
    }
    return archiveEnd_ - trailingCount_ - kZipEndRecordSize - central;
}

int64_t ZipArchive::PlannedCentralStart() {
    int32_t count = 0;
    ZipEntry** order = BuildWriteOrder(&count);
    const int64_t start = PlannedCentralStart(order, count);
    MemFree(order);
    return start;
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
    uint8_t* name = static_cast<uint8_t*>(MemAlloc(nameLength + 1));
    GetStoredName(entry, name);
    ZipLocalHeader header;
    entry->BuildLocalHeader(nameLength, &header);
    uint8_t fixed[kZipLocalHeaderSize];
    BuildZipLocalHeader(header, fixed);
    int ok = out->Write(fixed, kZipLocalHeaderSize) == kZipLocalHeaderSize &&
             out->Write(name, nameLength) == nameLength &&
             WriteSpoolBytes(entry->localExtra, entry->localExtraLength);
    MemFree(name);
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

int ZipArchive::WriteCentralDirectory(ZipEntry** order, int32_t count, const int64_t* localOffsets) {
    FileStream* out = NewContainer();
    const int64_t centralStart = out->Tell();
    for (int32_t i = 0; i < count; ++i) {
        ZipEntry* entry = order[i];
        const int32_t nameLength = StoredNameLength(entry);
        uint8_t* name = static_cast<uint8_t*>(MemAlloc(nameLength + 1));
        GetStoredName(entry, name);
        ZipCentralHeader header;
        entry->BuildCentralHeader(nameLength, localOffsets[i], &header);
        uint8_t fixed[kZipCentralHeaderSize];
        BuildZipCentralHeader(header, fixed);
        int ok = out->Write(fixed, kZipCentralHeaderSize) == kZipCentralHeaderSize &&
                 out->Write(name, nameLength) == nameLength &&
                 WriteSpoolBytes(entry->centralExtra, entry->centralExtraLength) &&
                 WriteSpoolBytes(entry->comment, entry->commentLength);
        MemFree(name);
        if (!ok) return 0;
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

void ZipArchive::MoveToNewPlaces(ZipEntry** order, int32_t count, const int64_t* localOffsets) {
    for (int32_t i = 0; i < count; ++i) order[i]->SetContainerList(nullptr);
    for (int32_t i = 0; i < count; ++i) {
        ZipEntry* entry = order[i];
        if (entry->dataOffset < 0 && entry->packedSize != 0) FreeSpool(SpoolOfDataOffset(entry->dataOffset));
        entry->dataOffset =
            localOffsets[i] + kZipLocalHeaderSize + StoredNameLength(entry) + entry->localExtraLength;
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
        MemFree(commitOrder_);
        MemFree(commitOffsets_);
        commitOrder_ = BuildWriteOrder(&commitCount_);
        commitOffsets_ = static_cast<int64_t*>(MemAlloc(static_cast<ptrdiff_t>(commitCount_ + 1) * sizeof(int64_t)));
        // An archive that would pass the offsets the records hold fails
        // before anything is copied, and says why.
        const bool tooLarge = PlannedCentralStart(commitOrder_, commitCount_) > kZipMaxValue32;
        int ok = !tooLarge && commitCount_ <= kZipMaxEntries && BeginNewContainer() &&
                 CopyContainerToNew(0, archiveStart_);
        if (!ok) {
            // Too many members or bytes for the records, or no new file.
            if (TakeTaskError(0) == kErrNone) SetTaskError(kErrWriteFailed);
            MemFree(commitOrder_);
            MemFree(commitOffsets_);
            commitOrder_ = nullptr;
            commitOffsets_ = nullptr;
            EndNewContainer(0, tooLarge ? kTextZipCommitTooLarge : kTextZipCommitFailed);
            return 1;
        }
        commitStep_ = kStepMembers;
        commitCursor_ = 0;
    }
    int ok = 1;
    while (ok && commitCursor_ < commitCount_) {
        const int32_t index = static_cast<int32_t>(commitCursor_);
        SetTaskError(kErrNone);
        ok = WriteMember(commitOrder_[index], &commitOffsets_[index]);
        ++commitCursor_;
        if (ok && commitCursor_ < commitCount_ && IsLockWaitedFor()) return 0;
    }
    if (ok) {
        SetTaskError(kErrNone);
        ok = WriteCentralDirectory(commitOrder_, commitCount_, commitOffsets_);
    }
    if (!ok && TakeTaskError(0) == kErrNone) SetTaskError(kErrWriteFailed);
    if (ok) SetTaskError(kErrNone);
    const int64_t fileEnd = ok ? NewContainer()->Tell() : 0;
    const int replaced = EndNewContainer(ok, kTextZipCommitFailed);
    if (replaced) {
        MoveToNewPlaces(commitOrder_, commitCount_, commitOffsets_);
        archiveEnd_ = fileEnd;
        headersInPlace_ = 1;
        tailOffset_ = commitCount_ > 0 ? commitOrder_[commitCount_ - 1]->dataOffset +
                                             commitOrder_[commitCount_ - 1]->packedSize +
                                             commitOrder_[commitCount_ - 1]->DescriptorBytes()
                                       : archiveStart_;
    }
    MemFree(commitOrder_);
    MemFree(commitOffsets_);
    commitOrder_ = nullptr;
    commitOffsets_ = nullptr;
    commitCount_ = 0;
    return 1;
}
