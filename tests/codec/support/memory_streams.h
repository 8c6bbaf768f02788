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

// The bytes to compress, handed out in pieces of at most `piece` bytes
// (0: as much as asked for).
class MemoryUnpacked : public UnpackedSource {
public:
    MemoryUnpacked(const std::vector<uint8_t>& bytes, int32_t piece) : bytes_(bytes), piece_(piece) {}
    int32_t ReadUnpacked(uint8_t* buffer, int32_t count) override {
        size_t n = bytes_.size() - at_;
        if (n > static_cast<size_t>(count)) n = static_cast<size_t>(count);
        if (piece_ > 0 && n > static_cast<size_t>(piece_)) n = static_cast<size_t>(piece_);
        if (n > 0) memcpy(buffer, bytes_.data() + at_, n);
        at_ += n;
        return static_cast<int32_t>(n);
    }

private:
    const std::vector<uint8_t>& bytes_;
    int32_t piece_;
    size_t at_ = 0;
};

// Packed output collected in a vector (optionally refusing the write that
// would take it past a number of bytes).
class MemoryPacked : public PackedSink {
public:
    bool WritePacked(uint8_t* bytes, int32_t count) override {
        if (failAfter_ >= 0 && static_cast<int64_t>(packed.size()) + count > failAfter_) return false;
        packed.insert(packed.end(), bytes, bytes + count);
        return true;
    }
    void FailAfter(int64_t bytes) { failAfter_ = bytes; }
    std::vector<uint8_t> packed;

private:
    int64_t failAfter_ = -1;
};
