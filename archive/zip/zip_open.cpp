// Reading a ZIP file into the catalog: the first signature (a stub may lie
// in front), the local headers in file order (data descriptors found by
// scanning, garbage between members skipped), the central directory (each
// header matched with its local entry), the end record and what follows it.
// Every value read is checked before it is used; a file that does not hold
// together fails with the task error 5001.
#include "archive/zip/zip_archive.h"
#include "foundation/memory_manager.h"
#include "foundation/task_error.h"
#include "foundation/text_metrics.h"
#include "foundation/text_table.h"
#include "fs/file_stream.h"
#include "fs/spool_store.h"

namespace {

constexpr int32_t kScanChunk = 4096;

int Refuse() {
    SetTaskError(kErrWrongFormat);
    return 0;
}

// The stored name made safe in place (separators, no way out of the
// target); a name with nothing left becomes "_" so the member stays.
// *mapped (when given) tells whether that changed more than separators.
int32_t CleanName(uint8_t* name, int32_t length, bool* mapped = nullptr) {
    NormaliseZipSeparators(name, length);
    int32_t cleaned = ConfineZipName(name, length);
    // Confining only ever drops bytes: an unchanged length is an unchanged name.
    if (mapped != nullptr) *mapped = cleaned != length || cleaned == 0;
    if (cleaned == 0) {
        name[0] = '_';
        cleaned = 1;
    }
    return cleaned;
}

}  // namespace

int ZipArchive::ReadAt(int64_t offset, void* buffer, int32_t count) {
    SetTaskError(kErrNone);
    if (offset < 0 || container_->Seek(offset, FileStream::kSeekFromStart) != offset) {
        SetTaskError(kErrNone);
        return 0;
    }
    int32_t got = container_->Read(buffer, count);
    SetTaskError(kErrNone);
    return got == count ? 1 : 0;
}

int ZipArchive::FindSignature(int64_t position, int64_t limit, int32_t mask, int64_t* found, int32_t* kind) {
    ZipSignatureScanner scanner(mask);
    uint8_t chunk[kScanChunk];
    SetTaskError(kErrNone);
    if (position < 0 || container_->Seek(position, FileStream::kSeekFromStart) != position) {
        SetTaskError(kErrNone);
        return 0;
    }
    int64_t chunkStart = position;
    for (;;) {
        if (limit >= 0 && chunkStart > limit) return 0;
        int32_t got = container_->Read(chunk, kScanChunk);
        SetTaskError(kErrNone);
        if (got <= 0) return 0;
        int32_t end = scanner.FeedBuffer(chunk, got, kind);
        if (end >= 0) {
            *found = chunkStart + end - 4;
            return 1;
        }
        chunkStart += got;
    }
}

int ZipArchive::FindFirstSignature(int64_t* offset) {
    int32_t kind = 0;
    if (!FindSignature(0, kZipFirstSignatureLimit + 4, kZipSigLocal | kZipSigEnd, offset, &kind)) return Refuse();
    if (*offset > kZipFirstSignatureLimit) return Refuse();
    return 1;
}

int ZipArchive::CheckMemoryWhileReading() {
    if (!IsMemoryLow()) return 1;
    RcString text = FramePathText(kTextZipLowMemory, rootPath_, kTextZipCannotBeRead, kFsMessagePathWidth);
    g_ArchiveHooks.showMessage(text, kTextFsOkButton);
    text.Release();
    return Refuse();
}

int ZipArchive::ScanDescriptor(int64_t dataStart, ZipLocalHeader* header, int64_t* next,
                               int32_t* descriptorBytes) {
    ZipDescriptorScanner scanner(dataStart);
    uint8_t chunk[kScanChunk];
    SetTaskError(kErrNone);
    if (container_->Seek(dataStart, FileStream::kSeekFromStart) != dataStart) {
        SetTaskError(kErrNone);
        return Refuse();
    }
    for (;;) {
        const int32_t got = container_->Read(chunk, kScanChunk);
        SetTaskError(kErrNone);
        if (got <= 0) return Refuse();
        ZipDescriptor descriptor;
        if (scanner.Feed(chunk, got, &descriptor, next, descriptorBytes)) {
            header->crc = descriptor.crc;
            header->packedSize = descriptor.packedSize;
            header->size = descriptor.size;
            return 1;
        }
    }
}

