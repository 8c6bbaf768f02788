#include "archive/lzh_codec_archive.h"

#include <new>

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
    if (trailingSpool_ < 0) FreeSpool(SpoolOfDataOffset(trailingSpool_));
}

namespace {

constexpr int64_t kSmallestPacked = 2;

}  // namespace

bool LzhCodecArchive::Packs(int64_t size) const { return size >= kSmallestPacked && encoder_ != nullptr; }

int LzhCodecArchive::KeepTrailingBytes(int64_t offset, int64_t count) {
    trailingCount_ = count;
    if (count <= 0) return 1;
    trailingSpool_ = SpoolFromContainerAt(offset, count);
    return trailingSpool_ != 0 ? 1 : 0;
}

int LzhCodecArchive::WriteTrailingBytes() {
    return trailingCount_ <= 0 || CopySpoolToContainer(trailingSpool_, trailingCount_, 0) ? 1 : 0;
}

int LzhCodecArchive::AllocateCompressor() {
    // The encoder is large; the memory manager says when it cannot be had.
    if (encoder_ == nullptr) {
        void* memory = TryAllocMem(sizeof(Lh5Encoder));
        if (memory == nullptr) return 0;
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
