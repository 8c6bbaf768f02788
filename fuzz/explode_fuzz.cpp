// Decodes arbitrary bytes as imploded member data: the first byte gives the
// general-purpose flags (dictionary size, literal tree), the next three the
// claimed size (little-endian), the rest is the packed data. The decoder must
// end with a result code, never crash or hang.
#include "archive/codec/zip_methods/explode.h"
#include "fuzz/fuzz_streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    static uint8_t window[kDecodeWindowSize];
    static DecodeMachine machine(window);
    FuzzBytesSource source(data + 4, size - 4);
    FuzzCountingSink sink;
    uint16_t flags = data[0];
    int64_t outputSize = data[1] | (data[2] << 8) | (data[3] << 16);
    machine.BeginInput(&source, static_cast<int64_t>(size - 4));
    int32_t result = Explode(machine, flags, outputSize, &sink);
    CheckFuzzDecodeEnd(result, sink, outputSize);
    return 0;
}
