// Inflates arbitrary bytes: the first three give the claimed output size
// (little-endian, so up to 16 MB), the rest is the packed stream. Output
// is only counted; the decoder must end with a result code on every input.
#include <cstddef>
#include <cstdint>

#include "archive/codec/crc.h"
#include "archive/codec/decode_machine.h"
#include "archive/codec/deflate/inflate.h"
#include "fuzz/fuzz_streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    static uint8_t window[kDecodeWindowSize];
    static DecodeMachine* machine = new DecodeMachine(window);
    InitArchiveCrcTables();
    const int64_t claimed = data[0] | (data[1] << 8) | (data[2] << 16);
    FuzzBytesSource source(data + 3, size - 3);
    FuzzCountingSink sink;
    machine->BeginInput(&source, static_cast<int64_t>(size - 3));
    CheckFuzzDecodeEnd(Inflate(*machine, claimed, &sink), sink, claimed);
    return 0;
}
