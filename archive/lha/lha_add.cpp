// New and replacing members: the file is compressed with -lh5- into a
// spool (stored as -lh0- when that is not larger, and always below two
// bytes) under a level-1 header with OS id 'M'. A replacing member keeps
// the old one's stored name, attributes, information byte, extra base bytes
// and kept extended headers.
#include <cstring>
#include <new>

#include "archive/codec/codec_result.h"
#include "archive/codec/lzh/lh5_encoder.h"
#include "archive/lha/lha_archive.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "fs/containers/spool_store.h"
#include "fs/file_errors.h"

namespace {

// Files shorter than this are stored: -lh5- cannot gain on them.
constexpr int64_t kSmallestCompressed = 2;
// The size fields hold 32 bits.
constexpr int64_t kLhaMaxMemberSize = 0xFFFFFFFFll;

}  // namespace

// No cipher: the format has none.
const ArchiveFormatLimits kLhaFormatLimits = {"LHA", 0, kLhaMaxMemberSize, "4 GiB - 1 byte", 1};

namespace {

class Lh5MemberEncoder : public MemberEncoder {
public:
    explicit Lh5MemberEncoder(Lh5Encoder* encoder) : encoder_(encoder) {}
    int32_t Encode(UnpackedSource* source, int64_t size, PackedSink* sink) override {
        return encoder_->EncodeLh5(source, size, sink);
    }

private:
    Lh5Encoder* encoder_;
};

void MakeNewMember(LhaEntry* entry) {
    entry->headerLevel = 1;
    entry->levelByte = 1;
    entry->osId = kLhaOsIdNew;
    entry->timeKept = 0;
}

}  // namespace

int32_t LhaArchive::PackMember(ArchiveOpenFile* record, int64_t size, LhaEntry* entry) {
    int32_t code = kCodecStoreInstead;
    if (size >= kSmallestCompressed && Encoder() != nullptr) {
        if (!BeginPackedSpool()) return kCodecWriteFailed;
        Lh5MemberEncoder lh5(Encoder());
        code = EncodeMember(record, size, &lh5);
        if (code == kCodecComplete) {
            entry->method = kLhaMethodLh5;
            entry->crc16 = Encoder()->SourceCrc16();
        } else {
            DropPackedSpool();
            if (code != kCodecStoreInstead) return code;
            if (!RewindMemberFile(record)) return kCodecDamaged;
        }
    }
    if (code == kCodecStoreInstead) {
        if (!BeginPackedSpool()) return kCodecWriteFailed;
        uint32_t crc = 0;
        code = StoreMember(record, size, &crc);
        if (code != kCodecComplete) {
            DropPackedSpool();
            return code;
        }
        entry->method = kLhaMethodLh0;
        entry->crc16 = static_cast<int32_t>(crc);
    }
    memcpy(entry->methodId, LhaMethodId(entry->method), kLhaMethodBytes);
    return KeepPackedData(entry);
}

HeaderFirstEntry* LhaArchive::NewMember(const uint8_t* raw, int32_t length) { return new LhaEntry(raw, length); }

int LhaArchive::AddEntry(ArchiveOpenFile* record, const FileNameString& path) {
    HeaderFirstEntry* replaced = nullptr;
    int result = kMemberDone;
    LhaEntry* entry = static_cast<LhaEntry*>(StartMember(path, record, &replaced, &result));
    if (entry == nullptr) return result;
    LhaEntry* old = static_cast<LhaEntry*>(replaced);
    if (old != nullptr) {
        entry->information = old->information;
        entry->CopyKeptBytes(*old);
    }
    MakeNewMember(entry);
    entry->crc16 = 0;
    const int64_t size = SizeMember(entry, record, kLhaMaxMemberSize, &result);
    if (size < 0) return result;
    const int32_t code = PackMember(record, size, entry);
    entry->crc = static_cast<uint32_t>(entry->crc16);
    return FinishMember(old, entry, code);
}
