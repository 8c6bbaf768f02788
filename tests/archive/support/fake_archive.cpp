/*
 * Builds, parses and runs a small test archive format. Plain functions turn member lists into
 * container bytes and back, so a test can prepare input and check output without the archive
 * class. The class loads records into the base's catalog, where an entry's data lies either in the
 * open container or in a spool filled by AddEntry. Adding and deleting change just the catalog,
 * the spools and the reckoned archive end; CommitArchive later writes the records into a new
 * container. Entries switch to their new offsets after that container has been accepted.
 */
#include "tests/archive/support/fake_archive.h"

#include <cstring>

#include "archive/codec/crc.h"
#include "archive/codec/decode_machine.h"
#include "foundation/tasks/task_error.h"
#include "fs/file_errors.h"
#include "fs/native/file_stream.h"
#include "fs/containers/spool_store.h"

namespace {

const char kMagic[4] = {'V', 'F', 'A', 'K'};
// Limits what Load accepts and sizes its name buffer. The u16 length field could announce up to
// 65535 bytes, and ParseFakeArchive does not apply this limit.
constexpr uint16_t kMaxName = 4096;

// Appends the low bytes of value, least significant first: 0x1234 in 2 bytes becomes 0x34, 0x12.
// Higher bytes are dropped.
void Put(std::string* out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Reverses Put by starting at the last byte and shifting it up: 0x34, 0x12 gives 0x12, then
// 0x1234. The caller must have checked that the bytes are there.
uint64_t Get(const uint8_t* at, int bytes) {
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}

// Lays out the fixed fields without a gap for the name. Writers must split the result: the first 4
// bytes, the name, then the other 32.
void BuildHeader(uint8_t* header, uint8_t type, uint8_t method, uint16_t nameLength, uint32_t attributes,
                 uint64_t time, uint32_t crc, uint64_t size, uint64_t packed) {
    std::string bytes;
    Put(&bytes, type, 1);
    Put(&bytes, method, 1);
    Put(&bytes, nameLength, 2);
    Put(&bytes, attributes, 4);
    Put(&bytes, time, 8);
    Put(&bytes, crc, 4);
    Put(&bytes, size, 8);
    Put(&bytes, packed, 8);
    // The fields above add up to the bytes copied here: 1+1+2+4+8+4+8+8 = 36. A changed width
    // needs kFakeHeaderBytes and the offsets used by both readers changed with it.
    memcpy(header, bytes.data(), kFakeHeaderBytes);
}

}  // namespace

// Stores each member as it is, so both size fields hold the same value and the CRC covers the very
// bytes that follow. An empty list yields 5 bytes: the magic and the end marker.
std::string FakeArchiveBytes(const std::vector<FakeMember>& members) {
    std::string out(kMagic, 4);
    for (const FakeMember& m : members) {
        uint8_t header[kFakeHeaderBytes];
        const uint32_t crc = ComputeCrc32(reinterpret_cast<const uint8_t*>(m.data.data()), m.data.size());
        BuildHeader(header, m.type, kFakeMethodStored, static_cast<uint16_t>(m.name.size()), m.attributes, m.time,
                    crc, m.data.size(), m.data.size());
        out.append(reinterpret_cast<const char*>(header), 4);
        out.append(m.name);
        out.append(reinterpret_cast<const char*>(header) + 4, kFakeHeaderBytes - 4);
        out.append(m.data);
    }
    out.push_back(static_cast<char>(kFakeTypeEnd));
    return out;
}

// Walks the records with a bounds check before each read. On false, the records parsed up to that
// point remain in the vector.
bool ParseFakeArchive(const std::string& bytes, std::vector<FakeRecord>* records) {
    records->clear();
    if (bytes.size() < 5 || memcmp(bytes.data(), kMagic, 4) != 0) return false;
    size_t at = 4;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes.data());
    for (;;) {
        if (at >= bytes.size()) return false;
        // The end marker must be the last byte; anything behind it makes the container malformed.
        if (b[at] == kFakeTypeEnd) return at + 1 == bytes.size();
        if (at + kFakeHeaderBytes > bytes.size()) return false;
        FakeRecord r;
        r.type = b[at];
        r.method = b[at + 1];
        const size_t nameLength = Get(b + at + 2, 2);
        if (at + kFakeHeaderBytes + nameLength > bytes.size()) return false;
        r.name.assign(bytes, at + 4, nameLength);
        // From here the offsets count from behind the name: attributes 0, time 4, CRC 12, size 16,
        // packed size 24. Load uses the same ones.
        const uint8_t* rest = b + at + 4 + nameLength;
        r.attributes = static_cast<uint32_t>(Get(rest, 4));
        r.time = Get(rest + 4, 8);
        r.crc = static_cast<uint32_t>(Get(rest + 12, 4));
        r.size = Get(rest + 16, 8);
        const uint64_t packed = Get(rest + 24, 8);
        at += kFakeHeaderBytes + nameLength;
        // The check before the name was read keeps at within bytes.size(), so the subtraction
        // cannot wrap. Adding a huge packed size to at could.
        if (packed > bytes.size() - at) return false;
        r.packed.assign(bytes, at, packed);
        at += packed;
        records->push_back(r);
    }
}

