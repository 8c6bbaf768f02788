/*
 * Keeps a catalog of members whose header sits directly before their data, and turns catalog
 * changes into a complete new container. Reading records each member's place in the container;
 * adding packs a file into a spool and puts its entry in the catalog; attribute changes only mark
 * a header for rebuilding. The commit writes entries in order, copying untouched ones and building
 * new headers for the rest, then points the entries at their new places. Two fields steer this:
 * headerDirty, and dataOffset, which is negative for data in a spool. headerBuffer_ is scratch
 * space shared by reading, checking, sizing and writing, so its content does not survive such a
 * call.
 */
#include "archive/archive_header_first.h"

#include "archive/codec/codec_result.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "fs/containers/spool_store.h"
#include "fs/file_errors.h"
#include "fs/native/file_stream.h"

namespace {

// Steps of the write-back (commitStep_); commitCursor_ is the next entry.
constexpr int32_t kStepStart = 0;
// The front of the new file is written. A commit that gave way and is called again goes on with
// the members from here.
constexpr int32_t kStepMembers = 1;

bool IsWritten(const ArchiveEntry* entry) { return entry->dataOffset != kImplicitDataOffset; }

// The header and data bytes as read can be copied unchanged.
bool KeepsItsBytes(const HeaderFirstEntry* entry) {
    // Both tests are needed: a directory that has just stopped being implicit carries
    // kStoredNoPlaceDataOffset, and spooled data has no old header in front of it, so neither can
    // be copied from the container.
    return !entry->headerDirty && entry->dataOffset > kStoredNoPlaceDataOffset;
}

}  // namespace

// An entry starts dirty and without a place, so a member being added gets a header built.
// PlaceReadMember clears the mark for members that came from the container.
HeaderFirstEntry::HeaderFirstEntry(const uint8_t* raw, int32_t length)
    : ArchiveEntry(raw, length), headerOffset(0), headerLength(0), headerDirty(1) {}

HeaderFirstEntry::~HeaderFirstEntry() {
    SetContainerList(nullptr);
    // A negative offset encodes a spool, which this entry owns until MoveToNewPlaces frees it and
    // sets a container offset.
    if (dataOffset < 0) FreeSpool(SpoolOfDataOffset(dataOffset));
}

void HeaderFirstEntry::CopyKeptBytes(const HeaderFirstEntry&) {}

bool HeaderFirstEntry::HoldsNoData() const { return IsDirectory(); }

void KeptBytes::Assign(const uint8_t* bytes, int32_t length) {
    // The copy is made before the old bytes are freed, so the source may be the bytes already
    // held. If no copy results, the length becomes 0 and never describes a null pointer.
    uint8_t* copy = CopyBytes(bytes, length);
    MemFree(data_);
    data_ = copy;
    length_ = copy != nullptr ? length : 0;
}

HeaderFirstArchive::HeaderFirstArchive(const RcString& rootPath, FileStream* container, int32_t headerBufferBytes,
                                       int32_t headerRecordBytes)
    : DeflateCodecArchive(rootPath, container),
      headerBuffer_(static_cast<uint8_t*>(MemAlloc(headerBufferBytes))),
      headerRefusal_(kFileErrDiskFull) {
    if (headerRecordBytes > 0) headerRecord_.Reset(headerRecordBytes);
}

HeaderFirstArchive::~HeaderFirstArchive() { MemFree(headerBuffer_); }

FileSystem* HeaderFirstArchive::OpenRead(HeaderFirstArchive* archive) {
    SetTaskError(kErrNone);
    // The constructor cannot report a failed allocation, so it is checked here, before ReadArchive
    // uses the buffers. A record length of 0 means the format asked for no record; a length with
    // null data means the memory was not had.
    const bool memoryHad = archive->window_ != nullptr && archive->headerBuffer_ != nullptr &&
                           (archive->headerRecord_.Length() == 0 || archive->headerRecord_.Data() != nullptr);
    if (!memoryHad) SetTaskError(kErrOutOfMemory);
    return KeepOpened(archive, memoryHad ? archive->ReadArchive() : 0);
}

