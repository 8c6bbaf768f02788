// Round trip of the -lh5- compressor: the fuzzer's bytes become an input
// that is compressed with our encoder and decoded with our decoder; the
// decoded bytes and both CRC-16s must equal the input's. An input the
// encoder would store instead must really not have shrunk.
//
// Byte 0 gives the size of the pieces the source hands out (1-255, 0 for
// whole requests); byte 1 a repeat count: the rest is repeated that many
// more times, each copy with one byte changed, so that short fuzz inputs
// still reach window slides, long matches and block ends.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "archive/codec/crc.h"
#include "archive/codec/decode_machine.h"
#include "archive/codec/lh5_encoder.h"
#include "archive/codec/lha_static.h"
#include "fuzz/fuzz_streams.h"

namespace {

class PieceSource : public UnpackedSource {
public:
    PieceSource(const std::vector<uint8_t>& bytes, int32_t piece) : bytes_(bytes), piece_(piece) {}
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

// Keeps the packed bytes, then spoils the encoder's buffer as an encrypting
// sink would: the encoder must not read them back.
class KeepingSink : public PackedSink {
public:
    bool WritePacked(uint8_t* bytes, int32_t count) override {
        if (count <= 0) __builtin_trap();
        packed.insert(packed.end(), bytes, bytes + count);
        memset(bytes, 0xA5, static_cast<size_t>(count));
        return true;
    }
    std::vector<uint8_t> packed;
};

class CompareSink : public DecodedSink {
public:
    explicit CompareSink(const std::vector<uint8_t>& expected) : expected_(expected) {}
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

struct Work {
    uint8_t decodeWindow[kDecodeWindowSize];
    Lh5Encoder encoder;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // One encoder for every run: stale contents from the run before must not matter.
    static Work* work = new Work;
    static DecodeMachine* machine = new DecodeMachine(work->decodeWindow);
    InitArchiveCrcTables();

    const int32_t piece = data[0];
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

    PieceSource source(input, piece);
    KeepingSink sink;
    const int64_t length = static_cast<int64_t>(input.size());
    const int32_t result = work->encoder.EncodeLh5(&source, length, &sink);
    const uint16_t crc = UpdateCrc16(0, input.data(), input.size());
    if (work->encoder.SourceCrc16() != crc && result == kCodecComplete) __builtin_trap();
    if (work->encoder.PackedBytes() != static_cast<int64_t>(sink.packed.size())) __builtin_trap();
    if (result == kCodecStoreInstead) {
        if (work->encoder.PackedBytes() <= length) __builtin_trap();
        return 0;
    }
    if (result != kCodecComplete || work->encoder.PackedBytes() > length) __builtin_trap();

    FuzzBytesSource packed(sink.packed.data(), sink.packed.size());
    CompareSink out(input);
    machine->BeginInput(&packed, static_cast<int64_t>(sink.packed.size()));
    if (DecodeLh5(*machine, LhaStaticMethod::kLh5, length, &out) != kCodecComplete) __builtin_trap();
    if (out.checked != input.size() || UpdateCrc16(0, input.data(), input.size()) != crc) __builtin_trap();
    return 0;
}
