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

constexpr int kTextArjNameHead = 862;
constexpr int kTextArjDescriptionHead = 863;
constexpr int kTextArjBackupHead = 857;
constexpr int kTextArjBackupTail = 858;
constexpr int32_t kArjContainerOperationKind = kOpOpenContainer;
// The bytes read at once: the search's whole range with a header behind it.
constexpr int64_t kArjBufferBytes = kArjScanLimit + kArjMaxHeaderBytes;
// A Unix mode's owner write bit: without it the member is read-only.
constexpr uint16_t kUnixOwnerWrite = 0200;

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
    : LzhCodecArchive(rootPath, stream, kArjEncoderShape, kArjBufferBytes),
      header_(static_cast<ArjHeader*>(MemAlloc(sizeof(ArjHeader)))),
      mainHeaderOffset_(0),
      mainHeaderLength_(0),
      mainComment_(0),
      plainArchive_(0),
      labelEntry_(nullptr),
      garble_(nullptr, 0, 0),
      spoolGarble_(&garble_) {
    // A header past arj's limit: the entry cannot be made there.
    headerRefusal_ = kFileErrCannotMake;
    kind_ = kFsKindArj;
    formatLimits_ = &kArjFormatLimits;
    SetContainerOperationKind(kArjContainerOperationKind);
}

ArjArchive::~ArjArchive() {
    MemFree(header_);
}

FileSystem* ArjArchive::Open(const RcString& rootPath, FileStream* stream) {
    ArjArchive* archive = new ArjArchive(rootPath, stream);
    SetTaskError(kErrNone);
    return KeepOpened(archive, archive->ReadArchive());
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
    entry->TakeHeader(header, headerBuffer_);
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
        entry->time.SetDosStamp(header.timeStamp);
    }
    entry->rawPrefixLength = header.directoryLength;
    // The entry's constructor showed the name; a path confined to the
    // target counts as changed too.
    if (header.confined) entry->nameChangedForSafety = 1;
    entry->SetContainerList(&containerOrder_);
    if (header.fileType == kArjTypeLabel) {
        entry->parentNode = static_cast<CatalogNode*>(catalog_.GetAt(0));
        looseEntries_.Insert(entry);
        if (labelEntry_ == nullptr && header.directoryLength == 0 && header.packedSize == 0) labelEntry_ = entry;
    } else if (header.fileType == kArjTypeDirectory) {
        AddDirectoryToCatalog(entry, path, header.directoryLength, header.pathLength);
    } else {
        AddToCatalog(entry, 0, path, header.directoryLength, header.pathLength, nullptr);
    }
}

int ArjArchive::ReadMainHeader(int64_t size) {
    int64_t got = ReadHeaderBytes(0, size < kArjBufferBytes ? size : kArjBufferBytes);
    if (got <= 0) return RefuseOtherFormat();
    const int64_t start = FindArjMainHeader(headerBuffer_, got, size, header_);
    if (start < 0) return RefuseOtherFormat();
    mainHeaderOffset_ = start;
    mainHeaderLength_ = header_->length;
    mainComment_ = header_->commentLength > 0 ? 1 : 0;
    if ((header_->flags & kArjFlagVolume) != 0) refusal_ = kFileErrMultiVolumeReadOnly;
    plainArchive_ = start == 0 && (header_->flags & kArjFlagVolume) == 0 ? 1 : 0;
    archiveStart_ = start + header_->length;
    return (header_->flags & kArjFlagBackup) != 0 ? 2 : 1;
}

int ArjArchive::ReadArchive() {
    if (window_ == nullptr || headerBuffer_ == nullptr || header_ == nullptr) {
        SetTaskError(kErrOutOfMemory);
        return 0;
    }
    const int64_t size = container_->GetSize();
    SetTaskError(kErrNone);
    if (size <= 0) return RefuseOtherFormat();
    const int main = ReadMainHeader(size);
    if (main == 0) return 0;
    bool backup = main == 2;
    int64_t offset = archiveStart_;
    for (;;) {
        // The end marker must be there: a cut archive is damaged.
        const int64_t left = size - offset;
        const int64_t got = ReadHeaderBytes(offset, left < kArjMaxHeaderBytes ? left : kArjMaxHeaderBytes);
        if (got < kArjEndMarkerBytes) return RefuseDamagedArchive();
        const int32_t verdict = ReadArjHeader(headerBuffer_, got, header_);
        if (verdict == kArjHeaderEnd) break;
        if (verdict != kArjHeaderRead) return RefuseDamagedArchive();
        const int64_t packed = static_cast<int64_t>(header_->packedSize);
        if (packed > size - offset - header_->length) return RefuseDamagedArchive();
        if ((header_->flags & (kArjFlagContinues | kArjFlagContinued)) != 0) refusal_ = kFileErrMultiVolumeReadOnly;
        if ((header_->flags & kArjFlagBackup) != 0) backup = true;
        AddMember(*header_, offset);
        offset += header_->length + packed;
        if (ReadingRunsOutOfMemory()) return RefuseDamagedArchive();
    }
    tailOffset_ = offset;
    headersInPlace_ = 0;
    if (!KeepTrailingBytes(offset + kArjEndMarkerBytes, size - offset - kArjEndMarkerBytes)) {
        return RefuseDamagedArchive();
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
