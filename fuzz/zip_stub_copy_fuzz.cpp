// Runs the ZIP copy behind a self-extractor stub over arbitrary bytes: the
// first four bytes give the stub's length, the rest is the archive, read in
// pieces of a size the fifth byte picks. Checks that the copy ends, that a
// finished copy has exactly the archive's length, and that it differs from
// the archive only in four-byte fields that grew by the stub's length. Any
// crash, sanitizer report or abort is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "archive/ziptools/sfx/zip_stub_copy.h"

namespace {

void Check(bool condition) {
    if (!condition) abort();
}

class Source final : public ZipCopySource {
public:
    Source(const uint8_t* data, size_t size, int32_t piece) : data_(data), size_(size), piece_(piece) {}
    int32_t Read(uint8_t* buffer, int32_t count) override {
        Check(count > 0);
        if (count > piece_) count = piece_;
        if (size_t(count) > size_ - at_) count = int32_t(size_ - at_);
        memcpy(buffer, data_ + at_, size_t(count));
        at_ += size_t(count);
        return count;
    }

private:
    const uint8_t* data_;
    size_t size_;
    int32_t piece_;
    size_t at_ = 0;
};

class Sink final : public ZipCopySink {
public:
    int32_t Write(const uint8_t* buffer, int32_t count) override {
        Check(count > 0);
        bytes.insert(bytes.end(), buffer, buffer + count);
        return count;
    }
    std::vector<uint8_t> bytes;
};

uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const uint32_t stubLength = Get32(data);
    const int32_t piece = 1 + data[4] * 97;
    const uint8_t* archive = data + 5;
    const size_t archiveSize = size - 5;
    Source source(archive, archiveSize, piece);
    Sink sink;
    const ZipStubCopyResult result = CopyZipBehindStub(source, sink, stubLength);
    Check(sink.bytes.size() <= archiveSize);
    if (result != kZipCopyDone) return 0;
    Check(sink.bytes.size() == archiveSize);
    for (size_t at = 0; at < archiveSize;) {
        if (sink.bytes[at] == archive[at]) {
            ++at;
            continue;
        }
        // A changed byte lies in a moved field: some field covering it grew by L.
        bool moved = false;
        for (size_t start = at >= 3 ? at - 3 : 0; start <= at && start + 4 <= archiveSize && !moved; ++start) {
            moved = uint64_t(Get32(archive + start)) + stubLength == Get32(sink.bytes.data() + start);
        }
        Check(moved);
        ++at;
    }
    return 0;
}
