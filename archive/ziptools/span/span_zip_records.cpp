#include "archive/ziptools/span/span_zip_records.h"

#include <cstring>

#include "archive/zip/zip_records.h"
#include "foundation/system/byte_order.h"

namespace {

// Field offsets rewritten in the central header and the end record.
constexpr int32_t kCentralDiskStartField = 34;
constexpr int32_t kCentralLocalOffsetField = 42;
constexpr int32_t kCentralNameLengthField = 28;
constexpr int32_t kEndDiskField = 4;
constexpr int32_t kEndCentralDiskField = 6;
constexpr int32_t kEndEntriesOnDiskField = 8;
constexpr int32_t kEndTotalEntriesField = 10;
constexpr int32_t kEndCentralOffsetField = 16;
constexpr int32_t kEndCommentLengthField = 20;
constexpr int32_t kLocalNameLengthField = 26;
// Disk numbers are 16-bit; the all-ones value marks the 64-bit extension.
constexpr int32_t kMaxDiskNumber = 0xFFFE;
// The bytes scanned at a time for a signature.
constexpr int32_t kScanChunk = 2048;

bool ReadExactly(SpanSource& source, void* buffer, int32_t count) {
    return source.Read(buffer, count) == count;
}

// The bytes the next scan step reads: a chunk, or what is left of the
// source when less.
int32_t ScanCount(int64_t sourceSize, int64_t position) {
    const int64_t left = sourceSize - position;
    return left < kScanChunk ? int32_t(left < 0 ? 0 : left) : kScanChunk;
}

// Makes room for one more element behind count in a list of 64-bit values.
bool GrowList(const SpanMemory& memory, int64_t** list, int32_t count, int32_t* capacity) {
    if (count < *capacity) return true;
    const int32_t grown = *capacity ? *capacity * 2 : 16;
    int64_t* bigger = static_cast<int64_t*>(memory.allocate(sizeof(int64_t) * size_t(grown)));
    if (!bigger) return false;
    if (count) memcpy(bigger, *list, sizeof(int64_t) * size_t(count));
    if (*list) memory.release(*list);
    *list = bigger;
    *capacity = grown;
    return true;
}

void SetRecord(SpanRecord& record, int32_t headerBytes, int64_t dataBytes, SpanRecordKind kind) {
    record.headerBytes = headerBytes;
    record.dataBytes = dataBytes;
    record.kind = kind;
}

}  // namespace

SpanRecordReader::SpanRecordReader(int64_t sourceSize, const SpanMemory& memory)
    : sourceSize_(sourceSize), memory_(memory) {
    memset(&record_, 0, sizeof record_);
}

SpanRecordReader::~SpanRecordReader() {
    if (localOffsets_) memory_.release(localOffsets_);
}

bool SpanRecordReader::KeepLocalOffset(int64_t offset) {
    if (!GrowList(memory_, &localOffsets_, localHeaders_, &localCapacity_)) return false;
    localOffsets_[localHeaders_] = offset;
    return true;
}

bool SpanRecordReader::IsLocalOffset(int64_t offset) const {
    int32_t low = 0;
    int32_t high = localHeaders_;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (localOffsets_[middle] < offset) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low < localHeaders_ && localOffsets_[low] == offset;
}

bool SpanRecordReader::FitsInSource(int64_t start, int64_t bytes) const {
    return start >= 0 && bytes >= 0 && bytes <= sourceSize_ - start;
}

bool SpanRecordReader::ReadInSource(SpanSource& source, void* buffer, int32_t count) const {
    return FitsInSource(source.Tell(), count) && ReadExactly(source, buffer, count);
}

int SpanRecordReader::ReadRecord(SpanSource& source) {
    switch (state_) {
    case kStart:
        WriteLe32(record_.header, kSpanSignature);
        SetRecord(record_, kSpanSignatureSize, 0, SpanRecordKind::kPlain);
        state_ = kHeaders;
        return 1;
    case kHeaders:
        return ReadHeader(source);
    case kMemberData:
        return ReadMemberData(source);
    case kAfterEnd:
        // Nothing may follow the end record's comment.
        if (source.Tell() != sourceSize_) return 0;
        SetRecord(record_, 0, 0, SpanRecordKind::kEnd);
        state_ = kDone;
        return 1;
    case kDone:
        break;
    }
    return 0;
}

