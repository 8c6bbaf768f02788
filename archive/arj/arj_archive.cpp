// Opening an ARJ archive: the main header is searched for in the file's
// first bytes (a self-extracting program may stand in front), the members
// become entries in the catalog (a label goes to the loose entries), the
// bytes behind the end marker are spooled; and the class frame and texts.
#include "archive/arj/arj_archive.h"

#include <cstring>

#include "archive/archive_texts.h"
#include "archive/codec/crc.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/containers/spool_store.h"
#include "fs/file_system_factory.h"
#include "fs/native/file_stream.h"

namespace {

constexpr int kTextArjLowMemory = 834;
constexpr int kTextArjCannotBeRead = 715;
constexpr int kTextArjNameHead = 862;
constexpr int kTextArjDescriptionHead = 863;
constexpr int kTextArjBackupHead = 857;
constexpr int kTextArjBackupTail = 858;
constexpr int32_t kArjContainerOperationKind = kOpOpenContainer;
// The bytes read at once: the search's whole range with a header behind it.
constexpr int64_t kArjBufferBytes = kArjScanLimit + kArjMaxHeaderBytes;
// A Unix mode's owner write bit: without it the member is read-only.
constexpr uint16_t kUnixOwnerWrite = 0200;

int Refuse() {
    SetTaskError(kErrWrongFormat);
    return 0;
}

// No main header where one could start: some other class may read the file.
int NotThisFormat() {
    SetTaskError(kErrOpenFailed);
    return 0;
}

uint8_t* CopyKept(const uint8_t* bytes, int32_t length) { return length > 0 ? CopyBytes(bytes, length) : nullptr; }

}  // namespace

ArjEntry::ArjEntry(const uint8_t* raw, int32_t length)
    : HeaderFirstEntry(raw, length),
      fields(),
      extra(nullptr),
      extraLength(0),
      comment(nullptr),
      commentLength(0),
      extended(nullptr),
      extendedLength(0) {}

ArjEntry::~ArjEntry() {
    MemFree(extra);
    MemFree(comment);
    MemFree(extended);
}

void ArjEntry::TakeHeader(const ArjHeader& header, const uint8_t* bytes) {
    fields = header;
    headerLength = header.length;
    headerDirty = 0;
    MemFree(extra);
    MemFree(comment);
    MemFree(extended);
    extra = CopyKept(bytes + header.extraOffset, header.extraLength);
    extraLength = header.extraLength;
    comment = CopyKept(bytes + header.commentOffset, header.commentLength);
    commentLength = header.commentLength;
    extended = CopyKept(bytes + header.extendedOffset, header.extendedLength);
    extendedLength = header.extendedLength;
}

void ArjEntry::CopyKeptBytes(const ArjEntry& other) {
    MemFree(extra);
    MemFree(comment);
    MemFree(extended);
    extra = CopyKept(other.extra, other.extraLength);
    extraLength = other.extraLength;
    comment = CopyKept(other.comment, other.commentLength);
    commentLength = other.commentLength;
    extended = CopyKept(other.extended, other.extendedLength);
    extendedLength = other.extendedLength;
}

ArjArchive::ArjArchive(const RcString& rootPath, FileStream* stream)
    : LzhCodecArchive(rootPath, stream, kArjEncoderShape),
      buffer_(static_cast<uint8_t*>(MemAlloc(kArjBufferBytes))),
      header_(static_cast<ArjHeader*>(MemAlloc(sizeof(ArjHeader)))),
      mainHeaderOffset_(0),
      mainHeaderLength_(0),
      mainComment_(0),
      plainArchive_(0),
      labelEntry_(nullptr),
      trailingCount_(0),
      trailingSpool_(0),
      garble_(nullptr, 0, 0),
      spoolGarble_(&garble_) {
    headerBuffer_ = buffer_;
    // A header past arj's limit: the entry cannot be made there.
    headerRefusal_ = kFileErrCannotMake;
    separator_ = '/';
    kind_ = kFsKindArj;
    encryptNew_ = 0;
    SetContainerOperationKind(kArjContainerOperationKind);
}

ArjArchive::~ArjArchive() {
    if (trailingSpool_ < 0) FreeSpool(SpoolOfDataOffset(trailingSpool_));
    MemFree(buffer_);
    MemFree(header_);
}

