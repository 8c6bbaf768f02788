#pragma once
#include <cstdint>

#include "archive/archive_header_first.h"
#include "archive/codec/lzh/lh5_encoder.h"
// Codec base of the archive classes whose members are LZH blocks behind
// their headers (LHA, ARJ): the block encoder for new members, in the
// format's shape.

class LzhCodecArchive : public HeaderFirstArchive {
public:
    // shape: how the format's encoder reaches and codes positions.
    LzhCodecArchive(const RcString& rootPath, FileStream* container, const LzhEncoderShape& shape,
                    int32_t headerBufferBytes);
    ~LzhCodecArchive() override;

    int AllocateCompressor() override;
    void FreeCompressor() override;

protected:
    Lh5Encoder* Encoder() const { return encoder_; }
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
