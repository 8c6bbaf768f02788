// Extracting the member (all members of the file, appended), replacing it
// with a new file, and the write-back into a new container.
#include <cstring>

#include "archive/codec/codec_result.h"
#include "archive/codec/decode_machine.h"
#include "archive/codec/deflate/inflate.h"
#include "archive/gzip/gzip_archive.h"
#include "foundation/tasks/task_error.h"
#include "fs/native/file_stream.h"
#include "fs/containers/spool_store.h"

namespace {

constexpr int kTextGzipCommitFailed = 879;

// Hands the given result straight back, so a caller can report and return in one statement.
int FailMember(FileSystem* archive, int operation, int fileError, int result) {
    archive->ReportError(operation, fileError);
    return result;
}

// A finished decode as a member result, reported.
int MemberResult(FileSystem* archive, int32_t code, bool checksOut) {
    if (code == kCodecComplete && checksOut) return kMemberDone;
    // A stream that decoded to its end but failed its check is a checksum error. Every other
    // unfinished decode, apart from a failed write of the output, is reported as a read fault.
    if (code == kCodecComplete) return FailMember(archive, kFsOpOpenFile, kFileErrCrc, kMemberDamaged);
    if (code == kCodecWriteFailed) return FailMember(archive, kFsOpOpenFile, kFileErrWriteFault, kMemberWriteFailed);
    return FailMember(archive, kFsOpOpenFile, kFileErrReadFault, kMemberDamaged);
}

}  // namespace

int GzipArchive::ExtractEntry(const FileNameString& path, ArchiveOpenFile* record) {
    ArchiveEntry* found = FindEntry(path);
    if (found == nullptr || found->IsDirectory()) return kMemberMissing;
    GzipEntry* entry = static_cast<GzipEntry*>(found);
    record->time = entry->time;
    if (entry->method != kGzipMethodDeflate) {
        return FailMember(this, kFsOpOpenFile, kFileErrVersionUnsupported, kMemberDamaged);
    }
    // Both cases are decoded as one deflate stream, without the member walk, and checked against
    // the values kept in the entry. The cast reduces the size modulo 2^32, as a trailer holds it:
    // 5368709120 bytes (5 GiB) become 1073741824.
    if (entry->HasSpoolData() || (entry->flags & kGzipFlagEncrypted)) {
        return ExtractSingleStream(record, entry->packedSize, entry->crc, static_cast<uint32_t>(entry->unpackedSize));
    }
    // A member the opening found damaged is decoded again, so that the
    // report names what is wrong with it (its data or its checksum).
    return ExtractFromContainer(record);
}

int32_t GzipArchive::ExtractFromContainer(ArchiveOpenFile* record) {
    int64_t size = 0;
    int64_t packed = 0;
    GzipTrailer first;
    bool checksOut = false;
    // The expected size is only a hint here. The size, packed total and first trailer the walk
    // returns are not used; the code and checksOut alone decide the result.
    const int32_t code = WalkMembers(MemberSink(record), member_->unpackedSize, &size, &first, &packed, &checksOut);
    return MemberResult(this, code, checksOut);
}

int32_t GzipArchive::ExtractSingleStream(ArchiveOpenFile* record, int64_t packed, uint32_t crc, uint32_t isize) {
    GzipEntry* entry = member_;
    const bool encrypted = (entry->flags & kGzipFlagEncrypted) != 0;
    if (packed < 0) return FailMember(this, kFsOpOpenFile, kFileErrReadFault, kMemberDamaged);
    if (encrypted && Password().IsEmpty()) return FailMember(this, kFsOpOpenFile, kFileErrPasswordRequired, kMemberDamaged);
    if (!BeginEntryInput(entry)) return FailMember(this, kFsOpOpenFile, kFileErrReadFault, kMemberDamaged);
    if (encrypted) {
        // The check byte for the password is the top byte of the expected CRC: 0x12345678 gives
        // 0x12. Only 1 lets the decoding go on; a negative verdict is a read fault, anything else
        // a wrong password.
        const int verdict = BeginDecryption(static_cast<uint8_t>(crc >> 24));
        if (verdict != 1) {
            // From BeginEntryInput's success on, each way out has to pass through EndEntryInput.
            EndEntryInput();
            if (verdict < 0) return FailMember(this, kFsOpOpenFile, kFileErrReadFault, kMemberDamaged);
            return FailMember(this, kFsOpOpenFile, kFileErrWrongPassword, kMemberDamaged);
        }
    }
    int64_t used = 0;
    int64_t produced = 0;
    const int32_t code = InflateToEnd(*Machine(), entry->unpackedSize, MemberSink(record), &used, &produced);
    const uint32_t got = Machine()->crc.Get();
    EndEntryInput();
    return MemberResult(this, code, got == crc && GzipSizeMatches(isize, produced));
}

