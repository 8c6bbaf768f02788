// Inflates arbitrary bytes: the first three give the claimed output size
// (little-endian, so up to 16 MB), the rest is the packed stream. Output
// is only counted; the decoder must end with a result code on every input.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "archive/codec/crc.h"
#include "archive/codec/decode_machine.h"
#include "archive/codec/inflate.h"

namespace {

class BytesSource : public PackedSource {
public:
    BytesSource(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
    bool ReadPacked(uint8_t* buffer, int32_t count) override {
        if (count < 0 || size_ - at_ < static_cast<size_t>(count)) return false;
        if (count > 0) memcpy(buffer, bytes_ + at_, static_cast<size_t>(count));
        at_ += static_cast<size_t>(count);
        return true;
    }

private:
    const uint8_t* bytes_;
    size_t size_;
    size_t at_ = 0;
};

// Counts what it is given; parts are 1 to 0x10000 bytes.
class NullSink : public DecodedSink {
public:
    bool WriteDecoded(const uint8_t*, int32_t count) override {
        if (count <= 0 || count > kDecodeWindowSize) __builtin_trap();
        written += count;
        return true;
    }
    int64_t written = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    static uint8_t window[kDecodeWindowSize];
    static DecodeMachine* machine = new DecodeMachine(window);
    InitArchiveCrcTables();
    const int64_t claimed = data[0] | (data[1] << 8) | (data[2] << 16);
    BytesSource source(data + 3, size - 3);
    NullSink sink;
    machine->BeginInput(&source, static_cast<int64_t>(size - 3));
    const int32_t result = Inflate(*machine, claimed, &sink);
    // Never more than the claimed size, and all of it on success.
    if (result != kCodecComplete && result != kCodecDamaged) __builtin_trap();
    if (sink.written > claimed || (result == kCodecComplete && sink.written != claimed)) __builtin_trap();
    return 0;
}
