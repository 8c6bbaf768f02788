#pragma once
// Spanning into memory for the native tests and the fuzzer: a source held
// in memory, disks that hold a set room each (a disk may refuse a write
// that does not fit whole, as a full FAT disk refuses a piece that needs a
// new cluster), the run loop of the program (records written disk after
// disk) and a check of the parts written.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "archive/zip/zip_records.h"
#include "archive/ziptools/span/span_zip_records.h"
#include "foundation/system/byte_order.h"

namespace span_test {

// A read that asks for bytes past the end is counted in *readsPastEnd: a
// file stream leaves an error after such a short read that stops the next
// seek.
class MemorySource final : public SpanSource {
public:
    MemorySource(const uint8_t* data, int64_t size, int64_t* readsPastEnd)
        : data_(data), size_(size), readsPastEnd_(readsPastEnd) {}
    int32_t Read(void* buffer, int32_t count) override {
        int64_t left = size_ - position_;
        if (count > left) ++*readsPastEnd_;
        if (count < 0 || left <= 0) return 0;
        const int32_t got = left < count ? int32_t(left) : count;
        memcpy(buffer, data_ + position_, size_t(got));
        position_ += got;
        return got;
    }
    bool SeekTo(int64_t offset) override {
        if (offset < 0 || offset > size_) return false;
        position_ = offset;
        return true;
    }
    int64_t Tell() override { return position_; }

private:
    const uint8_t* data_;
    int64_t size_;
    int64_t* readsPastEnd_;
    int64_t position_ = 0;
};

enum class SpanOutcome { kDone, kRefused, kWriteFailed, kCancelled, kTooManyDisks };

// A header record the run read: its kind and its place in the source.
struct HeaderAt {
    SpanRecordKind kind;
    int64_t start;
    int64_t length;
};

struct MemorySpan {
    // The room of each disk (beyond the list: unlimited); a write that
    // does not fit whole writes nothing when refuseWhole, else the part
    // that fits.
    std::vector<int64_t> rooms;
    bool refuseWhole = false;
    // Progress checks answered before a cancel (-1: never).
    int64_t cancelAfter = -1;
    int32_t maxDisks = 1 << 14;

