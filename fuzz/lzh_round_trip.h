#pragma once
// The round trip the LZH-block compressors share in their fuzzers: the
// fuzzer's bytes become an input that is compressed with the encoder and
// decoded with the matching decoder; the decoded bytes and the CRC-16 must
// equal the input's. An input the encoder would store instead must really
// not have shrunk.
//
// Byte 0 gives the size of the pieces the source hands out (1-255, 0 for
// whole requests); byte 1 a repeat count: the rest is repeated that many
// more times, each copy with one byte changed, so that short fuzz inputs
// still reach window slides, long matches and block ends.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/codec/crc.h"
#include "archive/codec/decode_machine.h"
#include "archive/codec/lzh/lh5_encoder.h"
#include "fuzz/fuzz_streams.h"

typedef int32_t (*FuzzLzhDecode)(DecodeMachine& machine, int64_t size, DecodedSink* sink);

inline void FuzzLzhRoundTrip(const uint8_t* data, size_t size, Lh5Encoder& encoder, DecodeMachine& machine,
                             FuzzLzhDecode decode) {
    if (size < 2) return;
    InitArchiveCrcTables();
    const int32_t piece = data[0];
    const std::vector<uint8_t> input = FuzzRepeatedInput(data, size);

    MemoryUnpacked source(input, piece);
    FuzzKeepingSink sink;
    const int64_t length = static_cast<int64_t>(input.size());
    const int32_t result = encoder.EncodeLh5(&source, length, &sink);
    const uint16_t crc = UpdateCrc16(0, input.data(), input.size());
    if (encoder.SourceCrc16() != crc && result == kCodecComplete) __builtin_trap();
    if (encoder.PackedBytes() != static_cast<int64_t>(sink.packed.size())) __builtin_trap();
    if (result == kCodecStoreInstead) {
        if (encoder.PackedBytes() <= length) __builtin_trap();
        return;
    }
    if (result != kCodecComplete || encoder.PackedBytes() > length) __builtin_trap();

    FuzzBytesSource packed(sink.packed.data(), sink.packed.size());
    FuzzCompareSink out(input);
    machine.BeginInput(&packed, static_cast<int64_t>(sink.packed.size()));
    if (decode(machine, length, &out) != kCodecComplete) __builtin_trap();
    if (out.checked != input.size()) __builtin_trap();
}