int ZipArchive::ReadLocalHeaders(uint8_t* name, int64_t* position, int32_t* localCount) {
    const int64_t fileSize = container_->GetSize();
    SetTaskError(kErrNone);
    for (;;) {
        uint8_t fixed[kZipLocalHeaderSize];
        if (!ReadAt(*position, fixed, 4)) return Refuse();
        uint32_t signature = ReadLe32(fixed);
        if (signature == kZipCentralSignature || signature == kZipEndSignature) return 1;
        if (signature != kZipLocalSignature) {
            // Bytes that belong to no member: skipped now, gone after the
            // next write-back.
            int64_t found = 0;
            int32_t kind = 0;
            if (!FindSignature(*position + 1, -1, kZipSigLocal | kZipSigCentral | kZipSigEnd, &found, &kind)) {
                return Refuse();
            }
            *position = found;
            headersInPlace_ = 0;
            continue;
        }
        // The end record cannot count more members, so the file will be
        // refused anyway: refused now, before a crafted file of empty
        // headers fills the memory with entries.
        if (*localCount >= kZipMaxEntries) return Refuse();
        ZipLocalHeader header;
        if (!ReadAt(*position, fixed, kZipLocalHeaderSize) ||
            !ParseZipLocalHeader(fixed, kZipLocalHeaderSize, &header)) {
            return Refuse();
        }
        // Members of the 64-bit extension are not read.
        if (ZipLocalNeedsExtension(header)) return Refuse();
        const int64_t nameAt = *position + kZipLocalHeaderSize;
        if (!ReadAt(nameAt, name, header.nameLength)) return Refuse();
        int32_t nameLength = CleanName(name, header.nameLength);
        int64_t extraSpool = 0;
        if (header.extraLength != 0) {
            SetTaskError(kErrNone);
            if (container_->Seek(nameAt + header.nameLength, FileStream::kSeekFromStart) < 0) return Refuse();
            extraSpool = SpoolFromContainer(header.extraLength);
            if (extraSpool == 0) return Refuse();
        }
        const int64_t dataStart = nameAt + header.nameLength + header.extraLength;
        int64_t next = 0;
        int32_t descriptorBytes = 0;
        if (header.flags & kZipFlagDescriptor) {
            if (!ScanDescriptor(dataStart, &header, &next, &descriptorBytes)) {
                if (extraSpool != 0) FreeSpool(SpoolOfDataOffset(extraSpool));
                return Refuse();
            }
            headersInPlace_ = 0;
        } else {
            next = dataStart + header.packedSize;
        }
        if (next > fileSize) {
            if (extraSpool != 0) FreeSpool(SpoolOfDataOffset(extraSpool));
            return Refuse();
        }
        bool directory = name[nameLength - 1] == '/' && nameLength > 1;
        int32_t prefix = ZipNamePrefixLength(name, nameLength);
        int32_t rawLength = nameLength - prefix - (directory ? 1 : 0);
        // The entry joins the container order, whose owner deletes it when
        // the open fails later.
        new ZipEntry(*position, header, name + prefix, rawLength, extraSpool, &containerOrder_);
        ++*localCount;
        *position = next;
        if (!CheckMemoryWhileReading()) return 0;
    }
}