int SpanRecordReader::ReadHeader(SpanSource& source) {
    const int64_t start = source.Tell();
    uint8_t* header = record_.header;
    if (!ReadInSource(source, header, 4)) return 0;
    const uint32_t signature = ReadLe32(header);
    if (signature == kZipLocalSignature) {
        if (centralHeaders_ > 0) return 0;
        ZipLocalHeader local;
        if (!ReadInSource(source, header + 4, kZipLocalHeaderSize - 4) ||
            !ParseZipLocalHeader(header, kZipLocalHeaderSize, &local)) {
            return 0;
        }
        if (local.packedSize == kZipExtensionMarker || local.size == kZipExtensionMarker) return 0;
        const int64_t data = int64_t(ReadLe16(header + kLocalNameLengthField)) + local.extraLength;
        if (!FitsInSource(start + kZipLocalHeaderSize, data) || !KeepLocalOffset(start)) return 0;
        ++localHeaders_;
        memberFlags_ = local.flags;
        memberPackedSize_ = local.packedSize;
        SetRecord(record_, kZipLocalHeaderSize, data, SpanRecordKind::kPlain);
        state_ = kMemberData;
        return 1;
    }
    if (signature == kZipCentralSignature) {
        ZipCentralHeader central;
        if (!ReadInSource(source, header + 4, kZipCentralHeaderSize - 4) ||
            !ParseZipCentralHeader(header, kZipCentralHeaderSize, &central)) {
            return 0;
        }
        if (ZipCentralNeedsExtension(central) || central.diskStart != 0) return 0;
        // Its offset must name a local header of the source.
        if (!IsLocalOffset(central.localOffset)) return 0;
        if (++centralHeaders_ > localHeaders_) return 0;
        const int64_t data = int64_t(ReadLe16(header + kCentralNameLengthField)) + central.extraLength +
                             central.commentLength;
        if (!FitsInSource(start + kZipCentralHeaderSize, data)) return 0;
        SetRecord(record_, kZipCentralHeaderSize, data, SpanRecordKind::kCentralHeader);
        return 1;
    }
    if (signature == kZipEndSignature) {
        ZipEndRecord end;
        if (!ReadInSource(source, header + 4, kZipEndRecordSize - 4) ||
            !ParseZipEndRecord(header, kZipEndRecordSize, &end)) {
            return 0;
        }
        // A part of a spanned archive or the 64-bit extension is no plain archive.
        if (ZipEndNeedsExtension(end) || end.diskNumber != 0 || end.centralDisk != 0) return 0;
        if (localHeaders_ != centralHeaders_) return 0;
        const int64_t data = ReadLe16(header + kEndCommentLengthField);
        if (!FitsInSource(start + kZipEndRecordSize, data)) return 0;
        SetRecord(record_, kZipEndRecordSize, data, SpanRecordKind::kEndRecord);
        state_ = kAfterEnd;
        return 1;
    }
    // Unrecognised bytes are kept only between members.
    if (centralHeaders_ > 0 || localHeaders_ == 0) return 0;
    return TakeUnrecognised(source, start);
}

int SpanRecordReader::TakeUnrecognised(SpanSource& source, int64_t start) {
    // The bytes up to the next local or central header become a record of
    // their own; the scan starts again at start since a signature may begin
    // inside the four bytes already read.
    if (!source.SeekTo(start)) return 0;
    ZipSignatureScanner scanner(kZipSigLocal | kZipSigCentral);
    uint8_t chunk[kScanChunk];
    int64_t chunkStart = start;
    for (;;) {
        const int32_t count = ScanCount(sourceSize_, chunkStart);
        if (count == 0 || !ReadExactly(source, chunk, count)) return 0;
        int32_t kind = kZipSigNone;
        const int32_t past = scanner.FeedBuffer(chunk, count, &kind);
        if (past >= 0) {
            const int64_t signatureAt = chunkStart + past - 4;
            // An empty record would be read again for ever.
            if (signatureAt <= start || !source.SeekTo(start)) return 0;
            SetRecord(record_, 0, signatureAt - start, SpanRecordKind::kPlain);
            return 1;
        }
        chunkStart += count;
    }
}

