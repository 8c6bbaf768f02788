// Decodes arbitrary bytes as shrunk member data: the first three bytes give
// the claimed size (little-endian), the rest is the packed data. The decoder
// must end with a result code, never crash, hang or write past its tables.
#include "archive/codec/zip_methods/unshrink.h"
#include "fuzz/fuzz_streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    static uint8_t window[kDecodeWindowSize];
    static DecodeMachine machine(window);
    static UnshrinkWork work;
    FuzzBytesSource source(data + 3, size - 3);
    FuzzCountingSink sink;
    int64_t outputSize = data[0] | (data[1] << 8) | (data[2] << 16);
    machine.BeginInput(&source, static_cast<int64_t>(size - 3));
    int32_t result = Unshrink(machine, work, outputSize, &sink);
    CheckFuzzDecodeEnd(result, sink, outputSize);
    return 0;
}
