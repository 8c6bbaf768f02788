#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "archive/codec/codec_streams.h"
// Codec streams over memory for the codec tests: packed input read from a
// byte vector, and decoded output collected in one (optionally failing after
// a number of bytes, to test how a decode ends on a failed write).

class MemorySource : public PackedSource {
public:
    // bytes must outlive the source.
    explicit MemorySource(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    bool ReadPacked(uint8_t* buffer, int32_t count) override {
        if (count < 0 || bytes_.size() - at_ < static_cast<size_t>(count)) return false;
        if (count > 0) memcpy(buffer, bytes_.data() + at_, static_cast<size_t>(count));
        at_ += static_cast<size_t>(count);
        return true;
    }
    // Packed bytes handed out so far.
    size_t Position() const { return at_; }

private:
    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
};

class MemorySink : public DecodedSink {
public:
    bool WriteDecoded(const uint8_t* bytes, int32_t count) override {
        if (failAfter_ >= 0 && static_cast<int64_t>(data.size()) + count > failAfter_) return false;
        data.insert(data.end(), bytes, bytes + count);
        return true;
    }
    // Every write that would take the output past `bytes` fails (-1: never).
    void FailAfter(int64_t bytes) { failAfter_ = bytes; }
    std::vector<uint8_t> data;

private:
    int64_t failAfter_ = -1;
};
