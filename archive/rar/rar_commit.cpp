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

}  // namespace

int32_t RarArchive::BuildEntryHeader(const RarEntry* entry, const uint8_t* directory, int32_t directoryLength,
                                     const uint8_t* name, int32_t nameLength, uint8_t* out) const {
    RarFileFields fields = {};
    const bool isDirectory = entry->IsDirectory();
    fields.flags = entry->flags;
    fields.packedSize = static_cast<uint32_t>(DataBytes(entry));
    fields.unpackedSize = isDirectory ? 0 : static_cast<uint32_t>(entry->unpackedSize);
    // The catalog holds OEM names: a Win32 header built anew is a DOS one.
    fields.host = entry->host == kRarHostWin32 ? static_cast<uint8_t>(kRarHostDos) : entry->host;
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

int64_t RarArchive::PlannedSize() const {
    ArchiveWriteOrder order;
    BuildWriteOrder(&order);
    int64_t size = markerOffset_ + kRarMarkerBytes + mainLength_ + leading_.total + end_.total;
    for (int32_t i = 0; i < order.count; ++i) {
        const RarEntry* entry = static_cast<const RarEntry*>(order.entries[i]);
        const int32_t header = NextHeaderLength(entry);
        if (header < 0) return -1;
        size += header + DataBytes(entry) + entry->following.total;
    }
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
    return WriteMember(static_cast<RarEntry*>(commitOrder_.entries[index]), &commitOrder_.headerOffsets[index],
                       &commitOrder_.headerLengths[index]);
}

int RarArchive::WriteCommitTrailer() {
    commitEndAt_ = NewContainer()->Tell();
    if (!CopyKept(end_)) return 0;
    return TakeTaskError(0) == kErrNone ? 1 : 0;
}

void RarArchive::MoveToNewPlaces() {
    for (int32_t i = 0; i < commitOrder_.count; ++i) commitOrder_.entries[i]->SetContainerList(nullptr);
    for (int32_t i = 0; i < commitOrder_.count; ++i) {
        RarEntry* entry = static_cast<RarEntry*>(commitOrder_.entries[i]);
        if (entry->dataOffset < 0) FreeSpool(SpoolOfDataOffset(entry->dataOffset));
        entry->headerOffset = commitOrder_.headerOffsets[i];
        entry->headerLength = commitOrder_.headerLengths[i];
        entry->dataOffset = entry->headerOffset + entry->headerLength;
        entry->headerDirty = 0;
        entry->following.SettleAt(entry->dataOffset + DataBytes(entry));
        entry->SetContainerList(&containerOrder_);
    }
    leading_.SettleAt(commitLeadingAt_);
    end_.SettleAt(commitEndAt_);
}

int RarArchive::StartCommit() {
    BuildWriteOrder(&commitOrder_);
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
    commitOrder_.Free();
    EndNewContainer(0, kTextRarCommitFailed);
    return 0;
}

int RarArchive::CommitArchive() {
    // A change made while the write-back gave way makes the half-written
    // file stale.
    if (CommitInProgress() && commitSerial_ != changeSerial_) AbandonNewContainer();
    if ((commitStep_ == kStepStart || !CommitInProgress()) && !StartCommit()) return 1;
    const int ok = WriteCommitMembers(commitOrder_.count);
    if (ok < 0) return 0;
    const int64_t fileEnd = ok ? NewContainer()->Tell() : 0;
    if (EndNewContainer(ok, kTextRarCommitFailed)) {
        MoveToNewPlaces();
        SettleAfterCommit(fileEnd, end_.total);
    }
    commitOrder_.Free();
    return 1;
}
