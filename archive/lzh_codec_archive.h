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
    // Packs size bytes of the record's file for entry as LZH blocks, or
    // stores them when that is not larger (always below two bytes, where
    // blocks cannot gain): PackOrStore. The codec result; on kCodecComplete
    // *stored says which, and *crc holds the format's CRC of the file.
    int32_t PackBlocks(HeaderFirstEntry* entry, ArchiveOpenFile* record, int64_t size, bool* stored, uint32_t* crc);
    // The end of reading: the members end at membersEnd, and the bytes from
    // trailingOffset to the container's end (size) go into a spool, to be
    // written back behind the format's trailer. 1, else 0 when the spool
    // failed (the archive refused as damaged).
    int EndReading(int64_t membersEnd, int64_t trailingOffset, int64_t size);
    int WriteTrailingBytes();
    int64_t TrailingBytes() const { return trailingCount_; }

private:
    const LzhEncoderShape& shape_;
    Lh5Encoder* encoder_;
    int64_t trailingCount_;
    int64_t trailingSpool_;
};
