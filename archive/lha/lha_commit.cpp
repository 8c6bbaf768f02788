// The write-back of an LHA archive into a new file: the program in front
// (with its hidden member), then every member in container order (those
// nobody changed copied with their header as read, changed ones under a
// header built anew, with their data from the old file or their spool),
// new members behind them, and the bytes that followed the last member.
#include <cstring>

#include "archive/lha/lha_archive.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "fs/containers/spool_store.h"
#include "fs/native/file_stream.h"

namespace {

constexpr int kTextLhaCommitFailed = 868;
// Steps of the write-back (commitStep_); commitCursor_ is the next entry.
constexpr int32_t kStepStart = 0;
constexpr int32_t kStepMembers = 1;
// An archive read without an end mark gets one.
constexpr uint8_t kEndMark = 0;

// The header and data bytes as read can be copied unchanged.
bool KeepsItsBytes(const LhaEntry* entry) {
    return !entry->headerDirty && entry->dataOffset > kStoredNoPlaceDataOffset;
}

bool IsDirectoryMember(const LhaEntry* entry) { return entry->method == kLhaMethodDirectory; }

int64_t DataBytes(const LhaEntry* entry) { return IsDirectoryMember(entry) ? 0 : entry->packedSize; }

int64_t TrailerBytes(int64_t trailingCount) { return trailingCount > 0 ? trailingCount : 1; }

uint32_t HeaderTimeStamp(const LhaEntry* entry, int32_t level) {
    if (entry->timeKept) return entry->timeStamp;
    if (level == 2) {
        uint32_t seconds = 0;
        entry->time.GetUnixTime(&seconds);
        return seconds;
    }
    uint16_t timeWord = 0;
    uint16_t dateWord = 0;
    entry->time.GetDosDateTime(&timeWord, &dateWord);
    return static_cast<uint32_t>(timeWord) | static_cast<uint32_t>(dateWord) << 16;
}

}  // namespace

int32_t LhaArchive::BuildEntryHeader(const LhaEntry* entry, const uint8_t* directory, int32_t directoryLength,
                                     const uint8_t* name, int32_t nameLength, uint8_t* out) const {
    LhaHeaderFields fields;
    fields.level = entry->headerLevel;
    fields.levelByte = entry->levelByte;
    memcpy(fields.method, entry->methodId, kLhaMethodBytes);
    fields.directory = IsDirectoryMember(entry);
    fields.packedSize = static_cast<uint64_t>(DataBytes(entry));
    fields.unpackedSize = fields.directory ? 0 : static_cast<uint64_t>(entry->unpackedSize);
    fields.timeStamp = HeaderTimeStamp(entry, entry->headerLevel);
    fields.attributes = static_cast<uint8_t>(entry->attributes);
    fields.crc = entry->crc16;
    fields.osId = entry->osId;
    fields.information = entry->information;
    fields.extra = entry->extra;
    fields.extraLength = entry->extraLength;
    fields.kept = entry->kept;
    fields.keptLength = entry->keptLength;
    fields.directoryPath = directory;
    fields.directoryLength = directoryLength;
    fields.name = name;
    fields.nameLength = nameLength;
    if (entry->nameTailLength == 0) return BuildLhaHeader(fields, out);
    // The comment behind the name's zero byte goes with the name.
    uint8_t* whole = static_cast<uint8_t*>(MemAlloc(nameLength + entry->nameTailLength));
    memcpy(whole, name, static_cast<size_t>(nameLength));
    memcpy(whole + nameLength, entry->nameTail, static_cast<size_t>(entry->nameTailLength));
    fields.name = whole;
    fields.nameLength = nameLength + entry->nameTailLength;
    const int32_t length = BuildLhaHeader(fields, out);
    MemFree(whole);
    return length;
}

int32_t LhaArchive::BuildEntryHeader(const LhaEntry* entry, uint8_t* out) const {
    const CatalogNode* parent = entry->parentNode;
    const int32_t directoryLength = parent != nullptr ? parent->rawPathLength : 0;
    return BuildEntryHeader(entry, directoryLength > 0 ? parent->rawPath : nullptr, directoryLength, entry->rawName,
                            entry->rawNameLength, out);
}

