// Round trip of the -lh5- compressor: the fuzzer's bytes become an input
// that is compressed with our encoder and decoded with our decoder; the
// decoded bytes and both CRC-16s must equal the input's. An input the
// encoder would store instead must really not have shrunk.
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
#include "archive/codec/lzh/lh5_encoder.h"
#include "archive/codec/lzh/lha_static.h"
#include "fuzz/fuzz_streams.h"

namespace {

struct Work {
    uint8_t decodeWindow[kDecodeWindowSize];
    Lh5Encoder encoder;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // One encoder for every run: stale contents from the run before must not matter.
    static Work* work = new Work;
    static DecodeMachine* machine = new DecodeMachine(work->decodeWindow);
    InitArchiveCrcTables();

    const int32_t piece = data[0];
    const std::vector<uint8_t> input = FuzzRepeatedInput(data, size);

    MemoryUnpacked source(input, piece);
    FuzzKeepingSink sink;
    const int64_t length = static_cast<int64_t>(input.size());
    const int32_t result = work->encoder.EncodeLh5(&source, length, &sink);
    const uint16_t crc = UpdateCrc16(0, input.data(), input.size());
    if (work->encoder.SourceCrc16() != crc && result == kCodecComplete) __builtin_trap();
    if (work->encoder.PackedBytes() != static_cast<int64_t>(sink.packed.size())) __builtin_trap();
    if (result == kCodecStoreInstead) {
        if (work->encoder.PackedBytes() <= length) __builtin_trap();
        return 0;
    }
    if (result != kCodecComplete || work->encoder.PackedBytes() > length) __builtin_trap();

    FuzzBytesSource packed(sink.packed.data(), sink.packed.size());
    FuzzCompareSink out(input);
    machine->BeginInput(&packed, static_cast<int64_t>(sink.packed.size()));
    if (DecodeLh5(*machine, LhaStaticMethod::kLh5, length, &out) != kCodecComplete) __builtin_trap();
    if (out.checked != input.size() || UpdateCrc16(0, input.data(), input.size()) != crc) __builtin_trap();
    return 0;
}
