#pragma once
#include <cstdint>

#include "archive/archive_header_first.h"
#include "archive/codec/lzh/lh5_encoder.h"
// Codec base of the archive classes whose members are LZH blocks behind
// their headers (LHA, ARJ): the block encoder for new members, in the
// format's shape.

// Both formats' size fields hold 32 bits.
constexpr int64_t kLzhLargestMember = 0xFFFFFFFFll;
constexpr const char* kLzhLargestMemberText = "4 GiB - 1 byte";

class LzhCodecArchive : public HeaderFirstArchive {
public:
    // shape: how the format's encoder reaches and codes positions; the
    // header buffer and record as HeaderFirstArchive's.
    LzhCodecArchive(const RcString& rootPath, FileStream* container, const LzhEncoderShape& shape,
                    int32_t headerBufferBytes, int32_t headerRecordBytes);
    ~LzhCodecArchive() override;

    int AllocateCompressor() override;
    void FreeCompressor() override;

protected:
    Lh5Encoder* Encoder() const { return encoder_; }
    // A file of size bytes is packed with the encoder (else stored): LZH
    // blocks cannot gain on files below two bytes.
    bool Packs(int64_t size) const;
    // The bytes behind the archive (count of them at offset) go into a
    // spool and are written back behind the format's trailer: 1, or 0 when
    // the spool failed.
    int KeepTrailingBytes(int64_t offset, int64_t count);
    int WriteTrailingBytes();
    int64_t TrailingBytes() const { return trailingCount_; }

private:
    const LzhEncoderShape& shape_;
    Lh5Encoder* encoder_;
    int64_t trailingCount_;
    int64_t trailingSpool_;
};