int SpanRecordReader::ReadMemberData(SpanSource& source) {
    const int64_t start = source.Tell();
    state_ = kHeaders;
    if ((memberFlags_ & kZipFlagDescriptor) == 0) {
        if (!FitsInSource(start, memberPackedSize_)) return 0;
        SetRecord(record_, 0, memberPackedSize_, SpanRecordKind::kPlain);
        return 1;
    }
    // The sizes come behind the data: the data end where a descriptor that
    // matches the distance is followed by the next header's signature. The
    // scan never asks for bytes past the source's end, so that a short read
    // is a failure and the source can still seek back to the data.
    ZipDescriptorScanner scanner(start);
    uint8_t chunk[kScanChunk];
    for (int64_t scanned = start;;) {
        const int32_t count = ScanCount(sourceSize_, scanned);
        if (count == 0 || !ReadExactly(source, chunk, count)) return 0;
        scanned += count;
        ZipDescriptor descriptor;
        int64_t next = 0;
        int32_t length = 0;
        if (scanner.Feed(chunk, count, &descriptor, &next, &length)) {
            if (!source.SeekTo(start)) return 0;
            SetRecord(record_, 0, next - start, SpanRecordKind::kPlain);
            return 1;
        }
    }
}

SpanDiskWriter::SpanDiskWriter(int64_t capacity, const SpanMemory& memory)
    : capacity_(capacity), memory_(memory) {}

SpanDiskWriter::~SpanDiskWriter() {
    if (diskSizes_) memory_.release(diskSizes_);
}

void SpanDiskWriter::BeginDisk() {
    bytesOnDisk_ = 0;
    centralHere_ = 0;
}

bool SpanDiskWriter::EndDisk() {
    if (!GrowList(memory_, &diskSizes_, diskCount_, &diskCapacity_)) return false;
    diskSizes_[diskCount_++] = bytesOnDisk_;
    return true;
}

void SpanDiskWriter::Locate(int64_t sourceOffset, int32_t* disk, int64_t* offset) const {
    int64_t rest = sourceOffset + kSpanSignatureSize;
    int32_t index = 0;
    while (index < diskCount_ && rest >= diskSizes_[index]) rest -= diskSizes_[index++];
    *disk = index;
    *offset = rest;
}

int SpanDiskWriter::WriteRecord(SpanRecord& record, int32_t localHeaders, SpanSource& source, SpanDiskOutput& output,
                          uint8_t* buffer) {
    if (record.kind == SpanRecordKind::kEnd) return kSpanArchiveDone;
    if (record.headerBytes == 0) return WriteData(record, source, output, buffer);
    return WriteWhole(record, localHeaders, source, output, buffer);
}

int SpanDiskWriter::WriteData(SpanRecord& record, SpanSource& source, SpanDiskOutput& output, uint8_t* buffer) {
    while (record.dataBytes > 0 && bytesOnDisk_ < capacity_) {
        if (!output.GoOn(source.Tell())) return kSpanCancelled;
        int64_t piece = record.dataBytes < kSpanCopyPiece ? record.dataBytes : kSpanCopyPiece;
        if (piece > capacity_ - bytesOnDisk_) piece = capacity_ - bytesOnDisk_;
        const int32_t count = int32_t(piece);
        if (!ReadExactly(source, buffer, count)) return kSpanWriteFailed;
        bool failed = false;
        int32_t written = output.Write(buffer, count, &failed);
        if (failed || written < 0 || written > count) return kSpanWriteFailed;
        if (written < count) {
            // A disk refuses a whole piece that needs a new cluster while
            // the last one still has room: fill that room once more.
            if (written == 0 && bytesOnDisk_ % kSpanSectorSize != 0) {
                int32_t tail = kSpanSectorSize - int32_t(bytesOnDisk_ % kSpanSectorSize);
                if (tail > count) tail = count;
                written = output.Write(buffer, tail, &failed);
                if (failed || written < 0 || written > tail) return kSpanWriteFailed;
            }
            bytesOnDisk_ += written;
            record.dataBytes -= written;
            if (!source.SeekTo(source.Tell() - (count - written))) return kSpanWriteFailed;
            return kSpanDiskFull;
        }
        bytesOnDisk_ += written;
        record.dataBytes -= written;
    }
    return record.dataBytes == 0 ? kSpanRecordWritten : kSpanDiskFull;
}

