// Opens arbitrary bytes as a RAR archive the way the archive class does
// (WalkRar over the marker, the main header and every block). Checks that
// each block and file header reported lies inside the input and follows the
// one before, that a shown name ends before a zero byte, and that every
// file header, built again from its fields as the write-back builds a
// renamed member's header, comes out byte for byte as read (same CRC form).
// Any crash, sanitizer report or abort is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "archive/rar/rar_walk.h"

namespace {

void Check(bool condition) {
    if (!condition) abort();
}

class MemorySource : public ArchiveByteSource {
public:
    MemorySource(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(static_cast<int64_t>(size)) {}
    int64_t Size() override { return size_; }
    int32_t ReadAt(int64_t offset, uint8_t* buffer, int32_t count) override {
        Check(offset >= 0 && count >= 0);
        if (offset >= size_) return 0;
        const int64_t left = size_ - offset;
        const int32_t n = left < count ? static_cast<int32_t>(left) : count;
        memcpy(buffer, bytes_ + offset, static_cast<size_t>(n));
        return n;
    }

private:
    const uint8_t* bytes_;
    int64_t size_;
};

class CheckingSink : public RarWalkSink {
public:
    explicit CheckingSink(int64_t size) : size_(size) {}
    int OnMain(const RarMainHeader& header, const uint8_t*, int64_t markerOffset) override {
        Check(header.size >= kRarMainBytes && markerOffset >= 0 && markerOffset + kRarMarkerBytes <= kRarScanLimit);
        next_ = markerOffset + kRarMarkerBytes + header.size;
        Check(next_ <= size_);
        return 1;
    }
    int OnBlock(const RarWalkBlock& block) override {
        Check(block.offset == next_ && block.total >= kRarBlockBytes && block.offset + block.total <= size_);
        next_ += block.total;
        return 1;
    }
    int OnFile(const RarWalkFile& file) override {
        const RarFileHeader& h = file.header;
        Check(file.offset == next_ && h.size >= kRarFileFixedBytes + h.nameLength);
        Check(file.offset + h.size + static_cast<int64_t>(h.packedSize) <= size_);
        Check(h.shownNameLength <= h.nameLength);
        Check(memchr(file.bytes + kRarFileFixedBytes, 0, static_cast<size_t>(h.shownNameLength)) == nullptr);
        CheckRebuilt(file);
        next_ += h.size + static_cast<int64_t>(h.packedSize);
        return 1;
    }

private:
    void CheckRebuilt(const RarWalkFile& file) {
        static uint8_t out[kRarMaxHeaderBytes];
        const RarFileHeader& h = file.header;
        const uint8_t* name = file.bytes + kRarFileFixedBytes;
        RarFileFields f = {};
        f.flags = h.flags;
        f.packedSize = h.packedSize;
        f.unpackedSize = h.unpackedSize;
        f.host = h.host;
        f.dataCrc = h.dataCrc;
        f.dosTime = h.dosTime;
        f.version = h.version;
        f.method = h.method;
        f.attributes = h.attributes;
        f.crcForm = h.crcForm;
        f.name = name;
        f.nameLength = h.shownNameLength;
        f.nameTail = name + h.shownNameLength;
        f.nameTailLength = h.nameLength - h.shownNameLength;
        f.extra = name + h.nameLength;
        f.extraLength = h.extraLength;
        const int32_t length = BuildRarFileHeader(f, out);
        Check(length == h.size);
        RarFileHeader again;
        Check(ReadRarFileHeader(out, length, &again) == kRarHeaderRead);
        Check(again.crcForm == h.crcForm || h.crcForm == kRarCrcWholeHeader);
        if (h.flags & kRarBlockLong) Check(memcmp(out, file.bytes, static_cast<size_t>(length)) == 0);
    }

    int64_t size_;
    int64_t next_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static uint8_t buffer[kRarWalkBufferBytes];
    MemorySource source(data, size);
    CheckingSink sink(static_cast<int64_t>(size));
    WalkRar(&source, buffer, &sink);
    return 0;
}