// An entry owns its spool while dataOffset refers to one, so deleting an entry that was never
// written back also gives up its packed data.
FakeEntry::~FakeEntry() {
    if (HasSpoolData()) FreeSpool(SpoolOfDataOffset(dataOffset));
}

FakeArchive::FakeArchive(const RcString& rootPath, FileStream* stream) : DeflateCodecArchive(rootPath, stream) {
    kind_ = kFsKindZip;
    // Must agree with the '/' at which Load splits names and which WriteRecord puts behind
    // directories.
    separator_ = '/';
}

FakeArchive* FakeArchive::Open(const RcString& rootPath, FileStream* stream) {
    FakeArchive* archive = new FakeArchive(rootPath, stream);
    if (!archive->Load()) {
        // Detaches the stream before the release, because after a failed open it still belongs to
        // the caller. The task error is set last, so it is the one the caller finds.
        archive->container_ = nullptr;
        archive->Release(0);
        SetTaskError(kErrWrongFormat);
        return nullptr;
    }
    SetTaskError(kErrNone);
    return archive;
}

// Reads record by record up to the end marker and returns 0 at the first short read or impossible
// length. Packed data is skipped, not decoded or checked against its CRC.
int FakeArchive::Load() {
    if (machine_ == nullptr) return 0;
    SetContainerOperationKind(kOpOpenContainer);
    SetTaskError(kErrNone);
    const int64_t size = container_->GetSize();
    char magic[4];
    container_->Seek(0, FileStream::kSeekFromStart);
    if (container_->Read(magic, 4) != 4 || memcmp(magic, kMagic, 4) != 0) return 0;
    for (;;) {
        uint8_t type = 0;
        if (container_->ReadByte(&type) != 1) return 0;
        if (type == kFakeTypeEnd) break;
        uint8_t method = 0;
        uint16_t nameLength = 0;
        if (container_->ReadByte(&method) != 1 || container_->ReadWord(&nameLength) != 2) return 0;
        // A name needs at least one byte because name[total - 1] is read below, and it must fit
        // the buffer.
        if (nameLength == 0 || nameLength > kMaxName) return 0;
        uint8_t name[kMaxName];
        uint8_t rest[kFakeHeaderBytes - 4];
        if (container_->Read(name, nameLength) != nameLength) return 0;
        if (container_->Read(rest, sizeof(rest)) != static_cast<int32_t>(sizeof(rest))) return 0;
        const int64_t packed = static_cast<int64_t>(Get(rest + 24, 8));
        const int64_t dataOffset = container_->Tell();
        // A packed size with its top bit set turns negative in the cast. Comparing with the bytes
        // left avoids an overflow in dataOffset + packed.
        if (packed < 0 || packed > size - dataOffset) return 0;
        const bool directory = type == kFakeTypeDirectory;
        int32_t total = nameLength;
        if (directory && name[total - 1] == '/') --total;
        // Finds where the last path component starts. For the directory "a/b/", total drops from 4
        // to 3, the scan stops at prefix 2, and the entry is named "b" behind the prefix "a/".
        int32_t prefix = total - 1;
        while (prefix > 0 && name[prefix - 1] != '/') --prefix;
        // Reached with -1 by a directory named just "/", whose total has become 0.
        if (prefix < 0) prefix = 0;
        FakeEntry* entry = new FakeEntry(name + prefix, total - prefix);
        entry->method = method;
        entry->attributes = static_cast<int32_t>(Get(rest, 4));
        entry->time.SetValue(Get(rest + 4, 8));
        entry->crc = static_cast<uint32_t>(Get(rest + 12, 4));
        entry->unpackedSize = static_cast<int64_t>(Get(rest + 16, 8));
        entry->packedSize = packed;
        entry->dataOffset = dataOffset;
        entry->rawPrefixLength = prefix;
        // The list is ordered by the entry's place, so dataOffset has to be set first.
        entry->SetContainerList(&containerOrder_);
        AddToCatalog(entry, directory ? 1 : 0, name, prefix, total, nullptr);
        if (container_->Seek(dataOffset + packed, FileStream::kSeekFromStart) != dataOffset + packed) return 0;
    }
    archiveEnd_ = size;
    modifyState_ = kModifyReadable;
    return 1;
}

