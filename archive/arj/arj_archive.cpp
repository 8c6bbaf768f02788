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

}  // namespace

// Value-initializes the fixed fields; TakeHeader fills them for members that are read,
// MakeNewHeader and its callers for new ones.
ArjEntry::ArjEntry(const uint8_t* raw, int32_t length) : HeaderFirstEntry(raw, length), fields() {}

// The offsets count from bytes, so this must be the buffer the header was parsed from. Only the
// fixed fields of the header are kept; the three variable parts go to their own members.
void ArjEntry::TakeHeader(const ArjHeader& header, const uint8_t* bytes) {
    fields = header;
    extra.Assign(bytes + header.extraOffset, header.extraLength);
    comment.Assign(bytes + header.commentOffset, header.commentLength);
    extended.Assign(bytes + header.extendedOffset, header.extendedLength);
}

// Replaces all flags, so others such as kArjFlagGarbled must be set after this call. Method, host
// and mode are left to the caller.
void ArjEntry::MakeNewHeader(uint8_t fileType, uint8_t minVersion) {
    fields.version = kArjNewVersion;
    fields.minVersion = minVersion;
    fields.flags = kArjFlagSlashes;
    fields.fileType = fileType;
}

// The member must be an ArjEntry, as the cast does not check it. The fixed fields are not copied
// here; PrepareMember picks those a replacement keeps.
void ArjEntry::CopyKeptBytes(const HeaderFirstEntry& member) {
    const ArjEntry& other = static_cast<const ArjEntry&>(member);
    extra.Assign(other.extra);
    comment.Assign(other.comment);
    extended.Assign(other.extended);
}

// The base class is given the size of an ArjHeader for its header record, and header_ points to
// that record. The main header and each member header are read into it in turn, so values needed
// later must be copied out before the next read.
ArjArchive::ArjArchive(const RcString& rootPath, FileStream* stream)
    : LzhCodecArchive(rootPath, stream, kArjEncoderShape, kArjBufferBytes, sizeof(ArjHeader)),
      header_(static_cast<ArjHeader*>(HeaderRecord())),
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

FileSystem* ArjArchive::Open(const RcString& rootPath, FileStream* stream) {
    return OpenRead(new ArjArchive(rootPath, stream));
}

// For a Unix host, mode 0644 shows only the archive attribute, while 0444 adds read-only because
// the owner's write bit is missing. Directories get a fixed attribute whatever their mode says.
int32_t ArjArchive::ShownAttributes(const ArjFixedFields& fields) {
    if (fields.fileType == kArjTypeDirectory) return kArchiveDirectoryAttribute;
    // A Unix mode read as DOS bits would make files system files: only
    // the owner's write bit means something here.
    if (ArjHostIsUnix(fields.host))
        return FILE_ATTRIBUTE_ARCHIVE | ((fields.fileMode & kUnixOwnerWrite) != 0 ? 0 : FILE_ATTRIBUTE_READONLY);
    return fields.fileMode & kArchiveAttributeMask;
}

// The name is the part of the path behind directoryLength: for docs/a.txt with a directoryLength
// of 5 and a pathLength of 10, the entry is named by the last 5 bytes.
void ArjArchive::AddMember(const ArjHeader& header, int64_t offset) {
    const uint8_t* path = header.path;
    const int32_t nameLength = header.pathLength - header.directoryLength;
    ArjEntry* entry = new ArjEntry(path + header.directoryLength, nameLength);
    // Must run before the next ReadHeaderBytes, while headerBuffer_ still holds this member's
    // header.
    entry->TakeHeader(header, headerBuffer_);
    // The write-back stores '/' separators.
    entry->fields.flags = static_cast<uint8_t>(entry->fields.flags | kArjFlagSlashes);
    PlaceReadMember(entry, offset, header.length, header.directoryLength, header.confined);
    entry->packedSize = static_cast<int64_t>(header.packedSize);
    entry->unpackedSize = static_cast<int64_t>(header.unpackedSize);
    entry->attributes = ShownAttributes(header);
    entry->crc = header.crc;
    // The same time stamp field is a Unix time or a DOS stamp depending on the host.
    if (ArjHostIsUnix(header.host)) {
        entry->time.SetUnixTime(header.timeStamp);
    } else {
        entry->time.SetDosStamp(header.timeStamp);
    }
    if (header.fileType == kArjTypeLabel) {
        // A label gets the catalog's first node as parent but joins only looseEntries_, so
        // GetDescription, which walks the catalog, does not count it.
        entry->parentNode = static_cast<CatalogNode*>(catalog_.GetAt(0));
        looseEntries_.Insert(entry);
        // The first label without a directory part and without data names the volume; later ones
        // stay loose entries.
        if (labelEntry_ == nullptr && header.directoryLength == 0 && header.packedSize == 0) labelEntry_ = entry;
    } else {
        CatalogReadMember(entry, path, header.directoryLength, header.pathLength,
                          header.fileType == kArjTypeDirectory);
    }
}