void HeaderFirstArchive::PlaceReadMember(HeaderFirstEntry* entry, int64_t offset, int32_t length,
                                         int32_t prefixLength, bool confined) {
    entry->headerOffset = offset;
    entry->headerLength = length;
    entry->headerDirty = 0;
    // Data follow the header without a gap: a header of 40 bytes at offset 100 puts the data at
    // 140. WriteMember relies on this when it copies both in one run.
    entry->dataOffset = offset + length;
    entry->rawPrefixLength = prefixLength;
    // The entry's constructor showed the name; a path confined to the
    // target counts as changed too.
    if (confined) entry->nameChangedForSafety = 1;
    entry->SetContainerList(&containerOrder_);
}

void HeaderFirstArchive::CatalogReadMember(HeaderFirstEntry* entry, const uint8_t* path, int32_t prefixLength,
                                           int32_t length, bool directory) {
    if (directory) {
        AddDirectoryToCatalog(entry, path, prefixLength, length);
    } else {
        AddToCatalog(entry, 0, path, prefixLength, length, nullptr);
    }
}

// The count must not exceed the headerBufferBytes given to the constructor, as it is not limited
// here.
int64_t HeaderFirstArchive::ReadHeaderBytes(int64_t offset, int64_t count) {
    return ReadContainerAt(offset, headerBuffer_, static_cast<int32_t>(count));
}

void HeaderFirstArchive::MarkHeaderChanged(ArchiveEntry* entry) {
    static_cast<HeaderFirstEntry*>(entry)->headerDirty = 1;
}

int32_t HeaderFirstArchive::CheckStoredPlace(const ArchiveEntry* entry, const uint8_t* directoryPath,
                                             int32_t directoryLength, const uint8_t* name, int32_t nameLength, int) {
    // An implicit directory has no header to build.
    if (!IsWritten(entry)) return 0;
    const HeaderFirstEntry* member = static_cast<const HeaderFirstEntry*>(entry);
    const StoredPlace place = {directoryPath, directoryLength, name, nameLength};
    // A trial build: only the sign of the length matters, and the entry itself stays unchanged.
    // The caller thus learns before a rename or move whether the format can hold the new path.
    return BuildPlacedHeader(member, place, headerBuffer_) >= 0 ? 0 : headerRefusal_;
}

void HeaderFirstArchive::StoreAttributes(HeaderFirstEntry* entry, int32_t attributes) {
    entry->attributes = attributes;
}

int64_t HeaderFirstArchive::MemberDataBytes(const HeaderFirstEntry* entry) {
    return entry->HoldsNoData() ? 0 : entry->packedSize;
}

int64_t HeaderFirstArchive::FrontBytes() const { return archiveStart_; }

int HeaderFirstArchive::WriteCommitFront() { return archiveStart_ == 0 || CopyContainerToNew(0, archiveStart_); }

int64_t HeaderFirstArchive::MemberTailBytes(const HeaderFirstEntry*) const { return 0; }

int HeaderFirstArchive::WriteMemberTail(const HeaderFirstEntry*) { return 1; }

void HeaderFirstArchive::SettleMemberTail(HeaderFirstEntry*) {}

void HeaderFirstArchive::SettleNewPlaces() {}

void HeaderFirstArchive::TakeOverMember(HeaderFirstEntry*, HeaderFirstEntry*) {}

int HeaderFirstArchive::RefuseAdding(const FileNameString&) { return kMemberDone; }

void HeaderFirstArchive::StartPackedSpool(HeaderFirstEntry*) {}

