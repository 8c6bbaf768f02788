// Reads arbitrary bytes as a gzip member the way the archive class does:
// the header parser (every part must lie inside the input, a header built
// again from the parts it found must read back the same), then the deflate
// stream behind it decoded to its last block, whose end must lie inside
// the input, then the trailer there. Any crash, sanitizer report or abort
// is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "archive/codec/decode_machine.h"
#include "archive/codec/deflate/inflate.h"
#include "archive/gzip/gzip_records.h"

namespace {

void Check(bool condition) {
    if (!condition) abort();
}

class MemorySource : public PackedSource {
public:
    MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool ReadPacked(uint8_t* buffer, int32_t count) override {
        if (count < 0 || size_ - at_ < static_cast<size_t>(count)) return false;
        if (count > 0) memcpy(buffer, data_ + at_, static_cast<size_t>(count));
        at_ += static_cast<size_t>(count);
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

class CountingSink : public DecodedSink {
public:
    bool WriteDecoded(const uint8_t*, int32_t count) override {
        written += count;
        // Bound the work of a stream that expands without end.
        return written < (int64_t(1) << 24);
    }
    int64_t written = 0;
};

void CheckRebuild(const uint8_t* data, int32_t size, const GzipHeader& header) {
    GzipHeaderParts parts = {};
    parts.id2 = header.id2;
    parts.method = header.method;
    parts.flags = header.flags;
    parts.extraFlags = header.extraFlags;
    parts.os = header.os;
    parts.mtime = header.mtime;
    parts.extra = data + header.extraOffset;
    parts.extraLength = header.extraLength;
    parts.hasName = (header.flags & kGzipFlagName) != 0;
    parts.name = data + header.nameOffset;
    parts.nameLength = header.nameLength;
    parts.comment = data + header.commentOffset;
    parts.commentLength = header.commentLength;
    const int32_t length = GzipHeaderSize(parts);
    Check(length == header.headerLength);
    std::vector<uint8_t> built(static_cast<size_t>(length));
    Check(BuildGzipHeader(parts, built.data()) == length);
    // Only the header CRC may differ: it is recomputed, and it was checked.
    Check(memcmp(built.data(), data, static_cast<size_t>(length)) == 0);
    GzipHeader again;
    Check(ParseGzipHeader(built.data(), length, &again) == kGzipHeaderRead);
    Check(again.headerLength == length && again.flags == header.flags);
    (void)size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const int32_t count = static_cast<int32_t>(size);
    GzipHeader header;
    const int32_t verdict = ParseGzipHeader(data, count, &header);
    if (verdict != kGzipHeaderRead) return 0;
    Check(header.headerLength >= kGzipFixedHeaderSize && header.headerLength <= count);
    Check(header.extraOffset + header.extraLength <= header.headerLength);
    Check(header.nameOffset + header.nameLength < header.headerLength || !(header.flags & kGzipFlagName));
    Check(header.commentOffset + header.commentLength <= header.headerLength);
    CheckRebuild(data, count, header);

    static uint8_t window[kDecodeWindowSize];
    static DecodeMachine* machine = new DecodeMachine(window);
    const size_t rest = size - static_cast<size_t>(header.headerLength);
    MemorySource source(data + header.headerLength, rest);
    CountingSink sink;
    machine->BeginInput(&source, static_cast<int64_t>(rest));
    int64_t used = 0;
    int64_t produced = 0;
    if (InflateToEnd(*machine, -1, &sink, &used, &produced) == kCodecComplete) {
        Check(used >= 0 && used <= static_cast<int64_t>(rest));
        Check(produced == sink.written);
        if (rest - static_cast<size_t>(used) >= static_cast<size_t>(kGzipTrailerSize)) {
            GzipTrailer trailer;
            ParseGzipTrailer(data + header.headerLength + used, &trailer);
            GzipSizeMatches(trailer.isize, produced);
        }
    }
    return 0;
}
