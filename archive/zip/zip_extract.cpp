// Extracting a member: password check, the decoder of its method, the CRC
// of the output; every failure is reported once with "opening a file".
#include "archive/codec/decode_machine.h"
#include "archive/codec/zip_methods/explode.h"
#include "archive/codec/zip_methods/unreduce.h"
#include "archive/codec/zip_methods/unshrink.h"
#include "archive/zip/zip_archive.h"
#include "foundation/tasks/task_error.h"

namespace {

// Methods of other programs that the records name but no decoder here
// reads, and the encryption they mark with the method number.
constexpr uint16_t kZipMethodAes = 99;
// The general-purpose flag of the strong (certificate or AES) encryption.
constexpr uint16_t kZipFlagStrongEncryption = 0x0040;
constexpr int kTextMethodUnsupported = 1121;
constexpr int kTextEncryptionUnsupported = 1122;

// Reports a failed extraction and gives its member result.
int FailMember(FileSystem* archive, int fileError, int result) {
    archive->ReportError(kFsOpOpenFile, fileError);
    return result;
}

int FailMemberWithReason(FileSystem* archive, int reasonTextId) {
    archive->ReportErrorReason(kFsOpOpenFile, reasonTextId);
    return kMemberDamaged;
}

bool HasDecoder(uint16_t method) {
    return method == kZipMethodStored || method == kZipMethodDeflated || method == kZipMethodShrunk ||
           (method >= kZipMethodReduced1 && method <= kZipMethodReduced4) || method == kZipMethodImploded;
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
    // What cannot be read at all is named before any password is asked
    // for or tried: a password check of another cipher means nothing.
    const bool encrypted = (entry->flags & kZipFlagEncrypted) != 0;
    if (encrypted && (entry->method == kZipMethodAes || (entry->flags & kZipFlagStrongEncryption))) {
        return FailMemberWithReason(this, kTextEncryptionUnsupported);
    }
    if (!HasDecoder(entry->method)) return FailMemberWithReason(this, kTextMethodUnsupported);
    // Without a password the check byte would still match one time in 256
    // and the member end in a CRC error.
    if (encrypted && Password().IsEmpty()) return FailMember(this, kFileErrPasswordRequired, kMemberDamaged);
    if (!BeginEntryInput(entry)) return FailMember(this, kFileErrReadFault, kMemberDamaged);
    if (encrypted) {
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
    ReportErrorReason(kFsOpOpenFile, kTextMethodUnsupported);
    return kCodecRunning;
}