ZipEntry* ZipArchive::MatchCentralToLocal(const ZipCentralHeader& header, int32_t nameLength) {
    for (int pass = 0; pass < 2; ++pass) {
        int64_t headerOffset = header.localOffset + (pass == 1 ? archiveStart_ : 0);
        if (pass == 1 && archiveStart_ == 0) break;
        // The entry's data start lies behind the name and its local extra
        // field (at most 0xFFFF bytes).
        const int64_t base = headerOffset + kZipLocalHeaderSize + nameLength;
        ZipEntry probe(nullptr, 0);
        probe.dataOffset = base;
        probe.packedSize = 0;
        // The probe is not in the vector: IndexOf gives its insertion place.
        int32_t index = -1 - containerOrder_.IndexOf(&probe);
        probe.dataOffset = 0;
        for (; index < containerOrder_.Count(); ++index) {
            ZipEntry* entry = static_cast<ZipEntry*>(containerOrder_.GetAt(index));
            if (entry->dataOffset > base + 0xFFFF) break;
            // Both headers must describe the same data: the same place,
            // packed size and CRC.
            if (!entry->matched && entry->dataOffset - entry->localExtraLength == base &&
                entry->packedSize == static_cast<int64_t>(header.packedSize) && entry->crc == header.crc) {
                return entry;
            }
        }
    }
    return nullptr;
}

void ZipArchive::AddCentralEntry(ZipEntry* entry, uint8_t* name, int32_t nameLength,
                                 int32_t prefixLength, const ZipCentralHeader& header, bool mapped) {
    const uint8_t host = static_cast<uint8_t>(header.versionMadeBy >> 8);
    const bool dosBits = host == kZipHostDos || host == kZipHostOs2 || host == kZipHostNtfs;
    const bool slash = name[nameLength - 1] == '/';
    if (!slash && dosBits && (header.externalAttributes & 0x08) && entry->packedSize == 0) {
        // A volume label: the whole stored name, outside the tree.
        entry->SetRawName(name, nameLength);
        entry->SetDisplayName(MakeEntryDisplayName(name, nameLength));
        entry->rawPrefixLength = prefixLength;
        entry->parentNode = static_cast<CatalogNode*>(catalog_.GetAt(0));
        looseEntries_.Append(entry);
        if (labelEntry_ == nullptr && prefixLength == 0) labelEntry_ = entry;
        return;
    }
    // Directories: a trailing '/', or (from DOS-like hosts) the directory
    // attribute on an empty member.
    const bool directory =
        slash || (dosBits && (header.externalAttributes & kArchiveDirectoryAttribute) && entry->packedSize == 0 &&
                  entry->unpackedSize == 0);
    int32_t end = slash ? nameLength - 1 : nameLength;
    entry->SetRawName(name + prefixLength, end - prefixLength);
    // The central name is the one shown: the member counts once as renamed
    // for safety when its stored name had to be confined or its display
    // form differs for that reason (a device name).
    int32_t changedForSafety = 0;
    FileNameString display = MakeEntryDisplayName(name + prefixLength, end - prefixLength, &changedForSafety);
    entry->SetDisplayName(display);
    display.Release();
    entry->nameChangedForSafety = mapped || changedForSafety != 0 ? 1 : 0;
    entry->rawPrefixLength = prefixLength;
    if (directory) {
        // The catalog keeps directories by their path with the separator
        // (the name buffer has room for one more byte).
        name[end] = '/';
        AddToCatalog(entry, 1, name, prefixLength, end + 1, nullptr);
    } else {
        AddToCatalog(entry, 0, name, prefixLength, nameLength, nullptr);
    }
}

