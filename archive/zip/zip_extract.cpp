// Extracting a member: password check, the decoder of its method, the CRC
// of the output; every failure is reported once with "opening a file".
#include "archive/codec/decode_machine.h"
#include "archive/codec/explode.h"
#include "archive/codec/unreduce.h"
#include "archive/codec/unshrink.h"
#include "archive/zip/zip_archive.h"
#include "foundation/task_error.h"

namespace {

// Reports a failed extraction and gives its member result.
int FailMember(FileSystem* archive, int fileError, int result) {
    archive->ReportError(kFsOpOpenFile, fileError);
    return result;
}

}  // namespace

int ZipArchive::ExtractEntry(const FileNameString& path, ArchiveOpenFile* record) {
    ArchiveEntry* found = FindEntry(path);
    if (found == nullptr || found->IsDirectory()) return kMemberMissing;
    ZipEntry* entry = static_cast<ZipEntry*>(found);
    record->time = entry->time;
    return ExtractBody(entry, record);
}

int ZipArchive::ExtractBody(ZipEntry* entry, ArchiveOpenFile* record) {
    if (entry->unpackedSize < 0 || entry->packedSize < 0) {
        return FailMember(this, kFileErrReadFault, kMemberDamaged);
    }
    if (!BeginEntryInput(entry)) return FailMember(this, kFileErrReadFault, kMemberDamaged);
    if (entry->flags & kZipFlagEncrypted) {
        // Members written with a data descriptor carry the high byte of
        // their DOS time as check byte, the others the top byte of the CRC.
        uint16_t timeWord = 0;
        uint16_t dateWord = 0;
        entry->GetDosWords(&timeWord, &dateWord);
        const uint8_t check = (entry->flags & kZipFlagDescriptor) ? static_cast<uint8_t>(timeWord >> 8)
                                                                   : static_cast<uint8_t>(entry->crc >> 24);
        const int verdict = entry->packedSize < 12 ? -1 : BeginDecryption(check);
        if (verdict != 1) {
            EndEntryInput();
            if (verdict < 0) return FailMember(this, kFileErrReadFault, kMemberDamaged);
            return FailMember(this, Password().IsEmpty() ? kFileErrPasswordRequired : kFileErrWrongPassword,
                              kMemberDamaged);
        }
    }
    const int32_t code = DecodeMember(entry, record);
    EndEntryInput();
    switch (code) {
    case kCodecComplete:
        if (Machine()->crc.Get() != entry->crc) return FailMember(this, kFileErrCrc, kMemberDamaged);
        return kMemberDone;
    case kCodecWriteFailed:
        return FailMember(this, kFileErrWriteFault, kMemberWriteFailed);
    case kCodecRunning:
        // An unknown method (already reported).
        return kMemberDamaged;
    default:
        return FailMember(this, kFileErrReadFault, kMemberDamaged);
    }
}

int32_t ZipArchive::DecodeMember(ZipEntry* entry, ArchiveOpenFile* record) {
    const int64_t size = entry->unpackedSize;
    const uint16_t method = entry->method;
    if (method == kZipMethodStored) return CopyStoredMember(size, record);
    if (method == kZipMethodDeflated) return InflateMember(size, record);
    DecodeMachine& machine = *Machine();
    DecodedSink* sink = MemberSink(record);
    if (method == kZipMethodShrunk) {
        if (unshrinkWork_ == nullptr) unshrinkWork_ = new UnshrinkWork;
        return Unshrink(machine, *unshrinkWork_, size, sink);
    }
    if (method >= kZipMethodReduced1 && method <= kZipMethodReduced4) {
        if (unreduceWork_ == nullptr) unreduceWork_ = new UnreduceWork;
        return Unreduce(machine, *unreduceWork_, method - 1, size, sink);
    }
    if (method == kZipMethodImploded) return Explode(machine, entry->flags, size, sink);
    ReportError(kFsOpOpenFile, kFileErrVersionUnsupported);
    return kCodecRunning;
}