ArchiveEntry* FakeArchive::CreateEntry(const uint8_t* raw, int32_t length) {
    FakeEntry* entry = new FakeEntry(raw, length);
    // WriteRecord takes this bit as the mark of a directory.
    entry->attributes = 0x10;
    return entry;
}

// Decodes one file into the record and accepts it after comparing the CRC. Each path after a
// successful BeginEntryInput must reach EndEntryInput.
int FakeArchive::ExtractEntry(const FileNameString& path, ArchiveOpenFile* record) {
    FakeEntry* entry = static_cast<FakeEntry*>(FindEntry(path));
    if (entry == nullptr || entry->IsDirectory()) return kMemberMissing;
    record->time = entry->time;
    if (!BeginEntryInput(entry)) {
        ReportError(kFsOpOpenFile, kFileErrReadFault);
        return kMemberDamaged;
    }
    if (entry->method & kFakeEncrypted) {
        // The highest CRC byte serves as the check value for the password: a CRC of 0x12345678
        // passes 0x12.
        const int header = BeginDecryption(static_cast<uint8_t>(entry->crc >> 24));
        if (header != 1) {
            EndEntryInput();
            ReportError(kFsOpOpenFile, password_.IsEmpty() ? kFileErrPasswordRequired : kFileErrWrongPassword);
            return kMemberDamaged;
        }
    }
    // Removes the encryption bit to leave the packing method: 0x88 becomes 8, deflated. An unknown
    // method matches neither branch and keeps kCodecDamaged.
    const uint8_t method = entry->method & ~kFakeEncrypted;
    int32_t code = kCodecDamaged;
    if (method == kFakeMethodStored) {
        code = CopyStoredMember(entry->unpackedSize, record);
    } else if (method == kFakeMethodDeflated) {
        code = InflateMember(entry->unpackedSize, record);
    }
    EndEntryInput();
    const int result = MapCodecResult(code);
    if (result == 1) {
        // A decoder that ran to its end is not enough; the data must also have the CRC kept in the
        // record.
        if (Machine()->crc.Get() == entry->crc) return kMemberDone;
        ReportError(kFsOpOpenFile, kFileErrCrc);
        return kMemberDamaged;
    }
    ReportError(kFsOpOpenFile, result == kMemberWriteFailed ? kFileErrWriteFault : kFileErrReadFault);
    return result;
}

