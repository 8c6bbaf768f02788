#pragma once
#include <cstdint>

#include "archive/codec/codec_streams.h"
// The reader through which the stubs' format walks and member decoders see
// the program's own file: absolute 64-bit positions, exact reads. The walks
// use nothing else of the file, so the native build runs them over memory.

class SfxReader {
public:
    // Reads exactly count bytes (0 or more) at the position and moves past
    // them; false on a short read or a failure.
    virtual bool Read(uint8_t* dest, int32_t count) = 0;
    // Moves to an absolute position from 0 to Size(); false outside.
    virtual bool Seek(int64_t position) = 0;
    virtual int64_t Position() const = 0;
    virtual int64_t Size() const = 0;

protected:
    ~SfxReader() = default;
};

// The reader over a buffer in memory (tests and the fuzzer).
class SfxMemoryReader final : public SfxReader {
public:
    SfxMemoryReader(const uint8_t* bytes, int64_t size) : bytes_(bytes), size_(size) {}
    bool Read(uint8_t* dest, int32_t count) override;
    bool Seek(int64_t position) override;
    int64_t Position() const override { return position_; }
    int64_t Size() const override { return size_; }

private:
    const uint8_t* bytes_;
    int64_t size_;
    int64_t position_ = 0;
};

// A member's packed bytes as the decode machine reads them: straight from
// the reader at its current position.
class SfxPackedInput final : public PackedSource {
public:
    explicit SfxPackedInput(SfxReader* reader) : reader_(reader) {}
    bool ReadPacked(uint8_t* buffer, int32_t count) override { return reader_->Read(buffer, count); }

private:
    SfxReader* reader_;
};
