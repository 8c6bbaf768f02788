// The frame of the GZIP class, its opening and the walk over the members
// that both the opening (to find the trailers and the size) and the
// extraction run.
#include "archive/gzip/gzip_archive.h"

#include <cstring>

#include "archive/codec/decode_machine.h"
#include "archive/codec/deflate/inflate.h"
#include "archive/gzip/gzip_members.h"
#include "archive/zip/zip_records.h"
#include "foundation/tasks/task_error.h"
#include "fs/native/file_stream.h"
#include "fs/file_system_factory.h"
#include "fs/containers/spool_store.h"

namespace {

constexpr int32_t kNewMemberAttributes = 0x20;

// The members decoded while the file opens go nowhere; the progress goes
// to the open hook, whose Cancel ends the decoding.
class OpenWalkSink : public DecodedSink {
public:
    explicit OpenWalkSink(const RcString& rootPath) : rootPath_(rootPath) {}
    bool WriteDecoded(const uint8_t*, int32_t) override { return !cancelled_; }
    void ShowProgress(int64_t done, int64_t) override {
        if (!cancelled_ && !g_ArchiveHooks.openProgress(rootPath_, done)) cancelled_ = true;
    }

private:
    const RcString& rootPath_;
    bool cancelled_ = false;
};

}  // namespace

GzipEntry::GzipEntry(const uint8_t* raw, int32_t length)
    : ArchiveEntry(raw, length),
      extra(0),
      comment(0),
      extraLength(0),
      commentLength(0),
      id2(kGzipId2),
      method(kGzipMethodDeflate),
      flags(kGzipFlagName),
      extraFlags(0),
      os(0),
      unnamed(false),
      timeless(false) {
    attributes = kNewMemberAttributes;
}

GzipEntry::~GzipEntry() {
    if (extraLength > 0 && extra < 0) FreeSpool(SpoolOfDataOffset(extra));
    if (commentLength > 0 && comment < 0) FreeSpool(SpoolOfDataOffset(comment));
    if (dataOffset < 0 && packedSize > 0) FreeSpool(SpoolOfDataOffset(dataOffset));
}

// The size field keeps the size modulo 4 GiB: any size can be stored.
static const ArchiveFormatLimits kGzipFormatLimits = {"GZIP", 1, INT64_MAX, nullptr, 1};

GzipArchive::GzipArchive(const RcString& rootPath, FileStream* stream)
    : DeflateCodecArchive(rootPath, stream), member_(nullptr), keptTail_(0) {
    SetFormat(kFsKindGzip, &kGzipFormatLimits, kGzipContainerOperationKind);
}

GzipArchive::~GzipArchive() = default;

FileSystem* GzipArchive::Open(const RcString& rootPath, FileStream* stream) {
    GzipArchive* archive = new GzipArchive(rootPath, stream);
    SetTaskError(kErrNone);
    return KeepOpened(archive, archive->ReadArchive());
}

ArchiveEntry* GzipArchive::CreateEntry(const uint8_t* raw, int32_t length) {
    GzipEntry* entry = new GzipEntry(raw, length);
    entry->attributes = kArchiveDirectoryAttribute;
    entry->time = g_DosEpochDateTime;
    return entry;
}

int32_t GzipArchive::ReadHeaderAt(int64_t offset, int64_t fileSize, uint8_t* buffer, GzipHeader* header) {
    return ReadGzipHeaderAt(*this, offset, fileSize, buffer, header);
}

int32_t GzipArchive::WalkMembers(DecodedSink* sink, int64_t sizeHint, int64_t* size, GzipTrailer* first,
                                 int64_t* packedTotal, bool* checksOut) {
    GzipMembersRead read;
    const int32_t code = InflateGzipMembers(*this, member_->dataOffset, sink, sizeHint, &read);
    *size = read.size;
    *packedTotal = read.packed;
    *first = read.first;
    *checksOut = read.checksOut;
    return code;
}