int ZipArchive::ReadCentralHeaders(uint8_t* name, int64_t* position, int32_t* centralCount) {
    for (;;) {
        uint8_t fixed[kZipCentralHeaderSize];
        if (!ReadAt(*position, fixed, 4)) return Refuse();
        if (ReadLe32(fixed) != kZipCentralSignature) return 1;
        ZipCentralHeader header;
        if (!ReadAt(*position, fixed, kZipCentralHeaderSize) ||
            !ParseZipCentralHeader(fixed, kZipCentralHeaderSize, &header)) {
            return Refuse();
        }
        if (ZipCentralNeedsExtension(header)) return Refuse();
        const int64_t nameAt = *position + kZipCentralHeaderSize;
        if (!ReadAt(nameAt, name, header.nameLength)) return Refuse();
        ZipEntry* entry = MatchCentralToLocal(header, header.nameLength);
        if (entry == nullptr) return Refuse();
        entry->matched = 1;
        bool mapped = false;
        int32_t nameLength = CleanName(name, header.nameLength, &mapped);
        int32_t prefix = ZipNamePrefixLength(name, nameLength);
        SetTaskError(kErrNone);
        if (container_->Seek(nameAt + header.nameLength, FileStream::kSeekFromStart) < 0) return Refuse();
        int64_t extraSpool = header.extraLength != 0 ? SpoolFromContainer(header.extraLength) : 0;
        if (header.extraLength != 0 && extraSpool == 0) return Refuse();
        int64_t commentSpool = header.commentLength != 0 ? SpoolFromContainer(header.commentLength) : 0;
        // The entry frees both spools from here on, even when the open fails.
        entry->SetCentralFields(header, extraSpool, commentSpool);
        if (header.commentLength != 0 && commentSpool == 0) return Refuse();
        AddCentralEntry(entry, name, nameLength, prefix, header, mapped);
        ++*centralCount;
        *position = nameAt + header.nameLength + header.extraLength + header.commentLength;
        if (!CheckMemoryWhileReading()) return 0;
    }
}

int ZipArchive::ReadEndRecord(int64_t position, int32_t localCount, int32_t centralCount) {
    uint8_t fixed[kZipEndRecordSize];
    ZipEndRecord record;
    if (!ReadAt(position, fixed, kZipEndRecordSize) || !ParseZipEndRecord(fixed, kZipEndRecordSize, &record)) {
        return Refuse();
    }
    if (ZipEndNeedsExtension(record)) return Refuse();
    const int64_t fileSize = container_->GetSize();
    SetTaskError(kErrNone);
    const int64_t after = position + kZipEndRecordSize;
    if (fileSize < after + record.commentLength) return Refuse();
    if (localCount != centralCount || centralCount != record.totalEntries) return Refuse();
    endCommentLength_ = record.commentLength;
    trailingCount_ = fileSize - after;
    if (trailingCount_ != 0) {
        if (container_->Seek(after, FileStream::kSeekFromStart) < 0) return Refuse();
        trailingSpool_ = SpoolFromContainer(trailingCount_);
        if (trailingSpool_ == 0) return Refuse();
    }
    return 1;
}

int ZipArchive::ReadArchive() {
    if (window_ == nullptr) {
        SetTaskError(kErrOutOfMemory);
        return 0;
    }
    headersInPlace_ = 1;
    int64_t position = 0;
    if (!FindFirstSignature(&position)) return 0;
    archiveStart_ = position;
    // Names are up to 0xFFFF bytes, and a directory may get a '/' more.
    uint8_t* name = static_cast<uint8_t*>(MemAlloc(0x10002));
    int32_t localCount = 0;
    int32_t centralCount = 0;
    int read = ReadLocalHeaders(name, &position, &localCount);
    if (read) {
        tailOffset_ = position;
        read = ReadCentralHeaders(name, &position, &centralCount);
    }
    MemFree(name);
    if (!read || !ReadEndRecord(position, localCount, centralCount)) return 0;
    // The size the next write-back gives the file: stub, every member with
    // both headers, end record and the bytes behind it.
    archiveEnd_ = archiveStart_ + kZipEndRecordSize + trailingCount_;
    for (int32_t i = 0; i < containerOrder_.Count(); ++i) {
        archiveEnd_ += EntryArchiveBytes(static_cast<ZipEntry*>(containerOrder_.GetAt(i)));
    }
    SetTaskError(kErrNone);
    return 1;
}