// Returns 0 when refused, 1 for an ordinary archive and 2 when the main header has the backup
// flag.
int ArjArchive::ReadMainHeader(int64_t size) {
    int64_t got = ReadHeaderBytes(0, size < kArjBufferBytes ? size : kArjBufferBytes);
    if (got <= 0) return RefuseOtherFormat();
    const int64_t start = FindArjMainHeader(headerBuffer_, got, size, header_);
    if (start < 0) return RefuseOtherFormat();
    mainHeaderOffset_ = start;
    mainHeaderLength_ = header_->length;
    mainComment_ = header_->commentLength > 0 ? 1 : 0;
    // A volume still opens; the refusal code is only recorded and reading goes on.
    if ((header_->flags & kArjFlagVolume) != 0) refusal_ = kFileErrMultiVolumeReadOnly;
    plainArchive_ = start == 0 && (header_->flags & kArjFlagVolume) == 0 ? 1 : 0;
    // Members begin right behind the main header: one found at 100 with a length of 50 puts the
    // first member at 150.
    archiveStart_ = start + header_->length;
    return (header_->flags & kArjFlagBackup) != 0 ? 2 : 1;
}

// Walks from header to header, each step skipping a header and its packed data, until the end
// marker. ReadMainHeader must come first, as it sets archiveStart_.
int ArjArchive::ReadArchive() {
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
        // Comparing with the remaining bytes avoids adding a huge packed size to the offset. In a
        // file of 1000 bytes, a header of 50 at 800 leaves room for at most 150.
        if (packed > size - offset - header_->length) return RefuseDamagedArchive();
        if ((header_->flags & (kArjFlagContinues | kArjFlagContinued)) != 0) refusal_ = kFileErrMultiVolumeReadOnly;
        if ((header_->flags & kArjFlagBackup) != 0) backup = true;
        AddMember(*header_, offset);
        offset += header_->length + packed;
        if (ReadingRunsOutOfMemory()) return RefuseDamagedArchive();
    }
    // The members end at offset, and whatever lies behind the end marker starts kArjEndMarkerBytes
    // later.
    if (!EndReading(offset, offset + kArjEndMarkerBytes, size)) return 0;
    // Waits until reading has succeeded, so a damaged archive brings no backup message and several
    // flagged members bring just one.
    if (backup) {
        AutoString text(FramePathText(kTextArjBackupHead, rootPath_, kTextArjBackupTail, kFsMessagePathWidth));
        g_ArchiveHooks.showMessage(text, kTextFsOkButton);
    }
    SetTaskError(kErrNone);
    return 1;
}

// Makes a directory entry: stored, with DOS as host and the DOS epoch as its time until another is
// set.
ArchiveEntry* ArjArchive::CreateEntry(const uint8_t* raw, int32_t length) {
    ArjEntry* entry = new ArjEntry(raw, length);
    entry->attributes = kArchiveDirectoryAttribute;
    entry->MakeNewHeader(kArjTypeDirectory, kArjDirectoryMinVersion);
    entry->fields.method = kArjMethodStored;
    entry->fields.fileMode = kArchiveDirectoryAttribute;
    entry->fields.host = kArjHostDos;
    entry->time = g_DosEpochDateTime;
    return entry;
}

RcString ArjArchive::GetDisplayName() {
    // GetVolumeLabel returns an empty text without a label entry, which would show as an empty
    // label, so null is passed instead.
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
    // The catalog's first node is not counted as a directory, and the archive's own comment starts
    // the comment count at 0 or 1.
    ArchiveCounts counts = {catalog_.Count() - 1, 0, mainComment_, 0, 0};
    for (int32_t n = 0; n < catalog_.Count(); ++n) {
        const SortedVector& members = static_cast<CatalogNode*>(catalog_.GetAt(n))->entries;
        for (int32_t i = 0; i < members.Count(); ++i) {
            const ArjEntry* entry = static_cast<const ArjEntry*>(members.GetAt(i));
            // Comes before the directory test, so comments on directories count although
            // directories add nothing to files or sizes.
            if (entry->comment.Length() != 0) ++counts.comments;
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