// Changes attributes in the catalog only; the container follows at the next commit. A nonzero hint
// just selects the operation named in failure messages. On success the caller's own value is
// returned, not the merged one.
int32_t HeaderFirstArchive::SetAttributes(const FileNameString& path, int32_t attributes, int hint) {
    const int operation = hint != 0 ? kFsOpDeleteFile : kFsOpSetAttributes;
    HeaderFirstEntry* entry = static_cast<HeaderFirstEntry*>(FindEntry(path));
    if (entry == nullptr) {
        Fail(operation, kFileErrFileNotFound, kErrAttributesFailed);
        return -1;
    }
    // Bits outside kArchiveAttributeMask keep the entry's values, whatever the caller passes for
    // them.
    const int32_t kept = (entry->attributes & ~kArchiveAttributeMask) | (attributes & kArchiveAttributeMask);
    // Equal attributes need no rewrite, except on an implicit directory, which goes on so that it
    // gains a header of its own.
    if (kept == entry->attributes && IsWritten(entry)) {
        SetTaskError(kErrNone);
        return attributes;
    }
    if (!PrepareToModify(kModifyPrepare, operation)) {
        SetTaskError(kErrAttributesFailed);
        return -1;
    }
    StoreAttributes(entry, kept);
    // This offset makes IsWritten true while KeepsItsBytes stays false, so the directory is
    // written with a newly built header.
    if (!IsWritten(entry)) entry->dataOffset = kStoredNoPlaceDataOffset;
    MarkHeaderChanged(entry);
    FinishCatalogChange();
    return attributes;
}

int32_t HeaderFirstArchive::BuildEntryHeader(const HeaderFirstEntry* entry, uint8_t* out) const {
    const CatalogNode* parent = entry->parentNode;
    const int32_t directoryLength = parent != nullptr ? parent->rawPathLength : 0;
    const StoredPlace place = {directoryLength > 0 ? parent->rawPath : nullptr, directoryLength, entry->rawName,
                               entry->rawNameLength};
    return BuildPlacedHeader(entry, place, out);
}

// For a changed entry the length is found by building the header, which overwrites headerBuffer_.
int32_t HeaderFirstArchive::NextHeaderLength(const HeaderFirstEntry* entry) const {
    return KeepsItsBytes(entry) ? entry->headerLength : BuildEntryHeader(entry, headerBuffer_);
}

HeaderFirstEntry* HeaderFirstArchive::StartMember(const FileNameString& path, ArchiveOpenFile* record,
                                                  HeaderFirstEntry** old, int* result) {
    *result = kMemberMissing;
    ArchiveMemberPlace place(path);
    if (!FindMemberPlace(path, &place)) return nullptr;
    const ArchiveEntry* found = place.old;
    *old = static_cast<HeaderFirstEntry*>(place.old);
    CatalogNode* node = place.node;
    HeaderFirstEntry* entry = nullptr;
    if (found != nullptr) {
        // The stored name is taken over byte for byte, so replacing a member does not encode its
        // name again.
        entry = NewMember(found->rawName, found->rawNameLength);
        entry->SetDisplayName(found->displayName);
        entry->attributes = found->attributes;
        entry->CopyKeptBytes(**old);
    } else {
        const FileNameString& name = place.parts.name;
        ArchiveOemName stored(name);
        if (!stored.storable) {
            ReportError(kFsOpCreateFile, kFileErrCannotMake);
            *result = kMemberWriteFailed;
            return nullptr;
        }
        entry = NewMember(stored.Bytes(), stored.Length());
        entry->SetDisplayName(name);
        entry->attributes = FILE_ATTRIBUTE_ARCHIVE;
    }
    entry->headerDirty = 1;
    // The entry is not in the node's list yet; FinishMember inserts it. The parent is set now
    // because BuildEntryHeader takes the directory path from it.
    entry->parentNode = node;
    entry->time = record->time;
    return entry;
}

int64_t HeaderFirstArchive::SizeMember(HeaderFirstEntry* entry, ArchiveOpenFile* record, int* result) {
    const int64_t size = MemberFileSize(record);
    if (size < 0 || size > formatLimits_->largestMember) {
        ReportError(kFsOpCloseFile, size < 0 ? kFileErrReadFault : kFileErrTooLargeForFormat);
        delete entry;
        *result = size < 0 ? kMemberDamaged : kMemberWriteFailed;
        return -1;
    }
    // The header must hold the name and path before any data are packed.
    entry->unpackedSize = size;
    // The packed size is not known yet, so the unpacked size stands in for it while the header is
    // tried.
    entry->packedSize = size;
    if (BuildEntryHeader(entry, headerBuffer_) < 0) {
        delete entry;
        *result = kMemberNameRefused;
        return -1;
    }
    return size;
}

