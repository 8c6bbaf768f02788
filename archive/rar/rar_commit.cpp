// The write-back of a RAR archive into a new file: the program in front and
// the marker, the main header (its flags as kept, its CRC in the form it
// was read in), the blocks before the first member, every member in
// container order with the blocks that followed it (unchanged members
// copied with their header as read, changed ones under a header built
// anew), new members, and last the end block, so that readers that stop
// there still see the new members.
#include <cstring>

#include "archive/codec/rar/rar_codec.h"
#include "archive/rar/rar_archive.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "fs/containers/spool_store.h"
#include "fs/native/file_stream.h"

namespace {

constexpr int kTextRarCommitFailed = 865;
constexpr int32_t kStepStart = 0;
constexpr int32_t kStepMembers = 1;

bool ShouldBeWritten(const ArchiveEntry* entry) { return entry->dataOffset != kImplicitDataOffset; }

bool KeepsItsBytes(const RarEntry* entry) {
    return !entry->headerDirty && entry->dataOffset > kStoredNoPlaceDataOffset;
}

int64_t DataBytes(const RarEntry* entry) { return entry->IsDirectory() ? 0 : entry->packedSize; }

uint32_t HeaderTime(const RarEntry* entry) {
    if (entry->timeKept) return entry->dosTime;
    uint16_t timeWord = 0;
    uint16_t dateWord = 0;
    entry->time.GetDosDateTime(&timeWord, &dateWord);
    return static_cast<uint32_t>(timeWord) | static_cast<uint32_t>(dateWord) << 16;
}

int32_t CollectWriteOrder(const SortedVector& containerOrder, const SortedVector& catalog, RarEntry** order) {
    int32_t used = 0;
    for (int32_t i = 0; i < containerOrder.Count(); ++i) {
        if (order != nullptr) order[used] = static_cast<RarEntry*>(containerOrder.GetAt(i));
        ++used;
    }
    // New members follow in catalog order (a directory before its members).
    for (int32_t n = 0; n < catalog.Count(); ++n) {
        const SortedVector& members = static_cast<CatalogNode*>(catalog.GetAt(n))->entries;
        for (int32_t i = 0; i < members.Count(); ++i) {
            RarEntry* entry = static_cast<RarEntry*>(members.GetAt(i));
            if (entry->containerList != nullptr || !ShouldBeWritten(entry)) continue;
            if (order != nullptr) order[used] = entry;
            ++used;
        }
    }
    return used;
}

}  // namespace

int32_t RarArchive::BuildEntryHeader(const RarEntry* entry, const uint8_t* directory, int32_t directoryLength,
                                     const uint8_t* name, int32_t nameLength, uint8_t* out) const {
    RarFileFields fields = {};
    const bool isDirectory = entry->IsDirectory();
    fields.flags = entry->flags;
    fields.packedSize = static_cast<uint32_t>(DataBytes(entry));
    fields.unpackedSize = isDirectory ? 0 : static_cast<uint32_t>(entry->unpackedSize);
    fields.host = entry->host;
    fields.dataCrc = isDirectory ? 0 : entry->crc;
    fields.dosTime = HeaderTime(entry);
    fields.version = entry->version;
    fields.method = entry->method;
    fields.attributes = entry->storedAttributes;
    fields.crcForm = entry->crcForm;
    fields.directoryPath = directory;
    fields.directoryLength = directoryLength;
    fields.name = name;
    fields.nameLength = nameLength;
    fields.nameTail = entry->nameTail;
    fields.nameTailLength = entry->nameTailLength;
    fields.extra = entry->extra;
    fields.extraLength = entry->extraLength;
    return BuildRarFileHeader(fields, out);
}

int32_t RarArchive::BuildEntryHeader(const RarEntry* entry, uint8_t* out) const {
    const CatalogNode* parent = entry->parentNode;
    const int32_t directoryLength = parent != nullptr ? parent->rawPathLength : 0;
    return BuildEntryHeader(entry, directoryLength > 0 ? parent->rawPath : nullptr, directoryLength, entry->rawName,
                            entry->rawNameLength, out);
}

int32_t RarArchive::NextHeaderLength(const RarEntry* entry) const {
    return KeepsItsBytes(entry) ? entry->headerLength : BuildEntryHeader(entry, buffer_);
}

RarEntry** RarArchive::BuildWriteOrder(int32_t* count) const {
    const int32_t total = CollectWriteOrder(containerOrder_, catalog_, nullptr);
    RarEntry** order = static_cast<RarEntry**>(MemAlloc(static_cast<ptrdiff_t>(total + 1) * sizeof(RarEntry*)));
    *count = CollectWriteOrder(containerOrder_, catalog_, order);
    return order;
}

int64_t RarArchive::PlannedSize() const {
    int32_t count = 0;
    RarEntry** order = BuildWriteOrder(&count);
    int64_t size = markerOffset_ + kRarMarkerBytes + mainLength_ + leading_.total + end_.total;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t header = NextHeaderLength(order[i]);
        if (header < 0) {
            MemFree(order);
            return -1;
        }
        size += header + DataBytes(order[i]) + order[i]->following.total;
    }
    MemFree(order);
    return size;
}

