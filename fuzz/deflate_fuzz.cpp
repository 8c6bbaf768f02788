// Round trip of the deflate compressor: the fuzzer's bytes become an input
// that is compressed with our encoder and inflated with our decoder; the
// decoded bytes and both CRCs must equal the input's.
//
// Byte 0 gives the size of the pieces the source hands out (1-255, 0 for
// whole requests); byte 1 a repeat count: the rest is repeated that many
// more times, each copy with one byte changed, so that short fuzz inputs
// still reach window slides, long matches and block ends.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "archive/codec/crc.h"
#include "archive/codec/decode_machine.h"
#include "archive/codec/deflate/deflate_encoder.h"
#include "archive/codec/deflate/inflate.h"
#include "fuzz/fuzz_streams.h"

namespace {

struct Work {
    uint8_t decodeWindow[kDecodeWindowSize];
    DeflateEncoder encoder;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // One encoder and one set of buffers for every run: stale contents from
    // the run before must not matter.
    static Work* work = new Work;
    static DecodeMachine* machine = new DecodeMachine(work->decodeWindow);
    InitArchiveCrcTables();

    const int32_t piece = data[0];
    const std::vector<uint8_t> input = FuzzRepeatedInput(data, size);

    MemoryUnpacked source(input, piece);
    FuzzKeepingSink sink;
    const int64_t length = static_cast<int64_t>(input.size());
    if (work->encoder.Deflate(&source, length, &sink) != kCodecComplete) __builtin_trap();
    if (work->encoder.PackedBytes() != static_cast<int64_t>(sink.packed.size())) __builtin_trap();
    const uint32_t crc = ComputeCrc32(input.data(), input.size());
    if (work->encoder.SourceCrc() != crc) __builtin_trap();

    FuzzBytesSource packed(sink.packed.data(), sink.packed.size());
    FuzzCompareSink out(input);
    machine->BeginInput(&packed, static_cast<int64_t>(sink.packed.size()));
    if (Inflate(*machine, length, &out) != kCodecComplete) __builtin_trap();
    if (out.checked != input.size() || machine->crc.Get() != crc) __builtin_trap();
    return 0;
}
