#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "archive/codec/decode_machine.h"
// The streams every decoder fuzzer needs: packed input straight from the
// fuzzer's bytes, and a sink that only counts what it is given, plus the
// checks every decode must pass whatever the input.

class FuzzBytesSource : public PackedSource {
public:
    FuzzBytesSource(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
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

// Counts the decoded bytes; the window hands out parts of 1 to 0x10000.
class FuzzCountingSink : public DecodedSink {
public:
    bool WriteDecoded(const uint8_t*, int32_t count) override {
        if (count <= 0 || count > kDecodeWindowSize) __builtin_trap();
        written += count;
        return true;
    }
    int64_t written = 0;
};

// A decode into a counting sink ends complete or damaged, never writes more
// than the claimed size, and writes all of it when it is complete.
inline void CheckFuzzDecodeEnd(int32_t result, const FuzzCountingSink& sink, int64_t claimed) {
    if (result != kCodecComplete && result != kCodecDamaged) __builtin_trap();
    if (sink.written > claimed || (result == kCodecComplete && sink.written != claimed)) __builtin_trap();
}
