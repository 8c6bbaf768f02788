// Opening an LHA archive: the first header is searched for in the file's
// first bytes (a self-extracting program may stand in front), the members
// become entries in the catalog, the bytes behind the last member are
// spooled; and the class frame, its CRC-16 register and its texts.
#include "archive/lha/lha_archive.h"

#include <cstring>

#include "archive/archive_texts.h"
#include "archive/codec/crc.h"
#include "archive/zip/zip_names.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/containers/spool_store.h"
#include "fs/file_system_factory.h"
#include "fs/native/file_stream.h"

namespace {

constexpr int kTextLhaNameHead = 869;
constexpr int kTextLhaNameTail = 806;
constexpr int kTextLhaDescriptionHead = 870;
constexpr int32_t kLhaContainerOperationKind = kOpOpenContainer;
// The bytes read at once: the scan's whole range with a header behind it.
constexpr int64_t kLhaBufferBytes = kLhaScanLimit + kLhaMaxHeaderBytes;
// A program in front may carry a member of this name: it belongs to the
// program and is kept in front of the archive.
constexpr uint8_t kHiddenMemberName = '!';

}  // namespace

LhaEntry::LhaEntry(const uint8_t* raw, int32_t length)
    : HeaderFirstEntry(raw, length),
      crc16(kLhaNoField),
      method(kLhaMethodLh0),
      headerLevel(1),
      levelByte(1),
      osId(kLhaOsIdNew),
      information(kLhaNoField),
      timeStamp(0),
      timeKept(0) {
    memcpy(methodId, LhaMethodId(kLhaMethodLh0), kLhaMethodBytes);
}

void LhaEntry::TakeHeaderFields(const LhaHeader& header, const uint8_t* bytes) {
    crc16 = header.crc;
    method = LhaMethodOf(header.method);
    memcpy(methodId, header.method, kLhaMethodBytes);
    headerLevel = header.level;
    levelByte = header.levelByte;
    osId = header.osId;
    information = header.information;
    timeStamp = header.timeStamp;
    timeKept = 1;
    extra.Assign(bytes + header.extraOffset, header.extraLength);
    kept.Assign(header.kept, header.keptLength);
    const int32_t shown = header.directoryLength + LhaShownNameLength(header);
    nameTail.Assign(header.path + shown, header.pathLength - shown);
    const int32_t ownerLength = header.wideNameLength > 0 ? shown - header.directoryLength : 0;
    wideNameOwner.Assign(header.path + header.directoryLength, ownerLength);
}

void LhaEntry::CopyKeptBytes(const HeaderFirstEntry& member) {
    const LhaEntry& other = static_cast<const LhaEntry&>(member);
    extra.Assign(other.extra);
    kept.Assign(other.kept);
    nameTail.Assign(other.nameTail);
    wideNameOwner.Assign(other.wideNameOwner);
}

LhaArchive::LhaArchive(const RcString& rootPath, FileStream* stream)
    : LzhCodecArchive(rootPath, stream, kLh5EncoderShape, kLhaBufferBytes, sizeof(LhaHeader)),
      header_(static_cast<LhaHeader*>(HeaderRecord())),
      crc16_(0) {
    kind_ = kFsKindLha;
    formatLimits_ = &kLhaFormatLimits;
    SetContainerOperationKind(kLhaContainerOperationKind);
}

FileSystem* LhaArchive::Open(const RcString& rootPath, FileStream* stream) {
    return OpenRead(new LhaArchive(rootPath, stream));
}

int LhaArchive::AddMember(const LhaHeader& header, int64_t offset) {
    const uint8_t* path = header.path;
    // A zero byte ends the name (an Amiga comment follows it).
    const int32_t nameLength = LhaShownNameLength(header);
    LhaEntry* entry = new LhaEntry(path + header.directoryLength, nameLength);
    entry->TakeHeaderFields(header, headerBuffer_);
    PlaceReadMember(entry, offset, header.length, header.directoryLength, header.confined);
    entry->packedSize = static_cast<int64_t>(header.packedSize);
    entry->unpackedSize = static_cast<int64_t>(header.unpackedSize);
    entry->attributes = header.attributes;
    // A mode without the owner's write bit makes the file read-only.
    const int32_t ownerWrite = header.osId == kLhaOsIdOs9 ? kLhaOs9OwnerWrite : kLhaUnixOwnerWrite;
    if (header.unixMode != kLhaNoField && (header.unixMode & ownerWrite) == 0)
        entry->attributes |= FILE_ATTRIBUTE_READONLY;
    entry->crc = header.crc == kLhaNoField ? 0 : static_cast<uint32_t>(header.crc);
    if (header.extensionTime) {
        entry->time.SetUnixTime(header.extensionSeconds);
    } else if (header.unixTime) {
        entry->time.SetUnixTime(header.timeStamp);
    } else {
        entry->time.SetDosStamp(header.timeStamp);
    }
    if (header.wideNameLength > 0) {
        // The Unicode name is the one shown, converted as ZIP's UTF-8 names.
        bool lossy = false;
        AutoString ansi(DecodeUtf16Name(headerBuffer_ + header.wideNameOffset, header.wideNameLength, &lossy));
        int32_t changed = 0;
        FileNameString display = MakeAnsiEntryDisplayName(ansi.Get(), &changed);
        entry->SetDisplayName(display);
        display.Release();
        entry->nameChangedForSafety = changed != 0 || lossy ? 1 : 0;
    }
    if (header.directory && header.packedSize != 0) return RefuseDamagedArchive();
    CatalogReadMember(entry, path, header.directoryLength, header.directoryLength + nameLength, header.directory);
    return 1;
}

