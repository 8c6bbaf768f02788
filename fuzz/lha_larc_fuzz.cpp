// Decodes arbitrary bytes as -lz5- or -lzs- member data: the first byte picks
// the method (lowest bit set: -lzs-), the next three give the claimed size
// (little-endian), the rest is the packed data. The decoder must end with a
// result code, never crash, hang or write past its window.
#include "archive/codec/lzh/lha_larc.h"
#include "fuzz/fuzz_streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    static uint8_t window[kDecodeWindowSize];
    static DecodeMachine machine(window);
    FuzzBytesSource source(data + 4, size - 4);
    FuzzCountingSink sink;
    int64_t outputSize = data[1] | (data[2] << 8) | (data[3] << 16);
    machine.BeginInput(&source, static_cast<int64_t>(size - 4));
    int32_t result = (data[0] & 1) ? DecodeLzs(machine, outputSize, &sink) : DecodeLz5(machine, outputSize, &sink);
    CheckFuzzDecodeEnd(result, sink, outputSize);
    return 0;
}