int32_t LhaArchive::NextHeaderLength(const LhaEntry* entry) const {
    return KeepsItsBytes(entry) ? entry->headerLength : BuildEntryHeader(entry, buffer_);
}

int64_t LhaArchive::PlannedSize() const {
    ArchiveWriteOrder order;
    BuildWriteOrder(&order);
    int64_t size = archiveStart_;
    for (int32_t i = 0; i < order.count; ++i) {
        const LhaEntry* entry = static_cast<const LhaEntry*>(order.entries[i]);
        const int32_t header = NextHeaderLength(entry);
        if (header < 0) return -1;
        size += header + DataBytes(entry);
    }
    return size + TrailerBytes(trailingCount_);
}

int LhaArchive::UpdateArchiveEnd() {
    const int64_t before = archiveEnd_;
    const int64_t planned = PlannedSize();
    if (planned < 0) return 0;
    archiveEnd_ = planned;
    return archiveEnd_ <= before || TruncateContainer() ? 1 : 0;
}

int LhaArchive::WriteMember(LhaEntry* entry, int64_t* headerOffset, int32_t* headerLength) {
    FileStream* out = NewContainer();
    *headerOffset = out->Tell();
    if (KeepsItsBytes(entry)) {
        *headerLength = entry->headerLength;
        if (!CopyContainerToNew(entry->headerOffset, entry->headerLength + DataBytes(entry))) return 0;
        return TakeTaskError(0) == kErrNone ? 1 : 0;
    }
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
    return TakeTaskError(0) == kErrNone ? 1 : 0;
}

int LhaArchive::WriteCommitTrailer() {
    if (trailingCount_ > 0) {
        if (!CopySpoolToContainer(trailingSpool_, trailingCount_, 0)) return 0;
    } else if (NewContainer()->Write(&kEndMark, 1) != 1) {
        return 0;
    }
    return TakeTaskError(0) == kErrNone ? 1 : 0;
}

void LhaArchive::MoveToNewPlaces() {
    for (int32_t i = 0; i < commitOrder_.count; ++i) commitOrder_.entries[i]->SetContainerList(nullptr);
    for (int32_t i = 0; i < commitOrder_.count; ++i) {
        LhaEntry* entry = static_cast<LhaEntry*>(commitOrder_.entries[i]);
        if (entry->dataOffset < 0) FreeSpool(SpoolOfDataOffset(entry->dataOffset));
        entry->headerOffset = commitOrder_.headerOffsets[i];
        entry->headerLength = commitOrder_.headerLengths[i];
        entry->dataOffset = entry->headerOffset + entry->headerLength;
        entry->headerDirty = 0;
        entry->SetContainerList(&containerOrder_);
    }
}

int LhaArchive::WriteCommitMember(int32_t index) {
    return WriteMember(static_cast<LhaEntry*>(commitOrder_.entries[index]), &commitOrder_.headerOffsets[index],
                       &commitOrder_.headerLengths[index]);
}

int LhaArchive::StartCommit() {
    BuildWriteOrder(&commitOrder_);
    SetTaskError(kErrNone);
    // The program in front, with the member it hides, stays as it was.
    if (BeginNewContainer() && (archiveStart_ == 0 || CopyContainerToNew(0, archiveStart_))) {
        commitStep_ = kStepMembers;
        return 1;
    }
    if (TakeTaskError(0) == kErrNone) SetTaskError(kErrWriteFailed);
    commitOrder_.Free();
    EndNewContainer(0, kTextLhaCommitFailed);
    return 0;
}

int LhaArchive::CommitArchive() {
    // A change made while the write-back gave way makes the half-written
    // file stale.
    if (CommitInProgress() && commitSerial_ != changeSerial_) AbandonNewContainer();
    if ((commitStep_ == kStepStart || !CommitInProgress()) && !StartCommit()) return 1;
    const int ok = WriteCommitMembers(commitOrder_.count);
    // Another task waiting for the archive goes first.
    if (ok < 0) return 0;
    const int64_t fileEnd = ok ? NewContainer()->Tell() : 0;
    if (EndNewContainer(ok, kTextLhaCommitFailed)) {
        MoveToNewPlaces();
        SettleAfterCommit(fileEnd, TrailerBytes(trailingCount_));
    }
    commitOrder_.Free();
    return 1;
}