int GzipArchive::ReadArchive() {
    if (window_ == nullptr) {
        SetTaskError(kErrOutOfMemory);
        return 0;
    }
    const int64_t fileSize = container_->GetSize();
    if (TakeTaskError(0) != kErrNone || fileSize < kGzipFixedHeaderSize + kGzipTrailerSize) return RefuseOtherFormat();
    GzipHeaderBuffer reader;
    GzipHeader header;
    const int32_t verdict = ReadHeaderAt(0, fileSize, reader.Data(), &header);
    // A file that does not even begin like a gzip file is not of this
    // format at all; one that does but fails is a damaged gzip file.
    if (verdict == kGzipHeaderNotGzip) return RefuseOtherFormat();
    if (verdict != kGzipHeaderRead || header.headerLength + kGzipTrailerSize > fileSize) return RefuseDamagedArchive();

    // The stored name, separators normalised and confined below the target.
    const ArchiveBytes nameBytes(header.nameLength + 1);
    uint8_t* name = nameBytes.Data();
    int32_t nameLength = header.nameLength;
    if (nameLength > 0) memcpy(name, reader.Data() + header.nameOffset, static_cast<size_t>(nameLength));
    NormaliseZipSeparators(name, nameLength);
    const int32_t confinedLength = ConfineZipName(name, nameLength);
    const bool confined = confinedLength != nameLength;
    nameLength = confinedLength;
    while (nameLength > 0 && name[nameLength - 1] == '/') --nameLength;
    const int32_t prefix = ZipNamePrefixLength(name, nameLength);

    GzipEntry* entry = new GzipEntry(name + prefix, nameLength - prefix);
    entry->unnamed = nameLength == 0;
    entry->nameChangedForSafety = confined && nameLength > 0 ? 1 : 0;
    entry->id2 = header.id2;
    entry->method = header.method;
    entry->flags = header.flags;
    entry->extraFlags = header.extraFlags;
    entry->os = header.os;
    entry->time.SetUnixTime(header.mtime);
    // No time stored: the file's own, as gzip -N takes it.
    entry->timeless = header.mtime == 0;
    if (entry->timeless) {
        DateTime fileTime;
        fileTime.InitNull();
        container_->GetTimes(nullptr, &fileTime, nullptr);
        if (fileTime.IsSet()) entry->time = fileTime;
    }
    entry->dataOffset = header.headerLength;
    if (header.extraLength > 0) {
        entry->extra = SpoolFromMemory(reader.Data() + header.extraOffset, header.extraLength);
        entry->extraLength = entry->extra != 0 ? header.extraLength : 0;
    }
    if (header.commentLength > 0) {
        entry->comment = SpoolFromMemory(reader.Data() + header.commentOffset, header.commentLength);
        entry->commentLength = entry->comment != 0 ? header.commentLength : 0;
    }
    if ((header.extraLength > 0 && entry->extraLength == 0) ||
        (header.commentLength > 0 && entry->commentLength == 0)) {
        delete entry;
        return RefuseDamagedArchive();
    }
    if (entry->unnamed) {
        // Shown as the gzip file without its last extension (NOTES.TXT.GZ
        // holds NOTES.TXT); the header stays without a name.
        const RcString& root = rootPath_;
        int32_t end = root.GetLength();
        if (end > 0 && root.CStr()[end - 1] == ':') --end;
        int32_t start = end;
        while (start > 0 && root.CStr()[start - 1] != '\\' && root.CStr()[start - 1] != '/' &&
               root.CStr()[start - 1] != ':') {
            --start;
        }
        int32_t dot = end;
        while (dot > start && root.CStr()[dot - 1] != '.') --dot;
        const int32_t stem = dot > start + 1 ? dot - 1 - start : end - start;
        AutoString file(root.Mid(start, stem));
        int32_t changed = 0;
        FileNameString display = MakeAnsiEntryDisplayName(file, &changed);
        entry->SetDisplayName(display);
        display.Release();
    }
    member_ = entry;
    AddToCatalog(entry, 0, name, prefix, nameLength, nullptr);

    keptTail_ = fileSize - header.headerLength;
    archiveStart_ = 0;
    archiveEnd_ = fileSize;
    tailOffset_ = fileSize - kGzipTrailerSize;
    headersInPlace_ = 1;

    // The trailer the file ends with. A file of one member (the usual case)
    // is listed by it and decoded only when read; a file that may hold more
    // members, or bytes behind its member, is walked so that the size is
    // the sum of its members. Only a plain deflate member can be walked
    // without a password; encrypted members, other methods and damaged
    // streams keep the trailer, and extracting names what is wrong. The
    // walk can be cancelled through the open hook.
    uint8_t bytes[kGzipTrailerSize];
    if (ReadContainerAt(fileSize - kGzipTrailerSize, bytes, kGzipTrailerSize) != kGzipTrailerSize) {
        return RefuseDamagedArchive();
    }
    GzipTrailer trailer;
    ParseGzipTrailer(bytes, &trailer);
    const int64_t packedSpan = fileSize - header.headerLength - kGzipTrailerSize;
    entry->unpackedSize = trailer.isize;
    entry->packedSize = packedSpan;
    entry->crc = trailer.crc;
    if (header.method == kGzipMethodDeflate && !(header.flags & kGzipFlagEncrypted) &&
        (!GzipTrailerFitsStream(trailer, packedSpan) ||
         MayHoldFurtherGzipMember(*this, header.headerLength + kGzipTrailerSize, fileSize))) {
        GzipTrailer first = {0, 0};
        int64_t size = 0;
        int64_t packed = 0;
        bool checksOut = false;
        // A cancelled walk leaves the trailer's values.
        OpenWalkSink sink(rootPath_);
        if (WalkMembers(&sink, -1, &size, &first, &packed, &checksOut) == kCodecComplete && checksOut) {
            entry->unpackedSize = size;
            entry->packedSize = packed;
            entry->crc = first.crc;
        }
    }
    SetTaskError(kErrNone);
    return 1;
}