// Packs the temporary file into a spool and puts a new entry for it into the catalog. An existing
// file of that path is removed only after the last step that can fail, so a failed replacement
// leaves it in place.
int FakeArchive::AddEntry(ArchiveOpenFile* record, const FileNameString& path) {
    ++addCalls;
    FakeEntry* old = static_cast<FakeEntry*>(FindEntry(path));
    if (old != nullptr && old->IsDirectory()) return kMemberMissing;
    FileNameString directory;
    FileNameString name;
    SplitPath(path, &directory, &name);
    CatalogNode* node = FindNode(directory);
    directory.Release();
    if (node == nullptr) {
        name.Release();
        return kMemberMissing;
    }
    // Tested after the lookups, so a path with no catalog node still gives kMemberMissing while
    // the knob is set.
    if (failAddWith != 0) {
        name.Release();
        ReportError(kFsOpCloseFile, kFileErrWriteFault);
        return failAddWith;
    }
    FileSystem* fs = record->tempFileSystem;
    fs->Lock();
    // Cleared and taken under one lock, so the error read below belongs to these two calls.
    SetTaskError(kErrNone);
    const int64_t size = fs->GetFileSize(record->handle);
    fs->SetFilePosition(record->handle, 0);
    const int32_t sizeError = TakeTaskError(1);
    fs->Unlock();
    if (size < 0 || sizeError != kErrNone) {
        name.Release();
        return kMemberDamaged;
    }
    uint8_t method = kFakeMethodDeflated;
    uint32_t crc = 0;
    int32_t code = kCodecDamaged;
    // The first pass deflates. If the codec asks for storing instead, the spool is dropped, the
    // file rewound, and the second pass stores it. An encrypted member gets a fresh encryption
    // header in each pass.
    for (int pass = 0; pass < 2; ++pass) {
        if (!BeginPackedSpool()) {
            code = kCodecWriteFailed;
            break;
        }
        if (encryptNew_) {
            code = WriteEncryptionHeader(record, size);
            // kCodecRunning means the header is written and the data may follow; any other code
            // ends the attempt.
            if (code != kCodecRunning) break;
        }
        code = method == kFakeMethodDeflated ? DeflateMember(record, size, &crc) : StoreMember(record, size, &crc);
        if (code != kCodecStoreInstead) break;
        DropPackedSpool();
        RewindMemberFile(record);
        method = kFakeMethodStored;
    }
    if (code != kCodecComplete) {
        DropPackedSpool();
        name.Release();
        ReportError(kFsOpCloseFile, code == kCodecWriteFailed ? kFileErrWriteFault : kFileErrReadFault);
        return code == kCodecWriteFailed ? kMemberWriteFailed : kMemberDamaged;
    }
    const int64_t packed = PackedBytes();
    const int64_t spool = FinishPackedSpool();
    if (spool == 0) {
        name.Release();
        ReportError(kFsOpCloseFile, kFileErrWriteFault);
        return kMemberWriteFailed;
    }
    // The raw name is kept in the OEM code page. A copy is converted so that name can still serve
    // as the display name.
    RcString oem;
    oem.InitCopy(name);
    oem.AnsiToOem();
    FakeEntry* entry = new FakeEntry(reinterpret_cast<const uint8_t*>(oem.CStr()), oem.GetLength());
    oem.Release();
    entry->SetDisplayName(name);
    name.Release();
    entry->method = static_cast<uint8_t>(method | (encryptNew_ ? kFakeEncrypted : 0));
    // The spool's value stands in for a container offset until CommitArchive replaces it.
    entry->dataOffset = spool;
    entry->packedSize = packed;
    entry->unpackedSize = size;
    entry->crc = crc;
    entry->time = record->time;
    entry->attributes = 0x20;
    // Counts what the record adds to the container. With 500 packed bytes, a path of 4 and a name
    // of 7 it takes 547; replacing one with 450 packed bytes (497) leaves a growth of 50.
    const int64_t growth = packed + kFakeHeaderBytes + node->rawPathLength + entry->rawNameLength -
                           (old != nullptr ? old->packedSize + kFakeHeaderBytes + node->rawPathLength +
                                                 old->rawNameLength
                                           : 0);
    archiveEnd_ += growth;
    // Room is claimed just for growth. On failure the end is put back, and deleting the entry
    // frees its spool too.
    if (growth > 0 && !TruncateContainer()) {
        archiveEnd_ -= growth;
        delete entry;
        ReportError(kFsOpCloseFile, kFileErrDiskFull);
        return kMemberWriteFailed;
    }
    if (old != nullptr) {
        // Must be read before the old entry is removed. A replaced file keeps its attributes
        // instead of the default 0x20.
        entry->attributes = old->attributes;
        RemoveArchiveEntryAt(&node->entries, node->entries.IndexOf(old));
    }
    node->InsertUnique(entry);
    return kMemberDone;
}