FileSystem* ArjArchive::Open(const RcString& rootPath, FileStream* stream) {
    ArjArchive* archive = new ArjArchive(rootPath, stream);
    SetTaskError(kErrNone);
    return KeepOpened(archive, archive->ReadArchive());
}

int64_t ArjArchive::ReadAt(int64_t offset, int64_t count) {
    return ReadContainerAt(offset, buffer_, static_cast<int32_t>(count));
}

int32_t ArjArchive::ShownAttributes(const ArjFixedFields& fields) {
    if (fields.fileType == kArjTypeDirectory) return kArchiveDirectoryAttribute;
    // A Unix mode read as DOS bits would make files system files: only
    // the owner's write bit means something here.
    if (ArjHostIsUnix(fields.host))
        return FILE_ATTRIBUTE_ARCHIVE | ((fields.fileMode & kUnixOwnerWrite) != 0 ? 0 : FILE_ATTRIBUTE_READONLY);
    return fields.fileMode & kArchiveAttributeMask;
}

void ArjArchive::AddMember(const ArjHeader& header, int64_t offset) {
    const uint8_t* path = header.path;
    const int32_t nameLength = header.pathLength - header.directoryLength;
    ArjEntry* entry = new ArjEntry(path + header.directoryLength, nameLength);
    entry->TakeHeader(header, buffer_);
    // The write-back stores '/' separators.
    entry->fields.flags = static_cast<uint8_t>(entry->fields.flags | kArjFlagSlashes);
    entry->headerOffset = offset;
    entry->dataOffset = offset + header.length;
    entry->packedSize = static_cast<int64_t>(header.packedSize);
    entry->unpackedSize = static_cast<int64_t>(header.unpackedSize);
    entry->attributes = ShownAttributes(header);
    entry->crc = header.crc;
    if (ArjHostIsUnix(header.host)) {
        entry->time.SetUnixTime(header.timeStamp);
    } else {
        entry->time.SetDosDateTime(static_cast<uint16_t>(header.timeStamp & 0xFFFF),
                                   static_cast<uint16_t>(header.timeStamp >> 16));
    }
    entry->rawPrefixLength = header.directoryLength;
    int32_t changed = 0;
    FileNameString display = MakeEntryDisplayName(path + header.directoryLength, nameLength, &changed);
    entry->SetDisplayName(display);
    display.Release();
    entry->nameChangedForSafety = header.confined || changed != 0 ? 1 : 0;
    entry->SetContainerList(&containerOrder_);
    if (header.fileType == kArjTypeLabel) {
        entry->parentNode = static_cast<CatalogNode*>(catalog_.GetAt(0));
        looseEntries_.Insert(entry);
        if (labelEntry_ == nullptr && header.directoryLength == 0 && header.packedSize == 0) labelEntry_ = entry;
    } else if (header.fileType == kArjTypeDirectory) {
        const int32_t length = header.pathLength;
        uint8_t* raw = static_cast<uint8_t*>(MemAlloc(length + 1));
        memcpy(raw, path, static_cast<size_t>(length));
        raw[length] = '/';
        AddToCatalog(entry, 1, raw, header.directoryLength, length + 1, nullptr);
        MemFree(raw);
    } else {
        AddToCatalog(entry, 0, path, header.directoryLength, header.pathLength, nullptr);
    }
}

int ArjArchive::ReadMainHeader(int64_t size) {
    int64_t got = ReadAt(0, size < kArjBufferBytes ? size : kArjBufferBytes);
    if (got <= 0) return NotThisFormat();
    const int64_t start = FindArjMainHeader(buffer_, got, size, header_);
    if (start < 0) return NotThisFormat();
    mainHeaderOffset_ = start;
    mainHeaderLength_ = header_->length;
    mainComment_ = header_->commentLength > 0 ? 1 : 0;
    if ((header_->flags & kArjFlagVolume) != 0) refusal_ = kFileErrMultiVolumeReadOnly;
    plainArchive_ = start == 0 && (header_->flags & kArjFlagVolume) == 0 ? 1 : 0;
    archiveStart_ = start + header_->length;
    return (header_->flags & kArjFlagBackup) != 0 ? 2 : 1;
}

