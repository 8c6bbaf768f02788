/*
 * Packs new members as LZH blocks, or stores them when blocks gain nothing, and carries the bytes
 * behind the format's trailer through a rewrite. PackBlocks reads the file through a CrcSource, so
 * the checksum is taken of the unpacked bytes while the encoder pulls them. The CRC state lives in
 * the archive, so members must be packed one at a time. EndReading saves the trailing bytes in a
 * spool, which WriteTrailingBytes copies back and the destructor frees.
 */
#include "archive/lzh_codec_archive.h"

#include <new>

#include "archive/codec/codec_result.h"
#include "foundation/memory/memory_manager.h"
#include "fs/containers/spool_store.h"

LzhCodecArchive::LzhCodecArchive(const RcString& rootPath, FileStream* container, const LzhEncoderShape& shape,
                                 int32_t headerBufferBytes, int32_t headerRecordBytes)
    : HeaderFirstArchive(rootPath, container, headerBufferBytes, headerRecordBytes),
      shape_(shape),
      encoder_(nullptr),
      trailingCount_(0),
      trailingSpool_(0) {}

LzhCodecArchive::~LzhCodecArchive() {
    LzhCodecArchive::FreeCompressor();
    // A negative value stands for a spool; 0 means none was made.
    if (trailingSpool_ < 0) FreeSpool(SpoolOfDataOffset(trailingSpool_));
}

namespace {

constexpr int64_t kSmallestPacked = 2;

// The bytes handed to the block encoder pass through here for the
// format's CRC (ArchiveFileSystem::UpdateCrc).
class CrcSource : public UnpackedSource {
public:
    CrcSource(ArchiveFileSystem* archive, UnpackedSource* next) : archive_(archive), next_(next) {}
    int32_t ReadUnpacked(uint8_t* buffer, int32_t count) override {
        const int32_t n = next_->ReadUnpacked(buffer, count);
        // A result of 0 or below delivers no bytes and leaves the CRC as it was.
        if (n > 0) archive_->UpdateCrc(buffer, n);
        return n;
    }

private:
    ArchiveFileSystem* archive_;
    UnpackedSource* next_;
};

class BlockEncoder : public MemberEncoder {
public:
    BlockEncoder(ArchiveFileSystem* archive, Lh5Encoder* encoder) : archive_(archive), encoder_(encoder) {}
    int32_t Encode(UnpackedSource* source, int64_t size, PackedSink* sink) override {
        CrcSource counted(archive_, source);
        archive_->BeginCrc();
        const int32_t code = encoder_->EncodeLh5(&counted, size, sink);
        crc = archive_->GetCrc();
        return code;
    }
    uint32_t crc = 0;

private:
    ArchiveFileSystem* archive_;
    Lh5Encoder* encoder_;
};

}  // namespace

int32_t LzhCodecArchive::PackBlocks(HeaderFirstEntry* entry, ArchiveOpenFile* record, int64_t size, bool* stored,
                                    uint32_t* crc) {
    BlockEncoder blocks(this, encoder_);
    // For a size of 0 or 1, or without an encoder, the first pointer is null and the member can
    // only be stored. No storing encoder is passed, so the stored copy's CRC comes back in
    // storedCrc.
    MemberPacking packing = {size >= kSmallestPacked && encoder_ != nullptr ? &blocks : nullptr, nullptr, 0, false};
    const int32_t code = PackOrStore(entry, record, size, &packing);
    *stored = packing.stored;
    *crc = packing.stored ? packing.storedCrc : blocks.crc;
    return code;
}

int LzhCodecArchive::EndReading(int64_t membersEnd, int64_t trailingOffset, int64_t size) {
    tailOffset_ = membersEnd;
    headersInPlace_ = 0;
    trailingCount_ = size - trailingOffset;
    // With size 1000 and trailingOffset 990, 10 bytes are spooled; with nothing left, no spool is
    // made.
    if (trailingCount_ > 0) {
        trailingSpool_ = SpoolFromContainerAt(trailingOffset, trailingCount_);
        if (trailingSpool_ == 0) return RefuseDamagedArchive();
    }
    archiveEnd_ = size;
    return 1;
}

int LzhCodecArchive::WriteTrailingBytes() {
    return trailingCount_ <= 0 || CopySpoolToContainer(trailingSpool_, trailingCount_, 0) ? 1 : 0;
}

int LzhCodecArchive::AllocateCompressor() {
    // The encoder is large; the memory manager says when it cannot be had.
    if (encoder_ == nullptr) {
        void* memory = TryAllocMem(sizeof(Lh5Encoder));
        if (memory == nullptr) return 0;
        // The object is built in the manager's memory, so FreeCompressor has to run the destructor
        // itself before MemFree.
        encoder_ = new (memory) Lh5Encoder(shape_);
    }
    return 1;
}

void LzhCodecArchive::FreeCompressor() {
    if (encoder_ == nullptr) return;
    encoder_->~Lh5Encoder();
    MemFree(encoder_);
    encoder_ = nullptr;
}