int RarArchive::UpdateArchiveEnd() {
    const int64_t before = archiveEnd_;
    const int64_t planned = PlannedSize();
    if (planned < 0) return 0;
    archiveEnd_ = planned;
    return archiveEnd_ <= before || TruncateContainer() ? 1 : 0;
}

int RarArchive::CopyKept(const RarKeptBlocks& blocks) {
    for (int32_t i = 0; i < blocks.count; ++i) {
        if (!CopyContainerToNew(blocks.offsets[i], blocks.lengths[i])) return 0;
    }
    return 1;
}

int RarArchive::WriteMember(RarEntry* entry, int64_t* headerOffset, int32_t* headerLength) {
    FileStream* out = NewContainer();
    *headerOffset = out->Tell();
    if (KeepsItsBytes(entry)) {
        *headerLength = entry->headerLength;
        if (!CopyContainerToNew(entry->headerOffset, entry->headerLength + DataBytes(entry))) return 0;
    } else {
        const int32_t length = BuildEntryHeader(entry, buffer_);
        *headerLength = length;
        if (length < 0 || out->Write(buffer_, length) != length) return 0;
        const int64_t data = DataBytes(entry);
        if (data > 0) {
            if (entry->dataOffset < 0) {
                if (!CopySpoolToContainer(entry->dataOffset, data, 0)) return 0;
            } else if (!CopyContainerToNew(entry->dataOffset, data)) {
                return 0;
            }
        }
    }
    if (!CopyKept(entry->following)) return 0;
    return TakeTaskError(0) == kErrNone ? 1 : 0;
}

int RarArchive::WriteCommitMember(int32_t index) {
    return WriteMember(commitWritten_[index], &commitOffsets_[index], &commitLengths_[index]);
}

int RarArchive::WriteCommitTrailer() {
    commitEndAt_ = NewContainer()->Tell();
    if (!CopyKept(end_)) return 0;
    return TakeTaskError(0) == kErrNone ? 1 : 0;
}

void RarArchive::FreeCommitOrder() {
    MemFree(commitWritten_);
    MemFree(commitOffsets_);
    MemFree(commitLengths_);
    commitWritten_ = nullptr;
    commitOffsets_ = nullptr;
    commitLengths_ = nullptr;
    commitTotal_ = 0;
}

void RarArchive::MoveToNewPlaces() {
    for (int32_t i = 0; i < commitTotal_; ++i) commitWritten_[i]->SetContainerList(nullptr);
    for (int32_t i = 0; i < commitTotal_; ++i) {
        RarEntry* entry = commitWritten_[i];
        if (entry->dataOffset < 0) FreeSpool(SpoolOfDataOffset(entry->dataOffset));
        entry->headerOffset = commitOffsets_[i];
        entry->headerLength = commitLengths_[i];
        entry->dataOffset = commitOffsets_[i] + commitLengths_[i];
        entry->headerDirty = 0;
        entry->following.SettleAt(entry->dataOffset + DataBytes(entry));
        entry->SetContainerList(&containerOrder_);
    }
    leading_.SettleAt(commitLeadingAt_);
    end_.SettleAt(commitEndAt_);
}

int RarArchive::StartCommit() {
    FreeCommitOrder();
    commitWritten_ = BuildWriteOrder(&commitTotal_);
    const ptrdiff_t slots = static_cast<ptrdiff_t>(commitTotal_) + 1;
    commitOffsets_ = static_cast<int64_t*>(MemAlloc(slots * static_cast<ptrdiff_t>(sizeof(int64_t))));
    commitLengths_ = static_cast<int32_t*>(MemAlloc(slots * static_cast<ptrdiff_t>(sizeof(int32_t))));
    SetTaskError(kErrNone);
    // The program in front and the marker stay as they were.
    if (BeginNewContainer() && CopyContainerToNew(0, markerOffset_ + kRarMarkerBytes) &&
        NewContainer()->Write(mainHeader_, mainLength_) == mainLength_) {
        commitLeadingAt_ = NewContainer()->Tell();
        if (CopyKept(leading_) && TakeTaskError(0) == kErrNone) {
            commitStep_ = kStepMembers;
            return 1;
        }
    }
    if (TakeTaskError(0) == kErrNone) SetTaskError(kErrWriteFailed);
    FreeCommitOrder();
    EndNewContainer(0, kTextRarCommitFailed);
    return 0;
}

int RarArchive::CommitArchive() {
    // A change made while the write-back gave way makes the half-written
    // file stale.
    if (CommitInProgress() && commitSerial_ != changeSerial_) AbandonNewContainer();
    if ((commitStep_ == kStepStart || !CommitInProgress()) && !StartCommit()) return 1;
    const int ok = WriteCommitMembers(commitTotal_);
    if (ok < 0) return 0;
    const int64_t fileEnd = ok ? NewContainer()->Tell() : 0;
    if (EndNewContainer(ok, kTextRarCommitFailed)) {
        MoveToNewPlaces();
        SettleAfterCommit(fileEnd, end_.total);
    }
    FreeCommitOrder();
    return 1;
}
