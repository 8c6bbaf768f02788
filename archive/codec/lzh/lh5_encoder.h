#pragma once
#include <cstdint>

#include "archive/codec/codec_result.h"
#include "archive/codec/codec_streams.h"
#include "archive/codec/lzh/lzh_tables.h"
// The -lh5- compressor: lazy LZ77 matching over a 64 KB window that slides
// by 32 KB, a 15-bit hash of three bytes with chained previous positions,
// matches of 3 to 256 bytes found among the positions less than 7,936 bytes
// back (the 8 KB dictionary of -lh5- less room for a whole match), written
// as static-Huffman blocks by LzhBlockWriter.
//
// The object holds every buffer a run needs (about 400 KB): allocate it once
// and reuse it; a run allocates nothing.

constexpr int32_t kLh5WindowBytes = 0x10000;
constexpr int32_t kLh5HashEntries = 0x8000;
constexpr int32_t kLh5MaxDistance = 7936;

class Lh5Encoder {
public:
    Lh5Encoder();

    // Compresses `size` bytes read from source into an -lh5- stream written
    // to sink. Returns kCodecComplete; kCodecStoreInstead as soon as the
    // packed data grow larger than `size` (the caller stores the member);
    // kCodecWriteFailed when the sink refused bytes; kCodecDamaged when the
    // source failed or ended before `size` bytes.
    int32_t EncodeLh5(UnpackedSource* source, int64_t size, PackedSink* sink);

    int64_t PackedBytes() const { return writer_.PackedBytes(); }
    // CRC-16 (LHA's) of the source bytes read by the last run.
    uint16_t SourceCrc16() const { return crc16_; }

private:
    void Run();
    int32_t ReadSource(uint8_t* into, int32_t count);
    uint32_t InsertString(int32_t pos);
    int32_t FindLongestMatch(uint32_t candidate, int32_t best);
    void SlideWindow();
    bool Failed();
    void SendBlock();

    // The window has room behind its end so that a comparison near the end
    // of the input may read (zeroed) bytes past it.
    uint8_t window_[kLh5WindowBytes + kLzhMaxMatch + 8];
    uint16_t heads_[kLh5HashEntries];
    uint16_t chain_[kLh5HashEntries];
    LzhBlockWriter writer_;

    UnpackedSource* source_ = nullptr;
    int32_t result_ = kCodecRunning;
    int64_t size_ = 0;
    int64_t sourceRemaining_ = 0;
    uint16_t crc16_ = 0;
    int32_t cur_ = 0;
    int32_t lookahead_ = 0;
    uint32_t hash_ = 0;
    int32_t matchStart_ = 0;
};