int32_t GzipArchive::StoredNameLength() const {
    if (member_->unnamed) return 0;
    const CatalogNode* parent = member_->parentNode;
    return (parent != nullptr ? parent->rawPathLength : 0) + member_->rawNameLength;
}

void GzipArchive::GetStoredName(uint8_t* out) const {
    if (member_->unnamed) return;
    int32_t at = 0;
    const CatalogNode* parent = member_->parentNode;
    if (parent != nullptr && parent->rawPathLength > 0) {
        memcpy(out, parent->rawPath, static_cast<size_t>(parent->rawPathLength));
        at = parent->rawPathLength;
    }
    if (member_->rawNameLength > 0) memcpy(out + at, member_->rawName, static_cast<size_t>(member_->rawNameLength));
}

int32_t GzipArchive::BuildHeader(uint8_t* out) {
    GzipEntry* entry = member_;
    const int32_t nameLength = StoredNameLength();
    const ArchiveBytes nameBytes(nameLength);
    const ArchiveBytes extraBytes(entry->extraLength);
    const ArchiveBytes commentBytes(entry->commentLength);
    uint8_t* name = nameBytes.Data();
    uint8_t* extra = extraBytes.Data();
    uint8_t* comment = commentBytes.Data();
    GetStoredName(name);
    int ok = 1;
    if (entry->extraLength > 0) ok = ReadSpoolToMemory(entry->extra, entry->extraLength, extra);
    if (ok && entry->commentLength > 0) ok = ReadSpoolToMemory(entry->comment, entry->commentLength, comment);
    GzipHeaderParts parts = {};
    parts.id2 = entry->id2;
    parts.method = entry->method;
    parts.flags = entry->flags;
    parts.extraFlags = entry->extraFlags;
    parts.os = entry->os;
    parts.mtime = entry->timeless ? 0 : entry->time.GetUnixTime(nullptr);
    parts.extra = extra;
    parts.extraLength = entry->extraLength;
    parts.hasName = !entry->unnamed;
    parts.name = name;
    parts.nameLength = nameLength;
    parts.comment = comment;
    parts.commentLength = entry->commentLength;
    int32_t length = -1;
    if (ok) length = out != nullptr ? BuildGzipHeader(parts, out) : GzipHeaderSize(parts);
    return length;
}

int64_t GzipArchive::PlannedSize() {
    const int32_t header = BuildHeader(nullptr);
    if (header < 0) return -1;
    if (member_->HasSpoolData() || member_->dataOffset == kStoredNoPlaceDataOffset) {
        return header + member_->packedSize + kGzipTrailerSize;
    }
    return header + keptTail_;
}

FileSystem* OpenGzipArchive(const RcString& rootPath, FileStream* stream) {
    return GzipArchive::Open(rootPath, stream);
}

void RegisterGzipArchiveClass() { RegisterContainerClass(kContainerGzip, OpenGzipArchive); }
