// Adding or replacing a member: the file is deflated (or stored, when
// deflating makes it larger) into a spool, optionally encrypted; the
// catalog then holds the new entry and the archive end grows by what the
// member adds to the written file.
#include <cstring>

#include "archive/codec/codec_result.h"
#include "archive/zip/zip_archive.h"
#include "archive/zip/zip_names.h"
#include "foundation/tasks/task_error.h"
#include "fs/containers/spool_store.h"

namespace {

// 1 when another member of the directory stores exactly these bytes.
int StoredNameTaken(const CatalogNode* node, const RcString& raw) {
    for (int32_t i = 0; i < node->entries.Count(); ++i) {
        const ArchiveEntry* member = static_cast<const ArchiveEntry*>(node->entries.GetAt(i));
        if (member->rawNameLength == raw.GetLength() &&
            memcmp(member->rawName, raw.CStr(), static_cast<size_t>(raw.GetLength())) == 0) {
            return 1;
        }
    }
    return 0;
}

}  // namespace

ZipEntry* ZipArchive::NewNamedEntry(CatalogNode* node, const FileNameString& name) {
    const int32_t charset = ZipPathCharset(node);
    bool utf8 = false;
    AutoString raw(EncodeZipName(name, charset == kZipPathUtf8, &utf8));
    // A name that needs UTF-8 below an OEM path would make a stored path of
    // two character sets; equal stored bytes would make two members one.
    if (raw->IsEmpty() || (utf8 && charset == kZipPathOem) || StoredNameTaken(node, raw)) return nullptr;
    ZipEntry* entry = new ZipEntry(reinterpret_cast<const uint8_t*>(raw->CStr()), raw->GetLength());
    if (utf8) entry->flags |= kZipFlagUtf8;
    entry->SetDisplayName(name);
    return entry;
}

int ZipArchive::AddEntry(ArchiveOpenFile* record, const FileNameString& path) {
    ArchiveMemberPlace place(path);
    if (!FindMemberPlace(path, &place)) return kMemberMissing;
    ZipEntry* old = static_cast<ZipEntry*>(place.old);
    CatalogNode* node = place.node;
    ZipEntry* entry = nullptr;
    if (old != nullptr) {
        entry = new ZipEntry(old->rawName, old->rawNameLength);
        entry->SetDisplayName(old->displayName);
        // The replacement keeps the stored name, so also its character set.
        entry->flags = old->flags & kZipFlagUtf8;
    } else {
        entry = NewNamedEntry(node, place.parts.name);
        if (entry == nullptr) {
            ReportError(kFsOpCreateFile, kFileErrCannotMake);
            return kMemberWriteFailed;
        }
    }
    entry->InitNew();
    entry->parentNode = node;

    const int64_t size = MemberFileSize(record);
    // Every local header and the central directory must start below 4 GiB.
    // Without data the member still adds its local header: when that alone
    // takes the central directory there, no packing can help.
    const int64_t oldLocal = old != nullptr ? LocalBytes(old) : 0;
    // The directory starts below the archive's end: while the end leaves
    // room for the member, the sum over every member (which would make
    // adding many files take time growing with the square of their number)
    // is not needed. Summed at most once, before the old member gives its
    // extra fields away.
    int64_t centralStart = -1;
    auto fitsBelowLimit = [&](int64_t localBytes) {
        if (archiveEnd_ + localBytes <= kZipMaxValue32) return true;
        if (centralStart < 0) centralStart = PlannedCentralStart();
        return centralStart + localBytes - oldLocal <= kZipMaxValue32;
    };
    int result = kMemberDamaged;
    if (size < 0) {
        ReportError(kFsOpCloseFile, kFileErrReadFault);
    } else if (size > kZipMaxValue32 || (old == nullptr && !HasRoomForEntries(1)) ||
               !fitsBelowLimit(LocalBytes(entry))) {
        // The records cannot describe it (or count it) without the 64-bit
        // extension.
        ReportError(kFsOpCloseFile, kFileErrTooLargeForFormat);
        result = kMemberWriteFailed;
    } else {
        result = PackMember(entry, record, size);
    }
    if (result != kMemberDone) {
        delete entry;
        return result;
    }
    entry->SetTime(record->time);

    // The old entry's bytes are taken before it hands its extra fields and
    // comment over (which then count for the new entry only).
    const int64_t oldBytes = old != nullptr ? EntryArchiveBytes(old) : 0;
    // With the old member's local extra field, which it is about to take.
    const bool fits = fitsBelowLimit(LocalBytes(entry) + (old != nullptr ? old->localExtraLength : 0));
    if (old != nullptr) TakeOverReplaced(entry, old);
    const int64_t growth = EntryArchiveBytes(entry) - oldBytes;
    archiveEnd_ += growth;
    if (!fits || (growth > 0 && !TruncateContainer())) {
        archiveEnd_ -= growth;
        if (old != nullptr) TakeOverReplaced(old, entry);
        delete entry;
        ReportError(kFsOpCloseFile, fits ? kFileErrDiskFull : kFileErrTooLargeForFormat);
        return kMemberWriteFailed;
    }
    if (old != nullptr) {
        RemoveArchiveEntryAt(&node->entries, node->entries.IndexOf(old));
        if (labelEntry_ == old) labelEntry_ = nullptr;
    }
    headersInPlace_ = 0;
    node->InsertUnique(entry);
    // A new member is one more to write; a replacement takes the old one's turn.
    if (old == nullptr && writeCount_ >= 0) ++writeCount_;
    NoteChange();
    return kMemberDone;
}

