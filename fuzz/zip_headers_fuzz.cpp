// Opens arbitrary bytes as a ZIP archive through the program's own reading
// (WalkZip: first signature, local headers with data-descriptor scans,
// central directory matched to them, end record, name confinement), served
// from memory, and checks what it reports: every offset lies inside the
// input, every name stays inside the target, every local header is claimed
// by one central header at most, and a walk that succeeds counts them all.
// Reads are served in pieces whose sizes come from the input, as a file
// stream may give fewer bytes than asked. Any crash, sanitizer report or
// abort is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "archive/zip/zip_walk.h"

namespace {

void Check(bool condition) {
    if (!condition) abort();
}

class MemorySource : public ArchiveByteSource {
public:
    MemorySource(const uint8_t* data, int64_t size) : data_(data), size_(size) {}
    int64_t Size() override { return size_; }
    int32_t ReadAt(int64_t offset, uint8_t* buffer, int32_t count) override {
        Check(count >= 0);
        if (offset < 0 || offset > size_) return -1;
        const int64_t left = size_ - offset;
        const int32_t got = left < count ? static_cast<int32_t>(left) : count;
        if (got > 0) memcpy(buffer, data_ + offset, static_cast<size_t>(got));
        return got;
    }

private:
    const uint8_t* data_;
    int64_t size_;
};

// A confined name: not empty, no drive in front, no leading '/', no
// backslash, no empty, "." or ".." component (only a directory's trailing
// '/' ends in an empty one).
void CheckConfined(const ZipWalkName& name) {
    Check(name.length >= 1 && name.length <= 0xFFFF);
    Check(name.prefixLength >= 0 && name.prefixLength <= name.length);
    Check(name.bytes[0] != '/');
    const bool letter = (name.bytes[0] >= 'A' && name.bytes[0] <= 'Z') || (name.bytes[0] >= 'a' && name.bytes[0] <= 'z');
    Check(!(letter && name.length >= 2 && name.bytes[1] == ':'));
    int32_t start = 0;
    for (int32_t i = 0; i <= name.length; ++i) {
        if (i < name.length && name.bytes[i] != '/') {
            Check(name.bytes[i] != '\\');
            continue;
        }
        const int32_t part = i - start;
        Check(part > 0 || (i == name.length && i > 1));
        Check(!(part == 1 && name.bytes[start] == '.'));
        Check(!(part == 2 && name.bytes[start] == '.' && name.bytes[start + 1] == '.'));
        start = i + 1;
    }
}

class CheckingSink : public ZipWalkSink {
public:
    explicit CheckingSink(int64_t size) : size_(size) {}

    int OnLocal(const ZipWalkLocal& local, const ZipWalkName& name) override {
        Check(local.headerOffset >= 0 && local.headerOffset + kZipLocalHeaderSize <= size_);
        Check(local.headerOffset >= lastEnd_);
        Check(local.extraOffset == local.headerOffset + kZipLocalHeaderSize + local.header.nameLength);
        Check(local.dataStart == local.extraOffset + local.header.extraLength);
        const int64_t end = local.dataStart + local.header.packedSize + local.descriptorBytes;
        Check(end <= size_);
        Check(local.descriptorBytes == 0 || local.descriptorBytes == 12 || local.descriptorBytes == 16);
        Check(local.descriptorBytes == 0 || (local.header.flags & kZipFlagDescriptor));
        CheckConfined(name);
        lastEnd_ = end;
        claimed_.push_back(false);
        return 1;
    }

    int OnCentral(const ZipWalkCentral& central, ZipWalkName& name) override {
        Check(central.headerOffset >= lastEnd_);
        Check(central.commentOffset + central.header.commentLength <= size_);
        Check(central.localIndex >= 0 && central.localIndex < static_cast<int32_t>(claimed_.size()));
        Check(!claimed_[central.localIndex]);
        claimed_[central.localIndex] = true;
        CheckConfined(name);
        // The sink may add a directory's '/' behind the name.
        name.bytes[name.length] = '/';
        ++centrals_;
        return 1;
    }

    int32_t Locals() const { return static_cast<int32_t>(claimed_.size()); }
    int32_t Centrals() const { return centrals_; }

private:
    int64_t size_;
    int64_t lastEnd_ = 0;
    std::vector<bool> claimed_;
    int32_t centrals_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t length) {
    const int64_t size = static_cast<int64_t>(length);
    MemorySource source(data, size);
    CheckingSink sink(size);
    ZipWalkResult result;
    const int32_t verdict = WalkZip(source, sink, &result);
    Check(verdict == kZipWalkRead || verdict == kZipWalkNotZip);
    if (verdict != kZipWalkRead) return 0;
    Check(result.archiveStart >= 0 && result.archiveStart <= kZipFirstSignatureLimit);
    Check(result.memberCount == sink.Locals() && sink.Locals() == sink.Centrals());
    Check(result.end.totalEntries == result.memberCount);
    Check(result.centralStart <= result.endOffset);
    Check(result.trailingOffset == result.endOffset + kZipEndRecordSize);
    Check(result.trailingOffset + result.trailingCount == size);
    Check(result.trailingCount >= result.end.commentLength);
    return 0;
}
