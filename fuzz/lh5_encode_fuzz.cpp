// Round trip of the -lh5- compressor through the -lh5- decoder
// (fuzz/lzh_round_trip.h says how the input is read and what is checked).
#include <cstddef>
#include <cstdint>

#include "archive/codec/lzh/lha_static.h"
#include "fuzz/lzh_round_trip.h"

namespace {

struct Work {
    uint8_t decodeWindow[kDecodeWindowSize];
    Lh5Encoder encoder;
};

int32_t DecodeLh5Member(DecodeMachine& machine, int64_t size, DecodedSink* sink) {
    return DecodeLh5(machine, LhaStaticMethod::kLh5, size, sink);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One encoder for every run: stale contents from the run before must not matter.
    static Work* work = new Work;
    static DecodeMachine* machine = new DecodeMachine(work->decodeWindow);
    FuzzLzhRoundTrip(data, size, work->encoder, *machine, DecodeLh5Member);
    return 0;
}
