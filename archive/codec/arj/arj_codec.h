#pragma once
#include <cstdint>

#include "archive/codec/codec_streams.h"
#include "archive/codec/decode_machine.h"
#include "archive/codec/lzh/lh5_encoder.h"
// ARJ's compression methods and its garble. Methods 1 to 3 are the LZH
// block format with 17 position codes counted in 5 bits and a dictionary
// of 26,624 bytes; method 4 codes each item with unary prefixes and no
// tables. The garble XORs every packed byte with a password byte plus the
// member's modifier; it both hides and reveals.

enum ArjMethod : int32_t {
    kArjMethodStored = 0,
    kArjMethodBest = 1,
    kArjMethodFastest = 4,
};

// Matches of method 1 to 3 reach less than this far back.
constexpr int32_t kArjDictionaryBytes = 26624;
extern const LzhEncoderShape kArjEncoderShape;

// Decodes a member of `size` bytes packed with method 1-4 from the
// machine's input, which the caller has started (BeginInput); the reader
// is switched to MSB-first here. Method 4's packed data must end with the
// output (a whole byte more is damage); methods 1-3 may be padded. Returns kCodecComplete, kCodecDamaged or
// kCodecWriteFailed; a method outside 1-4 is damaged.
int32_t DecodeArjMember(DecodeMachine& m, int32_t method, int64_t size, DecodedSink* sink);

// The garble of one member: the password's bytes in turn, each plus the
// modifier, XORed into the data. An empty password cannot garble: callers
// refuse it before they start.
class ArjGarble : public PackedDecryptor {
public:
    // password (length bytes) must outlive the object; length > 0.
    ArjGarble(const uint8_t* password, int32_t length, uint8_t modifier);
    void Apply(uint8_t* bytes, int32_t count);
    void DecryptPacked(uint8_t* bytes, int32_t count) override { Apply(bytes, count); }

private:
    const uint8_t* password_;
    int32_t length_;
    int32_t position_ = 0;
    uint8_t modifier_;
};