int HeaderFirstArchive::FinishMember(HeaderFirstEntry* old, HeaderFirstEntry* entry, int32_t packResult) {
    if (packResult != kCodecComplete) {
        ReportError(kFsOpCloseFile, packResult == kCodecWriteFailed ? kFileErrWriteFault : kFileErrReadFault);
        delete entry;
        return packResult == kCodecWriteFailed ? kMemberWriteFailed : kMemberDamaged;
    }
    // The new file needs room beside the old.
    const int64_t before = archiveEnd_;
    // Only the difference counts. A new member of 40 + 1500 bytes replacing one of 38 + 1200 grows
    // the archive by 302; one of 40 + 1000 gives -198, and no room is asked for.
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
    if (old != nullptr) {
        // The order matters: the format takes what it needs while old is still in the catalog, and
        // old leaves before entry is inserted, so the two never stand there under the same name.
        TakeOverMember(old, entry);
        RemoveArchiveEntryAt(&node->entries, node->entries.IndexOf(old));
    }
    headersInPlace_ = 0;
    node->InsertUnique(entry);
    NoteChange();
    return kMemberDone;
}

// PrepareMember must precede SizeMember, whose trial header uses the format's fields. SizeMember
// and FinishMember delete the entry when they fail, so nothing is left to clean up here.
int HeaderFirstArchive::AddEntry(ArchiveOpenFile* record, const FileNameString& path) {
    int result = RefuseAdding(path);
    if (result != kMemberDone) return result;
    HeaderFirstEntry* old = nullptr;
    HeaderFirstEntry* entry = StartMember(path, record, &old, &result);
    if (entry == nullptr) return result;
    PrepareMember(entry, old);
    const int64_t size = SizeMember(entry, record, &result);
    if (size < 0) return result;
    return FinishMember(old, entry, PackMember(record, size, entry));
}

bool HeaderFirstArchive::NewMembersLackPassword() {
    if (!EncryptsNewMembers() || !Password().IsEmpty()) return false;
    ReportError(kFsOpCloseFile, kFileErrPasswordRequired);
    return true;
}

int32_t HeaderFirstArchive::PackOrStore(HeaderFirstEntry* entry, ArchiveOpenFile* record, int64_t size,
                                        MemberPacking* packing) {
    // Without a packer this value leads straight to storing, with no spool to drop and no file to
    // rewind.
    int32_t code = kCodecStoreInstead;
    if (packing->packer != nullptr) {
        if (!BeginPackedSpool()) return kCodecWriteFailed;
        StartPackedSpool(entry);
        code = EncodeMember(record, size, packing->packer);
        if (code != kCodecComplete) {
            DropPackedSpool();
            if (code != kCodecStoreInstead) return code;
            // The packer has already read from the file, so storing must begin again at its start.
            if (!RewindMemberFile(record)) return kCodecDamaged;
        }
    }
    packing->stored = code == kCodecStoreInstead;
    if (packing->stored) {
        if (!BeginPackedSpool()) return kCodecWriteFailed;
        StartPackedSpool(entry);
        // storedCrc is filled only by the unchanged copy; with a storer it is left as the caller
        // set it.
        code = packing->storer != nullptr ? EncodeMember(record, size, packing->storer)
                                          : StoreMember(record, size, &packing->storedCrc);
        if (code != kCodecComplete) {
            DropPackedSpool();
            return code;
        }
    }
    return KeepPackedData(entry);
}

// Adds up what a commit would write: a front of 512, one member of 40 + 1000 without a tail and a
// trailer of 2 give 1554. One header that cannot be built makes the whole result -1.
int64_t HeaderFirstArchive::PlannedSize() const {
    ArchiveWriteOrder order;
    BuildWriteOrder(&order);
    int64_t size = FrontBytes();
    for (int32_t i = 0; i < order.count; ++i) {
        const HeaderFirstEntry* entry = static_cast<const HeaderFirstEntry*>(order.entries[i]);
        const int32_t header = NextHeaderLength(entry);
        if (header < 0) return -1;
        size += header + MemberDataBytes(entry) + MemberTailBytes(entry);
    }
    return size + TrailerBytes();
}

