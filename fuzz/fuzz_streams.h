#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "archive/codec/decode_machine.h"
#include "tests/codec/support/memory_streams.h"
// The streams every decoder fuzzer needs: packed input straight from the
// fuzzer's bytes, and a sink that only counts what it is given, plus the
// checks every decode must pass whatever the input; and those of the
// encoder round trips (whose source is the tests' MemoryUnpacked): their
// input, a packed sink that keeps the bytes, and a decoded sink that
// compares them with the input.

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

// The input of an encoder round trip: byte 0 is the source's piece size
// (the caller's), byte 1 a repeat count; the rest is repeated that many more
// times (up to about 300 KB), each copy with one byte changed, so that short
// fuzz inputs still reach window slides, long matches and block ends.
inline std::vector<uint8_t> FuzzRepeatedInput(const uint8_t* data, size_t size) {
    const uint8_t* body = data + 2;
    const size_t bodySize = size - 2;
    int32_t copies = 1 + data[1];
    if (bodySize > 0 && bodySize * static_cast<size_t>(copies) > 300000) {
        copies = static_cast<int32_t>(300000 / bodySize) + 1;
    }
    std::vector<uint8_t> input;
    input.reserve(bodySize * static_cast<size_t>(copies));
    for (int32_t c = 0; c < copies; ++c) {
        input.insert(input.end(), body, body + bodySize);
        if (c > 0 && bodySize > 0) {
            input[input.size() - 1 - static_cast<size_t>(c) % bodySize] ^= static_cast<uint8_t>(c);
        }
    }
    return input;
}

// Keeps the packed bytes, then spoils the encoder's buffer as an encrypting
// sink would: the encoder must not read them back.
class FuzzKeepingSink : public PackedSink {
public:
    bool WritePacked(uint8_t* bytes, int32_t count) override {
        if (count <= 0) __builtin_trap();
        packed.insert(packed.end(), bytes, bytes + count);
        memset(bytes, 0xA5, static_cast<size_t>(count));
        return true;
    }
    std::vector<uint8_t> packed;
};

// Compares each decoded part with the expected bytes as it arrives.
class FuzzCompareSink : public DecodedSink {
public:
    explicit FuzzCompareSink(const std::vector<uint8_t>& expected) : expected_(expected) {}
    bool WriteDecoded(const uint8_t* bytes, int32_t count) override {
        if (checked + static_cast<size_t>(count) > expected_.size()) __builtin_trap();
        if (memcmp(bytes, expected_.data() + checked, static_cast<size_t>(count)) != 0) __builtin_trap();
        checked += static_cast<size_t>(count);
        return true;
    }
    size_t checked = 0;

private:
    const std::vector<uint8_t>& expected_;
};