int LhaArchive::ReadArchive() {
    const int64_t size = container_->GetSize();
    SetTaskError(kErrNone);
    if (size <= 0) return RefuseOtherFormat();
    int64_t got = ReadHeaderBytes(0, size < kLhaBufferBytes ? size : kLhaBufferBytes);
    if (got <= 0) return RefuseOtherFormat();
    int64_t offset = 0;
    if (size == 1 && headerBuffer_[0] == 0) {
        // The empty archive: its end mark alone.
        offset = 0;
    } else {
        offset = FindLhaStart(headerBuffer_, got, header_);
        if (offset < 0) return RefuseOtherFormat();
        // A header at the file's start that does not read is damage, not a
        // program in front: its member would go missing without a word.
        if (offset > 0 && LhaMethodShapeAt(headerBuffer_, got)) return RefuseDamagedArchive();
    }
    archiveStart_ = offset;
    bool first = true;
    for (;;) {
        got = ReadHeaderBytes(offset, kLhaMaxHeaderBytes);
        if (got < 0) return RefuseDamagedArchive();
        const int32_t verdict = ReadLhaHeader(headerBuffer_, got, header_);
        if (verdict == kLhaHeaderEnd) break;
        if (verdict != kLhaHeaderRead) return RefuseDamagedArchive();
        const int64_t packed = static_cast<int64_t>(header_->packedSize);
        if (header_->packedSize > static_cast<uint64_t>(size) || packed > size - offset - header_->length) {
            return RefuseDamagedArchive();
        }
        const bool hidden = first && archiveStart_ > 0 && header_->pathLength == 1 && header_->directoryLength == 0 &&
                            header_->path[0] == kHiddenMemberName;
        first = false;
        if (hidden) {
            archiveStart_ = offset + header_->length + packed;
        } else if (!AddMember(*header_, offset)) {
            return 0;
        }
        offset += header_->length + packed;
        if (ReadingRunsOutOfMemory()) return RefuseDamagedArchive();
    }
    if (!EndReading(offset, offset, size)) return 0;
    SetTaskError(kErrNone);
    return 1;
}

ArchiveEntry* LhaArchive::CreateEntry(const uint8_t* raw, int32_t length) {
    LhaEntry* entry = new LhaEntry(raw, length);
    entry->attributes = FILE_ATTRIBUTE_DIRECTORY;
    entry->method = kLhaMethodDirectory;
    entry->crc16 = 0;
    memcpy(entry->methodId, LhaMethodId(kLhaMethodDirectory), kLhaMethodBytes);
    return entry;
}

void LhaArchive::BeginCrc() { crc16_ = 0; }

uint32_t LhaArchive::GetCrc() { return crc16_; }

void LhaArchive::UpdateCrc(const uint8_t* bytes, int32_t count) {
    crc16_ = UpdateCrc16(crc16_, bytes, static_cast<size_t>(count));
}

RcString LhaArchive::GetDisplayName() {
    RcString text = ConcatStr(GetText(kTextLhaNameHead), rootPath_);
    AppendStr(text, GetText(kTextLhaNameTail));
    return text;
}

RcString LhaArchive::GetDescription() {
    ArchiveCounts counts = {catalog_.Count() - 1, 0, 0, 0, 0};
    CountFileMembers(&counts.files, &counts.size, &counts.packed);
    return DescribeArchivePackedTo(kTextLhaDescriptionHead, rootPath_, archiveEnd_, counts, false);
}

FileSystem* OpenLhaArchive(const RcString& rootPath, FileStream* stream) { return LhaArchive::Open(rootPath, stream); }

void RegisterLhaArchiveClass() { RegisterContainerClass(kContainerLha, OpenLhaArchive); }
