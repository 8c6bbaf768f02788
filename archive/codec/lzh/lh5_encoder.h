#pragma once
#include <cstdint>

#include "archive/codec/codec_result.h"
#include "archive/codec/codec_streams.h"
#include "archive/codec/lzh/lzh_tables.h"
// The -lh5- compressor (and ARJ's method 1, the same blocks with a longer
// reach): lazy LZ77 matching over a 64 KB window that slides
// by 32 KB, a 15-bit hash of three bytes with chained previous positions,
// matches of 3 to 256 bytes found among the positions less than 7,936 bytes
// back (the 8 KB dictionary of -lh5- less room for a whole match), written
// as static-Huffman blocks by LzhBlockWriter. The choices between matches,
// and between a match and literals, are priced with the code lengths of the
// block sent last: a longer match farther back, or a match one byte later,
// is taken only when it costs fewer bits for the same bytes.
//
// The object holds every buffer a run needs (about 400 KB): allocate it once
// and reuse it; a run allocates nothing.

constexpr int32_t kLh5WindowBytes = 0x10000;
constexpr int32_t kLh5HashEntries = 0x8000;
constexpr int32_t kLh5MaxDistance = 7936;

// What tells one user of the encoder from another: how far back a match may
// reach (the decoder's dictionary less room for a whole match), and the
// position table its blocks send.
struct LzhEncoderShape {
    int32_t maxDistance; // at most 0x8000
    int32_t positionCodes;
    int32_t positionCountBits;
};
extern const LzhEncoderShape kLh5EncoderShape;

class Lh5Encoder {
public:
    explicit Lh5Encoder(const LzhEncoderShape& shape = kLh5EncoderShape);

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
    void SetDefaultPrices();
    void TakeBlockPrices();
    int32_t MatchPrice(int32_t length, int32_t distance) const;
    int32_t LiteralsPrice(int32_t pos, int32_t count, int32_t limit) const;
    bool LiteralsAreCheaper(int32_t pos, int32_t length, int32_t distance) const;
    int32_t SpanPrice(int32_t pos, int32_t count, int32_t distance) const;
    bool LiteralThenMatchIsCheaper(int32_t prevLength, int32_t prevDistance, int32_t length, int32_t distance) const;

    // The window has room behind its end so that a comparison near the end
    // of the input may read (zeroed) bytes past it.
    uint8_t window_[kLh5WindowBytes + kLzhMaxMatch + 8];
    uint16_t heads_[kLh5HashEntries];
    uint16_t chain_[kLh5HashEntries];
    LzhBlockWriter writer_;
    // What each code costs, in sixteenths of a bit, as the block sent last
    // coded it; a position code's price includes its extra bits.
    uint16_t symbolPrice_[kLzhLiteralCodes];
    uint16_t positionPrice_[kLzhMaxPositionCodes];

    const LzhEncoderShape shape_;
    // Once the position passes this point the window slides: what lies
    // ahead (a whole match) and behind (the reach) both still fit.
    const int32_t slidePoint_;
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