int HeaderFirstArchive::UpdateArchiveEnd() {
    const int64_t before = archiveEnd_;
    const int64_t planned = PlannedSize();
    if (planned < 0) return 0;
    archiveEnd_ = planned;
    return archiveEnd_ <= before || TruncateContainer() ? 1 : 0;
}

int HeaderFirstArchive::WriteMember(HeaderFirstEntry* entry, int64_t* headerOffset, int32_t* headerLength) {
    FileStream* out = NewContainer();
    *headerOffset = out->Tell();
    if (KeepsItsBytes(entry)) {
        *headerLength = entry->headerLength;
        if (!CopyContainerToNew(entry->headerOffset, entry->headerLength + MemberDataBytes(entry))) return 0;
    } else {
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
    }
    if (!WriteMemberTail(entry)) return 0;
    // A task error left behind by one of the steps fails the member even if each call reported
    // success.
    return TakeTaskError(0) == kErrNone ? 1 : 0;
}

void HeaderFirstArchive::MoveToNewPlaces() {
    // All entries leave the container order before the first one moves, so old and new offsets are
    // never mixed in that list.
    for (int32_t i = 0; i < commitOrder_.count; ++i) commitOrder_.entries[i]->SetContainerList(nullptr);
    for (int32_t i = 0; i < commitOrder_.count; ++i) {
        HeaderFirstEntry* entry = static_cast<HeaderFirstEntry*>(commitOrder_.entries[i]);
        // The new file now holds the data, so the spool can go. This must come before dataOffset
        // is overwritten, since the offset is what identifies the spool.
        if (entry->dataOffset < 0) FreeSpool(SpoolOfDataOffset(entry->dataOffset));
        entry->headerOffset = commitOrder_.headerOffsets[i];
        entry->headerLength = commitOrder_.headerLengths[i];
        entry->dataOffset = entry->headerOffset + entry->headerLength;
        entry->headerDirty = 0;
        SettleMemberTail(entry);
        entry->SetContainerList(&containerOrder_);
    }
    SettleNewPlaces();
}

// The new places go into commitOrder_, not into the entry, so a failed or abandoned write-back
// leaves the entries pointing at the old container.
int HeaderFirstArchive::WriteCommitMember(int32_t index) {
    return WriteMember(static_cast<HeaderFirstEntry*>(commitOrder_.entries[index]), &commitOrder_.headerOffsets[index],
                       &commitOrder_.headerLengths[index]);
}

int HeaderFirstArchive::StartCommit() {
    BuildWriteOrder(&commitOrder_);
    SetTaskError(kErrNone);
    // What stands in front of the members stays as it was.
    if (BeginNewContainer() && WriteCommitFront()) {
        commitStep_ = kStepMembers;
        return 1;
    }
    // A step that failed without setting an error gets a general one.
    if (TakeTaskError(0) == kErrNone) SetTaskError(kErrWriteFailed);
    commitOrder_.Free();
    EndNewContainer(0, CommitFailureText());
    return 0;
}

// Returns 0 only when it gave way and must be called again; commitOrder_ is then kept for the next
// call. 1 means this commit is over, whether it succeeded or failed.
int HeaderFirstArchive::CommitArchive() {
    // A change made while the write-back gave way makes the half-written
    // file stale.
    if (CommitInProgress() && commitSerial_ != changeSerial_) AbandonNewContainer();
    if ((commitStep_ == kStepStart || !CommitInProgress()) && !StartCommit()) return 1;
    const int ok = WriteCommitMembers(commitOrder_.count);
    // Another task waiting for the archive goes first.
    if (ok < 0) return 0;
    // The end is read before EndNewContainer, while the new container is still open for writing.
    const int64_t fileEnd = ok ? NewContainer()->Tell() : 0;
    if (EndNewContainer(ok, CommitFailureText())) {
        MoveToNewPlaces();
        SettleAfterCommit(fileEnd, TrailerBytes());
    }
    commitOrder_.Free();
    return 1;
}