    std::vector<std::vector<uint8_t>> parts;
    std::vector<HeaderAt> headers;
    int64_t checks = 0;
    int64_t readsPastEnd = 0;
};

class MemoryDisks final : public SpanDiskOutput {
public:
    explicit MemoryDisks(MemorySpan& span) : span_(span) {}
    void NewDisk() { span_.parts.emplace_back(); }
    int32_t Write(const void* bytes, int32_t count, bool* failed) override {
        *failed = false;
        std::vector<uint8_t>& part = span_.parts.back();
        const size_t disk = span_.parts.size() - 1;
        const int64_t room = disk < span_.rooms.size() ? span_.rooms[disk] - int64_t(part.size()) : INT64_MAX;
        int32_t written = count;
        if (count > room) written = span_.refuseWhole ? 0 : int32_t(room < 0 ? 0 : room);
        const uint8_t* from = static_cast<const uint8_t*>(bytes);
        part.insert(part.end(), from, from + written);
        return written;
    }
    bool CutAt(int64_t offset) override {
        std::vector<uint8_t>& part = span_.parts.back();
        if (offset < 0 || offset > int64_t(part.size())) return false;
        part.resize(size_t(offset));
        return true;
    }
    bool GoOn(int64_t) override { return span_.cancelAfter < 0 || span_.checks++ < span_.cancelAfter; }

private:
    MemorySpan& span_;
};

inline void* Allocate(size_t bytes) { return malloc(bytes); }

// The program's loop: records disk after disk until the end or a failure.
inline SpanOutcome RunMemorySpan(const std::vector<uint8_t>& source, int64_t capacity, MemorySpan& span) {
    MemorySource input(source.data(), int64_t(source.size()), &span.readsPastEnd);
    SpanRecordReader reader(int64_t(source.size()), SpanMemory{Allocate, free});
    SpanDiskWriter writer(capacity, SpanMemory{Allocate, free});
    MemoryDisks disks(span);
    std::vector<uint8_t> buffer(kSpanCopyPiece);
    auto next = [&]() {
        if (!reader.ReadRecord(input)) return false;
        const SpanRecord& record = reader.Record();
        const int64_t start = input.Tell() - record.headerBytes;
        if (record.headerBytes > 0 && start >= 0) {
            span.headers.push_back(HeaderAt{record.kind, start, record.headerBytes + record.dataBytes});
        }
        return true;
    };
    if (!next()) return SpanOutcome::kRefused;
    for (;;) {
        if (int32_t(span.parts.size()) >= span.maxDisks) return SpanOutcome::kTooManyDisks;
        disks.NewDisk();
        writer.BeginDisk();
        int result;
        for (;;) {
            result = writer.WriteRecord(reader.Record(), reader.LocalHeaders(), input, disks, buffer.data());
            if (result != kSpanRecordWritten) break;
            if (!next()) return SpanOutcome::kRefused;
        }
        if (result == kSpanArchiveDone) return SpanOutcome::kDone;
        if (result == kSpanCancelled) return SpanOutcome::kCancelled;
        if (result != kSpanDiskFull) return SpanOutcome::kWriteFailed;
        if (!writer.EndDisk()) return SpanOutcome::kWriteFailed;
    }
}

// Where a byte of the joined parts lies: disk index and offset in it.
inline bool FindDisk(const std::vector<std::vector<uint8_t>>& parts, int64_t joined, size_t* disk,
                     int64_t* offset) {
    for (size_t i = 0; i < parts.size(); ++i) {
        if (joined < int64_t(parts[i].size())) {
            *disk = i;
            *offset = joined;
            return true;
        }
        joined -= int64_t(parts[i].size());
    }
    return false;
}

// Checks a complete span of a plain archive whose headers the run met at
// span.headers: the parts joined are the signature and the source with
// only the central headers' disk and offset and the end record's disk
// fields changed; every header lies on one disk; each central header names
// the disk and offset of its local header; the end record is on the last
// disk and names where the central directory starts; no part passes
// capacity; the run never asked for bytes past the source's end. Returns
// an empty text or what is wrong.
inline const char* CheckSpannedParts(const std::vector<uint8_t>& source, const MemorySpan& span, int64_t capacity) {
    const std::vector<std::vector<uint8_t>>& parts = span.parts;
    std::vector<uint8_t> joined;
    for (const std::vector<uint8_t>& part : parts) {
        if (int64_t(part.size()) > capacity) return "a part passes the capacity";
        joined.insert(joined.end(), part.begin(), part.end());
    }
    if (span.readsPastEnd != 0) return "the run read past the source's end";
    if (joined.size() != source.size() + 4) return "the parts are not the signature and the source";
    if (ReadLe32(joined.data()) != kSpanSignature) return "the first part lacks the spanning signature";
    std::vector<bool> changed(source.size(), false);
    int64_t firstCentral = -1;
    for (const HeaderAt& header : span.headers) {
        size_t disk = 0, lastDisk = 0;
        int64_t offset = 0, lastOffset = 0;
        if (!FindDisk(parts, header.start + 4, &disk, &offset) ||
            !FindDisk(parts, header.start + 4 + header.length - 1, &lastDisk, &lastOffset) || disk != lastDisk) {
            return "a header crosses disks";
        }
        const uint8_t* written = &parts[disk][size_t(offset)];
        const size_t at = size_t(header.start);
        if (header.kind == SpanRecordKind::kCentralHeader) {
            if (firstCentral < 0) firstCentral = header.start;
            const uint32_t localDisk = ReadLe16(written + 34);
            const uint32_t localOffset = ReadLe32(written + 42);
            if (localDisk >= parts.size() || localOffset + 4 > parts[localDisk].size() ||
                ReadLe32(&parts[localDisk][localOffset]) != kZipLocalSignature) {
                return "a central header does not point at a local header";
            }
            int64_t before = 0;
            for (size_t i = 0; i < localDisk; ++i) before += int64_t(parts[i].size());
            if (before + localOffset != int64_t(ReadLe32(&source[at + 42])) + 4) {
                return "a central header points at another local header";
            }
            for (size_t i : {34u, 35u, 42u, 43u, 44u, 45u}) changed[at + i] = true;
        } else if (header.kind == SpanRecordKind::kEndRecord) {
            if (disk != parts.size() - 1 || ReadLe16(written + 4) != disk) return "the end record is not on the last disk";
            const uint32_t centralDisk = ReadLe16(written + 6);
            int64_t before = 0;
            for (size_t i = 0; i < centralDisk && i < parts.size(); ++i) before += int64_t(parts[i].size());
            const int64_t expected = (firstCentral >= 0 ? firstCentral : header.start) + 4;
            if (centralDisk >= parts.size() || before + ReadLe32(written + 16) != expected) {
                return "the end record does not point at the central directory";
            }
            for (size_t i : {4u, 5u, 6u, 7u, 8u, 9u, 16u, 17u, 18u, 19u}) changed[at + i] = true;
        }
    }
    for (size_t i = 0; i < source.size(); ++i) {
        if (!changed[i] && joined[i + 4] != source[i]) return "a byte outside the rewritten fields changed";
    }
    return "";
}

}  // namespace span_test