// Fills in data, size, CRC and flags only on success; after a failure the entry is the caller's to
// delete. The flags are overwritten, so the caller must add those of the kept header parts
// afterwards.
int GzipArchive::PackMember(GzipEntry* entry, ArchiveOpenFile* record, int64_t size) {
    const int encrypt = EncryptsNewMembers();
    if (!RewindMemberFile(record) || !BeginPackedSpool()) {
        return FailMember(this, kFsOpCloseFile, kFileErrWriteFault, kMemberWriteFailed);
    }
    // kCodecRunning means go on: without encryption it stays and the deflating starts, while a
    // failed encryption header replaces it, skips the deflating and ends in the error branch
    // below.
    int32_t code = kCodecRunning;
    uint32_t crc = 0;
    if (encrypt) code = WriteEncryptionHeader(record, size);
    // gzip holds deflate data only: a stream larger than its source (random
    // data) is still the one that can be stored.
    if (code == kCodecRunning) code = DeflateMember(record, size, &crc);
    if (code == kCodecStoreInstead) code = kCodecComplete;
    if (code != kCodecComplete) {
        DropPackedSpool();
        return FailMember(this, kFsOpCloseFile, code == kCodecWriteFailed ? kFileErrWriteFault : kFileErrReadFault,
                          code == kCodecWriteFailed ? kMemberWriteFailed : kMemberDamaged);
    }
    if (KeepPackedData(entry) != kCodecComplete) {
        return FailMember(this, kFsOpCloseFile, kFileErrWriteFault, kMemberWriteFailed);
    }
    entry->unpackedSize = size;
    entry->crc = crc;
    entry->flags = static_cast<uint8_t>(encrypt ? kGzipFlagEncrypted : 0);
    return kMemberDone;
}

int GzipArchive::AddEntry(ArchiveOpenFile* record, const FileNameString& path) {
    ArchiveMemberPlace place(path);
    if (!FindMemberPlace(path, &place)) return kMemberMissing;
    if (place.old == nullptr) {
        // The file holds its one member only.
        ReportError(kFsOpCloseFile, kFileErrGzipSingleFile);
        return kMemberMissing;
    }
    // The place can be taken by something other than the member, such as a directory of its stored
    // path.
    if (place.old != member_) return kMemberMissing;
    GzipEntry* old = member_;
    const int64_t size = MemberFileSize(record);
    if (size < 0) return FailMember(this, kFsOpCloseFile, kFileErrReadFault, kMemberDamaged);

    GzipEntry* entry = new GzipEntry(old->rawName, old->rawNameLength);
    entry->SetDisplayName(old->displayName);
    // Set before the entry is in the catalog, because PlannedSize builds the header from the
    // parent's raw path plus the raw name. Without it the directory part would be missing from the
    // size.
    entry->parentNode = old->parentNode;
    const int result = PackMember(entry, record, size);
    if (result != kMemberDone) {
        delete entry;
        return result;
    }
    // The replacement keeps the name, the extra field and the comment and
    // their flags; the header CRC, the text flag and the rest start anew.
    entry->flags = static_cast<uint8_t>(entry->flags | (old->flags & (kGzipFlagExtra | kGzipFlagName | kGzipFlagComment)));
    entry->unnamed = old->unnamed;
    entry->attributes = old->attributes;
    entry->time = record->time;
    entry->extra = old->extra;
    entry->extraLength = old->extraLength;
    entry->comment = old->comment;
    entry->commentLength = old->commentLength;
    // The extra field and comment spools now belong to the new entry. The destructor frees them
    // only for a length above 0, so zeroing the old lengths keeps them from being freed twice.
    old->extraLength = 0;
    old->commentLength = 0;

    const int64_t oldEnd = archiveEnd_;
    // A failure gives the old member its header parts and place back.
    auto keepOld = [&](int fileError) {
        // The lengths move back before the new entry is deleted, or its destructor would free the
        // spools the old member still uses.
        old->extraLength = entry->extraLength;
        old->commentLength = entry->commentLength;
        entry->extraLength = 0;
        entry->commentLength = 0;
        member_ = old;
        archiveEnd_ = oldEnd;
        delete entry;
        return FailMember(this, kFsOpCloseFile, fileError, kMemberWriteFailed);
    };
    // PlannedSize measures member_, so the switch comes before it.
    member_ = entry;
    const int64_t planned = PlannedSize();
    archiveEnd_ = planned;
    // Only a file that grows needs room: with an old end of 1000, a planned 900 passes without the
    // call.
    if (planned < 0 || (planned > oldEnd && !TruncateContainer())) return keepOld(kFileErrDiskFull);
    // The replacement takes the old member's place under its name.
    CatalogNode* node = old->parentNode;
    DetachFromDirectory(old);
    if (node->InsertKeepingName(entry) < 0) {
        node->InsertKeepingName(old);
        return keepOld(kFileErrExists);
    }
    // Also frees the packed spool of an earlier replacement that was never written back.
    delete old;
    headersInPlace_ = 0;
    NoteChange();
    return kMemberDone;
}