int ZipArchive::PackMember(ZipEntry* entry, ArchiveOpenFile* record, int64_t size) {
    const int encrypt = EncryptsNewMembers();
    int storeOnly = 0;
    int32_t code = kCodecRunning;
    uint32_t crc = 0;
    int spoolBegun = 0;
    for (;;) {
        if (!RewindMemberFile(record)) {
            code = kCodecDamaged;
            break;
        }
        if (!BeginPackedSpool()) {
            code = kCodecWriteFailed;
            break;
        }
        spoolBegun = 1;
        code = kCodecRunning;
        if (encrypt) code = WriteEncryptionHeader(record, size);
        if (code == kCodecRunning) {
            code = storeOnly ? StoreMember(record, size, &crc) : DeflateMember(record, size, &crc);
        }
        if (code != kCodecStoreInstead) break;
        DropPackedSpool();
        spoolBegun = 0;
        storeOnly = 1;
    }
    if (code != kCodecComplete) {
        if (spoolBegun) DropPackedSpool();
        ReportError(kFsOpCloseFile, code == kCodecWriteFailed ? kFileErrWriteFault : kFileErrReadFault);
        return code == kCodecWriteFailed ? kMemberWriteFailed : kMemberDamaged;
    }
    if (KeepPackedData(entry) != kCodecComplete) {
        ReportError(kFsOpCloseFile, kFileErrWriteFault);
        return kMemberWriteFailed;
    }
    if (entry->packedSize > kZipMaxValue32) {
        FreeSpool(SpoolOfDataOffset(entry->dataOffset));
        ReportError(kFsOpCloseFile, kFileErrTooLargeForFormat);
        return kMemberWriteFailed;
    }
    entry->unpackedSize = size;
    entry->crc = crc;
    entry->flags = static_cast<uint16_t>((entry->flags & kZipFlagUtf8) | (encrypt ? kZipFlagEncrypted : 0));
    entry->method = storeOnly ? kZipMethodStored : kZipMethodDeflated;
    // The traditional cipher needs version 2.0 to extract, as deflate does.
    entry->versionNeeded = storeOnly && !encrypt ? kZipVersionStored : kZipVersionDeflated;
    entry->versionMadeBy = kZipVersionDeflated;
    return kMemberDone;
}

void ZipArchive::TakeOverReplaced(ZipEntry* entry, ZipEntry* old) {
    // Attributes, extra fields and comment stay with the member's name; the
    // host system and the high byte of the needed version too.
    entry->attributes = old->attributes;
    entry->localExtra = old->localExtra;
    entry->centralExtra = old->centralExtra;
    entry->comment = old->comment;
    entry->localExtraLength = old->localExtraLength;
    entry->centralExtraLength = old->centralExtraLength;
    entry->commentLength = old->commentLength;
    entry->internalAttributes = old->internalAttributes;
    old->localExtraLength = 0;
    old->centralExtraLength = 0;
    old->commentLength = 0;
    entry->versionMadeBy = static_cast<uint16_t>((old->versionMadeBy & 0xFF00) | (entry->versionMadeBy & 0xFF));
    entry->versionNeeded = static_cast<uint16_t>((old->versionNeeded & 0xFF00) | (entry->versionNeeded & 0xFF));
}
