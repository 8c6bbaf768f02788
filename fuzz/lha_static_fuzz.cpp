// Decodes arbitrary bytes as -lh4- to -lh7- member data: byte 0 chooses the
// method (its low two bits), the next three give the claimed output size
// (little-endian, up to 16 MB), the rest is the packed data. Output is only
// counted; the decoder must end with a result code on every input.
#include <cstddef>
#include <cstdint>

#include "archive/codec/crc.h"
#include "archive/codec/decode_machine.h"
#include "archive/codec/lzh/lha_static.h"
#include "fuzz/fuzz_streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    static uint8_t window[kDecodeWindowSize];
    static DecodeMachine* machine = new DecodeMachine(window);
    InitArchiveCrcTables();
    static const LhaStaticMethod kMethods[] = {LhaStaticMethod::kLh4, LhaStaticMethod::kLh5, LhaStaticMethod::kLh6,
                                               LhaStaticMethod::kLh7};
    const LhaStaticMethod method = kMethods[data[0] & 3];
    const int64_t claimed = data[1] | (data[2] << 8) | (data[3] << 16);
    FuzzBytesSource source(data + 4, size - 4);
    FuzzCountingSink sink;
    machine->BeginInput(&source, static_cast<int64_t>(size - 4));
    CheckFuzzDecodeEnd(DecodeLh5(*machine, method, claimed, &sink), sink, claimed);
    return 0;
}
