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
    LzhCodecArchive(const RcString& rootPath, FileStream* container, const LzhEncoderShape& shape);
    ~LzhCodecArchive() override;

    int AllocateCompressor() override;
    void FreeCompressor() override;

protected:
    Lh5Encoder* Encoder() const { return encoder_; }

private:
    const LzhEncoderShape& shape_;
    Lh5Encoder* encoder_;
};
