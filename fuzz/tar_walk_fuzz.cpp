// Opens arbitrary bytes as a TAR archive through the program's own walk
// (WalkTar: header checksums, the octal fields, ustar prefixes, the data
// blocks of each member) and the octal parser on its own, and checks what
// they report: every member's header and data lie inside the input, paths
// are confined below the target, parsed numbers written back with
// FormatTarOctal parse to the same value, and a header given its checksum
// by StoreTarChecksum passes the check. Any crash, sanitizer report or
// abort is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "archive/tar/tar_walk.h"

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

class CheckingSink : public TarWalkSink {
public:
    explicit CheckingSink(int64_t size) : size_(size) {}
    int OnMember(const TarWalkMember& member) override {
        Check(member.headerOffset >= 0 && member.headerOffset % kTarBlockSize == 0);
        Check(member.dataBytes >= 0 && member.dataBytes % kTarBlockSize == 0);
        Check(member.headerOffset + kTarBlockSize + member.dataBytes <= size_);
        Check(!member.directory || member.dataBytes == 0);
        Check(TarChecksumMatches(member.block));
        Check(member.pathLength >= 0 && member.pathLength <= kTarMaxLongPath);
        Check(member.prefixLength >= 0 && member.prefixLength <= member.pathLength);
        if (!member.hidden) {
            const uint8_t* path = member.path;
            const int32_t length = member.pathLength;
            Check(length > 0 && path[0] != '/' && path[length - 1] != '/');
            // A drive in front would leave the target; any other ':' is a
            // name byte that the name rule mends when the file is made.
            const bool letter = ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z');
            Check(!(letter && length >= 2 && path[1] == ':'));
            int32_t start = 0;
            for (int32_t i = 0; i <= length; ++i) {
                if (i < length && path[i] != '/') {
                    Check(path[i] != '\\');
                    continue;
                }
                const int32_t part = i - start;
                Check(part > 0);
                Check(!(part == 1 && path[start] == '.'));
                Check(!(part == 2 && path[start] == '.' && path[start + 1] == '.'));
                start = i + 1;
            }
        }
        ++members_;
        return 1;
    }
    int32_t members_ = 0;

private:
    int64_t size_;
};

void CheckOctalRoundTrip(const uint8_t* data, size_t size) {
    if (size < kTarSizeSize) return;
    uint64_t value = 0;
    if (!ParseTarOctal(data, kTarSizeSize, &value)) return;
    uint8_t field[kTarSizeSize];
    if (FormatTarOctal(value, field, kTarSizeSize, 0)) {
        uint64_t again = 0;
        Check(ParseTarOctal(field, kTarSizeSize, &again) && again == value);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckOctalRoundTrip(data, size);
    if (size >= kTarBlockSize) {
        uint8_t block[kTarBlockSize];
        memcpy(block, data, kTarBlockSize);
        StoreTarChecksum(block);
        Check(TarChecksumMatches(block));
    }
    MemorySource source(data, static_cast<int64_t>(size));
    CheckingSink sink(static_cast<int64_t>(size));
    TarWalkResult result;
    const int32_t verdict = WalkTar(source, sink, &result);
    Check(verdict == kTarWalkRead || verdict == kTarWalkNotTar);
    if (verdict == kTarWalkRead) Check(result.endOffset >= 0 && result.endOffset <= result.size);
    return 0;
}