int ArjArchive::ReadArchive() {
    if (window_ == nullptr || buffer_ == nullptr || header_ == nullptr) {
        SetTaskError(kErrOutOfMemory);
        return 0;
    }
    const int64_t size = container_->GetSize();
    SetTaskError(kErrNone);
    if (size <= 0) return NotThisFormat();
    const int main = ReadMainHeader(size);
    if (main == 0) return 0;
    bool backup = main == 2;
    int64_t offset = archiveStart_;
    for (;;) {
        // The end marker must be there: a cut archive is damaged.
        const int64_t got = ReadAt(offset, size - offset < kArjMaxHeaderBytes ? size - offset : kArjMaxHeaderBytes);
        if (got < kArjEndMarkerBytes) return Refuse();
        const int32_t verdict = ReadArjHeader(buffer_, got, header_);
        if (verdict == kArjHeaderEnd) break;
        if (verdict != kArjHeaderRead) return Refuse();
        const int64_t packed = static_cast<int64_t>(header_->packedSize);
        if (packed > size - offset - header_->length) return Refuse();
        if ((header_->flags & (kArjFlagContinues | kArjFlagContinued)) != 0) refusal_ = kFileErrMultiVolumeReadOnly;
        if ((header_->flags & kArjFlagBackup) != 0) backup = true;
        AddMember(*header_, offset);
        offset += header_->length + packed;
        if (IsMemoryLow()) {
            AutoString text(FramePathText(kTextArjLowMemory, rootPath_, kTextArjCannotBeRead, kFsMessagePathWidth));
            g_ArchiveHooks.showMessage(text, kTextFsOkButton);
            return Refuse();
        }
    }
    tailOffset_ = offset;
    headersInPlace_ = 0;
    trailingCount_ = size - offset - kArjEndMarkerBytes;
    if (trailingCount_ > 0) {
        trailingSpool_ = SpoolFromContainerAt(offset + kArjEndMarkerBytes, trailingCount_);
        if (trailingSpool_ == 0) return Refuse();
    }
    archiveEnd_ = size;
    if (backup) {
        AutoString text(FramePathText(kTextArjBackupHead, rootPath_, kTextArjBackupTail, kFsMessagePathWidth));
        g_ArchiveHooks.showMessage(text, kTextFsOkButton);
    }
    SetTaskError(kErrNone);
    return 1;
}

ArchiveEntry* ArjArchive::CreateEntry(const uint8_t* raw, int32_t length) {
    ArjEntry* entry = new ArjEntry(raw, length);
    entry->attributes = kArchiveDirectoryAttribute;
    entry->fields.version = kArjNewVersion;
    entry->fields.minVersion = kArjDirectoryMinVersion;
    entry->fields.flags = kArjFlagSlashes;
    entry->fields.method = kArjMethodStored;
    entry->fields.fileType = kArjTypeDirectory;
    entry->fields.fileMode = kArchiveDirectoryAttribute;
    entry->fields.host = kArjHostDos;
    entry->time = g_DosEpochDateTime;
    return entry;
}

RcString ArjArchive::GetDisplayName() {
    if (labelEntry_ == nullptr) return ArchiveNameWithLabel(kTextArjNameHead, rootPath_, nullptr);
    AutoString label(GetVolumeLabel());
    return ArchiveNameWithLabel(kTextArjNameHead, rootPath_, &label.Get());
}

RcString ArjArchive::GetVolumeLabel() {
    SetTaskError(kErrNone);
    if (labelEntry_ != nullptr) return LabelOfStoredName(labelEntry_->displayName);
    RcString label;
    label.InitCStr("");
    return label;
}

RcString ArjArchive::GetDescription() {
    ArchiveCounts counts = {catalog_.Count() - 1, 0, mainComment_, 0, 0};
    for (int32_t n = 0; n < catalog_.Count(); ++n) {
        const SortedVector& members = static_cast<CatalogNode*>(catalog_.GetAt(n))->entries;
        for (int32_t i = 0; i < members.Count(); ++i) {
            const ArjEntry* entry = static_cast<const ArjEntry*>(members.GetAt(i));
            if (entry->commentLength != 0) ++counts.comments;
            if (entry->IsDirectory()) continue;
            ++counts.files;
            counts.size += entry->unpackedSize;
            counts.packed += entry->packedSize;
        }
    }
    return DescribeArchiveWithComments(kTextArjDescriptionHead, rootPath_, archiveEnd_, counts);
}

FileSystem* OpenArjArchive(const RcString& rootPath, FileStream* stream) { return ArjArchive::Open(rootPath, stream); }

void RegisterArjArchiveClass() { RegisterContainerClass(kContainerArj, OpenArjArchive); }
