// Decodes arbitrary bytes as ARJ member data: byte 0 chooses the method
// (1 + its value modulo 4, so 1-3 and 4) and, when its high bit is set, a
// garble keyed with "fuzz" and byte 0 as the modifier; the next three give
// the claimed output size (little-endian, up to 16 MB); the rest is the
// packed data. Output is only counted; the decoder must end with a result
// code on every input.
#include <cstddef>
#include <cstdint>

#include "archive/codec/arj/arj_codec.h"
#include "archive/codec/crc.h"
#include "archive/codec/decode_machine.h"
#include "fuzz/fuzz_streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    static uint8_t window[kDecodeWindowSize];
    static DecodeMachine* machine = new DecodeMachine(window);
    static const uint8_t kPassword[] = {'f', 'u', 'z', 'z'};
    InitArchiveCrcTables();
    const int32_t method = 1 + (data[0] & 3);
    const int64_t claimed = data[1] | (data[2] << 8) | (data[3] << 16);
    ArjGarble garble(kPassword, sizeof kPassword, data[0]);
    FuzzBytesSource source(data + 4, size - 4);
    FuzzCountingSink sink;
    machine->BeginInput(&source, static_cast<int64_t>(size - 4));
    machine->SetDecryptor((data[0] & 0x80) != 0 ? &garble : nullptr);
    CheckFuzzDecodeEnd(DecodeArjMember(*machine, method, claimed, &sink), sink, claimed);
    return 0;
}
