#include "archive/lzh_codec_archive.h"

#include <new>

#include "foundation/memory/memory_manager.h"

LzhCodecArchive::LzhCodecArchive(const RcString& rootPath, FileStream* container, const LzhEncoderShape& shape)
    : HeaderFirstArchive(rootPath, container), shape_(shape), encoder_(nullptr) {}

LzhCodecArchive::~LzhCodecArchive() { LzhCodecArchive::FreeCompressor(); }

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
