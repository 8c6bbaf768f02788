// New and replacing members: the file is compressed with method 1 into a
// spool (stored as method 0 when that is not smaller), garbled with the
// password when the archive encrypts new members. A replacing member keeps
// the old one's stored name, attributes, host system and mode, extra data,
// comment and extended headers.
#include <cstring>

#include "archive/arj/arj_archive.h"
#include "archive/codec/codec_result.h"
#include "archive/codec/crc.h"
#include "archive/codec/lzh/lh5_encoder.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/system/utilities.h"
#include "foundation/tasks/task_error.h"
#include "fs/containers/spool_store.h"
#include "fs/file_errors.h"

namespace {

// Files shorter than this are stored: method 1 cannot gain on them.
constexpr int64_t kSmallestCompressed = 2;
// The size fields hold 32 bits.
constexpr int64_t kArjMaxMemberSize = 0xFFFFFFFFll;
constexpr int32_t kLargestModifier = 255;

}  // namespace

const ArchiveFormatLimits kArjFormatLimits = {"ARJ", 1, kArjMaxMemberSize, "4 GiB - 1 byte", 1};

namespace {

// The bytes handed to the encoder pass through here for their CRC-32.
class Crc32Source : public UnpackedSource {
public:
    explicit Crc32Source(UnpackedSource* next) : next_(next) {}
    int32_t ReadUnpacked(uint8_t* buffer, int32_t count) override {
        const int32_t n = next_->ReadUnpacked(buffer, count);
        if (n > 0) crc.Update(buffer, static_cast<size_t>(n));
        return n;
    }
    Crc32 crc;

private:
    UnpackedSource* next_;
};

class MethodOneEncoder : public MemberEncoder {
public:
    explicit MethodOneEncoder(Lh5Encoder* encoder) : encoder_(encoder) {}
    int32_t Encode(UnpackedSource* source, int64_t size, PackedSink* sink) override {
        Crc32Source counted(source);
        const int32_t code = encoder_->EncodeLh5(&counted, size, sink);
        crc = counted.crc.Get();
        return code;
    }
    uint32_t crc = 0;

private:
    Lh5Encoder* encoder_;
};

void MakeNewMember(ArjEntry* entry) {
    entry->fields.version = kArjNewVersion;
    entry->fields.minVersion = kArjFileMinVersion;
    entry->fields.flags = kArjFlagSlashes;
    entry->fields.fileType = kArjTypeBinary;
}

}  // namespace

int32_t ArjArchive::PackMember(ArchiveOpenFile* record, int64_t size, ArjEntry* entry) {
    const bool garbled = (entry->fields.flags & kArjFlagGarbled) != 0;
    int32_t code = kCodecStoreInstead;
    if (size >= kSmallestCompressed && Encoder() != nullptr) {
        if (!BeginPackedSpool()) return kCodecWriteFailed;
        if (garbled) {
            StartGarble(entry->fields.garbleModifier);
            SetSpoolEncryptor(&spoolGarble_);
        }
        MethodOneEncoder methodOne(Encoder());
        code = EncodeMember(record, size, &methodOne);
        if (code == kCodecComplete) {
            entry->fields.method = kArjMethodBest;
            entry->crc = methodOne.crc;
        } else {
            DropPackedSpool();
            if (code != kCodecStoreInstead) return code;
            if (!RewindMemberFile(record)) return kCodecDamaged;
        }
    }
    if (code == kCodecStoreInstead) {
        if (!BeginPackedSpool()) return kCodecWriteFailed;
        if (garbled) {
            StartGarble(entry->fields.garbleModifier);
            SetSpoolEncryptor(&spoolGarble_);
        }
        code = StoreMember(record, size, &entry->crc);
        if (code != kCodecComplete) {
            DropPackedSpool();
            return code;
        }
        entry->fields.method = kArjMethodStored;
    }
    return KeepPackedData(entry);
}

HeaderFirstEntry* ArjArchive::NewMember(const uint8_t* raw, int32_t length) { return new ArjEntry(raw, length); }

int ArjArchive::AddEntry(ArchiveOpenFile* record, const FileNameString& path) {
    // Garbling with no password would key nothing: refused before anything is written.
    if (EncryptsNewMembers() && Password().IsEmpty()) {
        ReportError(kFsOpCloseFile, kFileErrPasswordRequired);
        return kMemberDamaged;
    }
    HeaderFirstEntry* replaced = nullptr;
    int result = kMemberDone;
    ArjEntry* entry = static_cast<ArjEntry*>(StartMember(path, record, &replaced, &result));
    if (entry == nullptr) return result;
    const ArjEntry* old = static_cast<const ArjEntry*>(replaced);
    if (old != nullptr) {
        entry->fields.host = old->fields.host;
        entry->fields.fileMode = old->fields.fileMode;
        entry->fields.hostData = old->fields.hostData;
        entry->CopyKeptBytes(*old);
    } else {
        entry->fields.host = kArjHostDos;
        entry->fields.fileMode = static_cast<uint16_t>(entry->attributes);
    }
    MakeNewMember(entry);
    if (EncryptsNewMembers()) {
        entry->fields.flags = static_cast<uint8_t>(entry->fields.flags | kArjFlagGarbled);
        entry->fields.garbleModifier = static_cast<uint8_t>(RandomUpTo(kLargestModifier));
    }
    const int64_t size = SizeMember(entry, record, kArjMaxMemberSize, &result);
    if (size < 0) return result;
    return FinishMember(replaced, entry, PackMember(record, size, entry));
}