// Goes through the nodes in catalog order, each with its own directory entry first and then its
// files, and takes loose entries last. CommitArchive's cursor is an index into this order.
void FakeArchive::CollectMembers(std::vector<FakeEntry*>* members) const {
    for (int32_t n = 0; n < catalog_.Count(); ++n) {
        const CatalogNode* node = static_cast<const CatalogNode*>(catalog_.GetAt(n));
        if (node->entry != nullptr && node->entry->dataOffset != kImplicitDataOffset) {
            members->push_back(static_cast<FakeEntry*>(node->entry));
        }
        for (int32_t i = 0; i < node->entries.Count(); ++i) {
            FakeEntry* entry = static_cast<FakeEntry*>(node->entries.GetAt(i));
            // Subdirectories are skipped here because they are taken through the entry of their
            // own node; otherwise they would be written twice.
            if (!entry->IsDirectory()) members->push_back(entry);
        }
    }
    for (int32_t i = 0; i < looseEntries_.Count(); ++i) {
        members->push_back(static_cast<FakeEntry*>(looseEntries_.GetAt(i)));
    }
}

// Writes one record to the new container and returns 1, or 0 when a write or copy fails.
int FakeArchive::WriteRecord(FakeEntry* entry) {
    // The stored path: the node's raw path and the name, or a loose
    // entry's whole raw name.
    std::string stored;
    // The raw name of a loose entry already contains its path, so the parent's path must not be
    // put before it.
    const bool loose = entry->parentNode == catalog_.GetAt(0) && entry->rawPrefixLength > 0 &&
                       looseEntries_.IndexOf(entry) >= 0;
    const CatalogNode* parent = entry->IsDirectory() ? nullptr : entry->parentNode;
    if (entry->IsDirectory()) {
        stored.assign(reinterpret_cast<const char*>(entry->ownNode->rawPath), entry->ownNode->rawPathLength);
    } else if (loose) {
        stored.assign(reinterpret_cast<const char*>(entry->rawName), entry->rawNameLength);
    } else {
        if (parent != nullptr && parent->rawPathLength > 0) {
            stored.assign(reinterpret_cast<const char*>(parent->rawPath), parent->rawPathLength);
        }
        stored.append(reinterpret_cast<const char*>(entry->rawName), entry->rawNameLength);
    }
    const uint8_t type = entry->IsDirectory() || (entry->attributes & 0x10) ? kFakeTypeDirectory : kFakeTypeFile;
    // Load strips this slash again, so directory names survive a round trip.
    if (type == kFakeTypeDirectory && (stored.empty() || stored.back() != '/')) stored.push_back('/');
    uint8_t header[kFakeHeaderBytes];
    BuildHeader(header, type, entry->method, static_cast<uint16_t>(stored.size()),
                static_cast<uint32_t>(entry->attributes), entry->time.Value(), entry->crc,
                static_cast<uint64_t>(entry->unpackedSize), static_cast<uint64_t>(entry->packedSize));
    FileStream* out = NewContainer();
    if (out->Write(header, 4) != 4) return 0;
    if (out->Write(stored.data(), static_cast<int32_t>(stored.size())) != static_cast<int32_t>(stored.size())) {
        return 0;
    }
    if (out->Write(header + 4, kFakeHeaderBytes - 4) != kFakeHeaderBytes - 4) return 0;
    // Kept apart from dataOffset, which still tells where to copy from below and stays valid if
    // the write-back fails.
    entry->newOffset = out->Tell();
    if (entry->packedSize <= 0) return 1;
    if (entry->HasSpoolData()) return CopySpoolToContainer(entry->dataOffset, entry->packedSize, 0);
    return CopyContainerToNew(entry->dataOffset, entry->packedSize);
}