int GzipArchive::CommitArchive() {
    if (CommitInProgress()) AbandonNewContainer();
    GzipEntry* entry = member_;
    SetTaskError(kErrNone);
    const int32_t headerLength = BuildHeader(nullptr);
    const ArchiveBytes header(headerLength);
    const bool spooled = entry->HasSpoolData();
    // The header is built twice, first for its length and then into the buffer, and both lengths
    // must agree. A length of -1 stops here, before a new container is begun.
    int ok = headerLength > 0 && BuildHeader(header.Data()) == headerLength && BeginNewContainer();
    if (ok) ok = NewContainer()->Write(header.Data(), headerLength) == headerLength;
    if (ok && spooled) {
        // The new data, then their trailer.
        uint8_t trailer[kGzipTrailerSize];
        BuildGzipTrailer({entry->crc, static_cast<uint32_t>(static_cast<uint64_t>(entry->unpackedSize))}, trailer);
        ok = CopySpoolToContainer(entry->dataOffset, entry->packedSize, 0) &&
             NewContainer()->Write(trailer, kGzipTrailerSize) == kGzipTrailerSize;
    } else if (ok) {
        // Everything behind the header as it was: data, trailers, further
        // members and trailing bytes.
        ok = CopyContainerToNew(entry->dataOffset, keptTail_);
    }
    // A pending task error fails the write-back even when each step reported success.
    if (ok && TakeTaskError(0) != kErrNone) ok = 0;
    if (!ok && TakeTaskError(0) == kErrNone) SetTaskError(kErrWriteFailed);
    if (ok) SetTaskError(kErrNone);
    const int64_t fileEnd = ok ? NewContainer()->Tell() : 0;
    // The member is pointed at the new file only once this succeeds; until then its offset and
    // spool stay valid for another attempt.
    if (EndNewContainer(ok, kTextGzipCommitFailed)) {
        if (spooled) {
            // The spool is derived from the data offset, so it must be freed before that is
            // overwritten below.
            FreeSpool(SpoolOfDataOffset(entry->dataOffset));
            // The new tail is one stream and its 8-byte trailer. With a 30-byte header and 500
            // packed bytes it is 508, the file ends at 538 and the trailer starts at 530.
            keptTail_ = entry->packedSize + kGzipTrailerSize;
        }
        entry->dataOffset = headerLength;
        archiveEnd_ = fileEnd;
        tailOffset_ = fileEnd - kGzipTrailerSize;
        headersInPlace_ = 1;
    }
    return 1;
}
