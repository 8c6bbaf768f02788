// Round trip of ARJ's method-1 compressor through the method-1 decoder
// (fuzz/lzh_round_trip.h says how the input is read and what is checked).
#include <cstddef>
#include <cstdint>

#include "archive/codec/arj/arj_codec.h"
#include "fuzz/lzh_round_trip.h"

namespace {

struct Work {
    uint8_t decodeWindow[kDecodeWindowSize];
    Lh5Encoder encoder{kArjEncoderShape};
};

int32_t DecodeMethodOne(DecodeMachine& machine, int64_t size, DecodedSink* sink) {
    return DecodeArjMember(machine, kArjMethodBest, size, sink);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One encoder for every run: stale contents from the run before must not matter.
    static Work* work = new Work;
    static DecodeMachine* machine = new DecodeMachine(work->decodeWindow);
    FuzzLzhRoundTrip(data, size, work->encoder, *machine, DecodeMethodOne);
    return 0;
}