// Writes the new container in one or more calls. Returns 0 when it gave way and must be called
// again, and 1 when it is over, whether it succeeded or not.
int FakeArchive::CommitArchive() {
    ++commitCalls;
    // Only the first call starts the container and writes the magic; later ones go on behind the
    // last record.
    if (!CommitInProgress()) {
        if (!BeginNewContainer()) {
            EndNewContainer(0, kFakeCommitFailedText);
            return 1;
        }
        if (NewContainer()->Write(kMagic, 4) != 4) {
            EndNewContainer(0, kFakeCommitFailedText);
            return 1;
        }
    }
    std::vector<FakeEntry*> members;
    // Collected anew in each call, so resuming relies on the catalog giving the same members in
    // the same order as before.
    CollectMembers(&members);
    while (commitCursor_ < static_cast<int64_t>(members.size())) {
        if (!WriteRecord(members[static_cast<size_t>(commitCursor_)])) {
            EndNewContainer(0, kFakeCommitFailedText);
            return 1;
        }
        // Advanced before giving way, or the next call would write this member again. With
        // yieldEveryMember and 3 members there are 3 yields and a fourth call that writes the end
        // marker.
        ++commitCursor_;
        if (yieldEveryMember || IsLockWaitedFor()) {
            ++commitYields;
            return 0;
        }
    }
    if (NewContainer()->WriteByte(kFakeTypeEnd) != 1 || !NewContainer()->FlushChecked()) {
        EndNewContainer(0, kFakeCommitFailedText);
        return 1;
    }
    const int64_t newEnd = NewContainer()->Tell();
    if (EndNewContainer(1, kFakeCommitFailedText)) {
        for (FakeEntry* entry : members) {
            // The spool is found through dataOffset, so it must be freed before the offset is
            // overwritten.
            if (entry->HasSpoolData()) FreeSpool(SpoolOfDataOffset(entry->dataOffset));
            // Out of the ordered list while its place changes.
            entry->SetContainerList(nullptr);
            entry->dataOffset = entry->newOffset;
            entry->SetContainerList(&containerOrder_);
        }
        archiveEnd_ = newEnd;
        ++completedCommits;
    }
    return 1;
}

// Creating directories, like the removing, renaming and moving below, is refused with a task error
// and leaves the catalog untouched.
int FakeArchive::CreateDirectory(const FileNameString&) {
    SetTaskError(kErrCreateDirectoryFailed);
    return 0;
}

int FakeArchive::RemoveDirectory(const FileNameString&) {
    SetTaskError(kErrRemoveDirectoryFailed);
    return 0;
}

int FakeArchive::RenameEntry(const FileNameString&, const FileNameString&, const FileNameString&) {
    SetTaskError(kErrMoveFailed);
    return 0;
}

RcString FakeArchive::GetDisplayName() {
    RcString text;
    text.InitCopy(rootPath_);
    return text;
}

// Returns the attributes as requested, not the merged value, or -1 with a task error.
int32_t FakeArchive::SetAttributes(const FileNameString& path, int32_t attributes, int) {
    ArchiveEntry* entry = FindEntry(path);
    if (entry == nullptr) {
        SetTaskError(kErrAttributesFailed);
        return -1;
    }
    if (!PrepareToModify(kModifyPrepare, kFsOpSetAttributes)) {
        SetTaskError(kErrAttributesFailed);
        return -1;
    }
    // Replaces only the bits in the mask; the entry's other bits stay as they were.
    entry->attributes = (entry->attributes & ~kArchiveAttributeMask) | (attributes & kArchiveAttributeMask);
    ScheduleWriteBack();
    SetTaskError(kErrNone);
    return attributes;
}

// Takes the entry out of the catalog. The container still holds the record until a write-back,
// which leaves it out because CollectMembers no longer finds it.
int FakeArchive::DeleteFile(const FileNameString& path, int) {
    ArchiveEntry* entry = FindEntry(path);
    if (entry == nullptr || entry->IsDirectory()) {
        ReportError(kFsOpDeleteFile, kFileErrFileNotFound);
        SetTaskError(kErrDeleteFileFailed);
        return 0;
    }
    if (!PrepareToModify(kModifyPrepare, kFsOpDeleteFile)) {
        SetTaskError(kErrDeleteFileFailed);
        return 0;
    }
    CatalogNode* node = entry->parentNode;
    // Takes off what AddEntry counts for a record, 36 + 4 + 7 + 500 = 547 in its example. It reads
    // the entry, so it must come before the removal.
    archiveEnd_ -= kFakeHeaderBytes + node->rawPathLength + entry->rawNameLength + entry->packedSize;
    RemoveArchiveEntryAt(&node->entries, node->entries.IndexOf(entry));
    ScheduleWriteBack();
    SetTaskError(kErrNone);
    return 1;
}

int FakeArchive::MoveEntry(const FileNameString&, const FileNameString&) {
    SetTaskError(kErrMoveFailed);
    return 0;
}

RcString FakeArchive::GetDescription() { return GetDisplayName(); }