bool SpanDiskWriter::PatchCentralHeader(uint8_t* header) const {
    int32_t disk = 0;
    int64_t offset = 0;
    Locate(ReadLe32(header + kCentralLocalOffsetField), &disk, &offset);
    if (disk > kMaxDiskNumber || offset > kZipMaxValue32) return false;
    WriteLe16(header + kCentralDiskStartField, uint32_t(disk));
    WriteLe32(header + kCentralLocalOffsetField, uint32_t(offset));
    return true;
}

bool SpanDiskWriter::PatchEndRecord(uint8_t* header, int32_t localHeaders) const {
    if (ReadLe16(header + kEndTotalEntriesField) != localHeaders) return false;
    // Without central headers the directory is empty and starts where the
    // end record goes.
    const int32_t centralDisk = centralDisk_ >= 0 ? centralDisk_ : diskCount_;
    const int64_t centralOffset = centralDisk_ >= 0 ? centralOffset_ : bytesOnDisk_;
    if (diskCount_ > kMaxDiskNumber || centralOffset > kZipMaxValue32) return false;
    WriteLe16(header + kEndDiskField, uint32_t(diskCount_));
    WriteLe16(header + kEndCentralDiskField, uint32_t(centralDisk));
    WriteLe16(header + kEndEntriesOnDiskField, uint32_t(centralHere_));
    WriteLe32(header + kEndCentralOffsetField, uint32_t(centralOffset));
    return true;
}

int SpanDiskWriter::WriteWhole(SpanRecord& record, int32_t localHeaders, SpanSource& source,
                               SpanDiskOutput& output, uint8_t* buffer) {
    const int64_t total = record.headerBytes + record.dataBytes;
    if (total > capacity_ - bytesOnDisk_) {
        // A record larger than an empty disk would ask for disks forever.
        return bytesOnDisk_ == 0 ? kSpanWriteFailed : kSpanDiskFull;
    }
    // The record keeps the header as read, so that a record that does not
    // fit goes to the next disk unchanged.
    uint8_t header[kSpanRecordHeaderMax];
    memcpy(header, record.header, size_t(record.headerBytes));
    if (record.kind == SpanRecordKind::kCentralHeader && !PatchCentralHeader(header)) return kSpanWriteFailed;
    if (record.kind == SpanRecordKind::kEndRecord && !PatchEndRecord(header, localHeaders)) {
        return kSpanWriteFailed;
    }
    const int64_t recordStart = bytesOnDisk_;
    const int64_t dataStart = source.Tell();
    bool failed = false;
    bool complete = output.Write(header, record.headerBytes, &failed) == record.headerBytes;
    for (int64_t left = record.dataBytes; complete && !failed && left > 0;) {
        if (!output.GoOn(source.Tell())) return kSpanCancelled;
        const int32_t count = int32_t(left < kSpanCopyPiece ? left : kSpanCopyPiece);
        if (!ReadExactly(source, buffer, count)) return kSpanWriteFailed;
        complete = output.Write(buffer, count, &failed) == count;
        left -= count;
    }
    if (failed) return kSpanWriteFailed;
    if (!complete) {
        if (!source.SeekTo(dataStart) || !output.CutAt(recordStart)) return kSpanWriteFailed;
        return kSpanDiskFull;
    }
    if (record.kind == SpanRecordKind::kCentralHeader) {
        if (centralDisk_ < 0) {
            centralDisk_ = diskCount_;
            centralOffset_ = recordStart;
        }
        ++centralHere_;
    }
    bytesOnDisk_ += total;
    return kSpanRecordWritten;
}
