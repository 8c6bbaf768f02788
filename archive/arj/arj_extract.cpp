// Extracting a member: stored or packed with methods 1-4, garbled ones
// with the archive's password; the data's CRC-32 is checked. Parts of a
// volume set and what a later arj may write are refused with their reasons.
#include <cstring>

#include "archive/arj/arj_archive.h"
#include "archive/codec/arj/arj_codec.h"
#include "archive/codec/codec_result.h"
#include "archive/codec/decode_machine.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_metrics.h"

namespace {

constexpr int kTextForeignTextHead = 860;
constexpr int kTextForeignTextTail = 861;
// The newest format this reader knows: minimum version 3.
constexpr uint8_t kArjReadableVersion = 3;
// arj 1 wrote another method 4.
constexpr uint8_t kArjFirstVersion = 1;
// A decode that ended complete with data whose CRC is not the stored one.
constexpr int32_t kDecodedWithWrongCrc = kCodecDamaged - 1;

bool IsSupported(const ArjFixedFields& f) {
    if (f.minVersion > kArjReadableVersion || f.method > kArjMethodFastest) return false;
    if (f.method == kArjMethodFastest && f.version == kArjFirstVersion) return false;
    return f.fileType == kArjTypeBinary || f.fileType == kArjTypeText;
}

}  // namespace

void ArjArchive::StartGarble(uint8_t modifier) {
    garble_ = ArjGarble(reinterpret_cast<const uint8_t*>(Password().CStr()), Password().GetLength(), modifier);
}

void ArjArchive::DecryptBuffer(uint8_t* bytes, int32_t count) { garble_.Apply(bytes, count); }

int32_t ArjArchive::DecodeMember(ArjEntry* entry, ArchiveOpenFile* record) {
    if (!BeginEntryInput(entry)) return kCodecDamaged;
    DecodeMachine& m = *Machine();
    if ((entry->fields.flags & kArjFlagGarbled) != 0) {
        StartGarble(entry->fields.garbleModifier);
        m.SetDecryptor(&garble_);
    }
    int32_t code;
    if (entry->fields.method == kArjMethodStored) {
        m.CopyStored(entry->unpackedSize, MemberSink(record));
        code = m.Result();
    } else {
        code = DecodeArjMember(m, entry->fields.method, entry->unpackedSize, MemberSink(record));
    }
    if (code == kCodecComplete && m.crc.Get() != entry->crc) code = kDecodedWithWrongCrc;
    EndEntryInput();
    return code;
}

int ArjArchive::ExtractEntry(const FileNameString& path, ArchiveOpenFile* record) {
    ArchiveEntry* found = FindEntry(path);
    if (found == nullptr || found->IsDirectory()) return kMemberMissing;
    ArjEntry* entry = static_cast<ArjEntry*>(found);
    const bool garbled = (entry->fields.flags & kArjFlagGarbled) != 0;
    if (garbled && Password().IsEmpty()) {
        ReportError(kFsOpOpenFile, kFileErrPasswordRequired);
        return kMemberDamaged;
    }
    if ((entry->fields.flags & (kArjFlagContinues | kArjFlagContinued)) != 0) {
        ReportError(kFsOpOpenFile, kFileErrPartlyInVolume);
        return kMemberDamaged;
    }
    if (!IsSupported(entry->fields)) {
        ReportError(kFsOpOpenFile, kFileErrVersionUnsupported);
        return kMemberDamaged;
    }
    if (entry->fields.fileType == kArjTypeText && entry->fields.host != kArjHostDos) {
        AutoString text(FramePathText(kTextForeignTextHead, rootPath_, kTextForeignTextTail, kFsMessagePathWidth));
        g_ArchiveHooks.showMessage(text, kTextFsOkButton);
    }
    record->time = entry->time;
    if (entry->unpackedSize == 0 && entry->packedSize == 0) return entry->crc == 0 ? kMemberDone : kMemberDamaged;
    const int32_t code = DecodeMember(entry, record);
    if (code == kCodecComplete) return kMemberDone;
    if (code == kCodecWriteFailed) {
        ReportError(kFsOpOpenFile, garbled ? kFileErrWrongPassword : kFileErrWriteFault);
        return kMemberWriteFailed;
    }
    // A wrong password shows as damaged data or a wrong CRC alike.
    if (garbled) {
        ReportError(kFsOpOpenFile, kFileErrWrongPassword);
    } else {
        ReportError(kFsOpOpenFile, code == kCodecDamaged ? kFileErrReadFault : kFileErrCrc);
    }
    return kMemberDamaged;
}
