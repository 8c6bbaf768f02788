#include "archive/ziptools/sfx/zip_stub_copy.h"

#include <cstring>

namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr uint32_t kEndRecordSignature = 0x06054B50;
constexpr uint32_t kZip64EndRecordSignature = 0x06064B50;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;

constexpr int32_t kLocalHeaderBytes = 30;
constexpr int32_t kCentralHeaderBytes = 46;
constexpr int32_t kEndRecordBytes = 22;
constexpr int32_t kSignatureBytes = 4;

// Fields of the local header.
constexpr int32_t kLocalFlags = 6;
constexpr int32_t kLocalPackedSize = 18;
constexpr int32_t kLocalSize = 22;
constexpr int32_t kLocalNameLength = 26;
constexpr int32_t kLocalExtraLength = 28;
// Fields of the central header.
constexpr int32_t kCentralPackedSize = 20;
constexpr int32_t kCentralSize = 24;
constexpr int32_t kCentralNameLength = 28;
constexpr int32_t kCentralExtraLength = 30;
constexpr int32_t kCentralCommentLength = 32;
constexpr int32_t kCentralStartDisk = 34;
constexpr int32_t kCentralLocalOffset = 42;
// Fields of the end record.
constexpr int32_t kEndDisk = 4;
constexpr int32_t kEndDirectoryDisk = 6;
constexpr int32_t kEndDiskEntries = 8;
constexpr int32_t kEndEntries = 10;
constexpr int32_t kEndDirectorySize = 12;
constexpr int32_t kEndDirectoryOffset = 16;

constexpr uint16_t kFlagDataDescriptor = 0x0008;
// A 32-bit field or a 16-bit count with this value says the real one is in
// a ZIP64 record.
constexpr uint32_t kZip64Marker32 = 0xFFFFFFFF;
constexpr uint16_t kZip64Marker16 = 0xFFFF;
constexpr uint64_t kLargestOffset = 0xFFFFFFFF;

// A descriptor behind data: CRC, packed size and size, optionally preceded
// by its own signature.
constexpr int32_t kDescriptorBytes = 12;
constexpr int32_t kDescriptorSignatureBytes = 4;

constexpr int32_t kBufferBytes = 16384;

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void Put32(uint8_t* p, uint32_t value) {
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value >> 16);
    p[3] = uint8_t(value >> 24);
}

bool IsHeaderSignature(uint32_t signature) {
    return signature == kLocalHeaderSignature || signature == kCentralHeaderSignature;
}

class Copier {
public:
    Copier(ZipCopySource& source, ZipCopySink& sink) : source_(source), sink_(sink) {}

    // Up to count bytes into out; the number given (short only at the end).
    int32_t Take(uint8_t* out, int32_t count) {
        int32_t taken = 0;
        while (taken < count) {
            if (readAt_ == readEnd_ && !Fill()) break;
            int32_t piece = readEnd_ - readAt_;
            if (piece > count - taken) piece = count - taken;
            memcpy(out + taken, readBuffer_ + readAt_, size_t(piece));
            readAt_ += piece;
            taken += piece;
        }
        return taken;
    }
    // The next byte without taking it; -1 at the end.
    int Peek() {
        if (readAt_ == readEnd_ && !Fill()) return -1;
        return readBuffer_[readAt_];
    }
    bool Put(const uint8_t* bytes, int32_t count) {
        while (count > 0) {
            if (writeUsed_ == kBufferBytes && !Flush()) return false;
            int32_t piece = kBufferBytes - writeUsed_;
            if (piece > count) piece = count;
            memcpy(writeBuffer_ + writeUsed_, bytes, size_t(piece));
            writeUsed_ += piece;
            bytes += piece;
            count -= piece;
        }
        return true;
    }
    bool Flush() {
        if (writeUsed_ == 0) return true;
        const int32_t written = sink_.Write(writeBuffer_, writeUsed_);
        const bool complete = written == writeUsed_;
        writeUsed_ = 0;
        return complete;
    }
    // Copies count bytes through; kZipCopyDone or the failure.
    ZipStubCopyResult Pass(uint64_t count) {
        uint8_t piece[kBufferBytes];
        while (count > 0) {
            const int32_t want = count > kBufferBytes ? kBufferBytes : int32_t(count);
            const int32_t got = Take(piece, want);
            if (!Put(piece, got)) return kZipCopyWriteShort;
            if (got != want) return kZipCopyReadShort;
            count -= uint64_t(want);
        }
        return kZipCopyDone;
    }
    // Copies everything that is left.
    ZipStubCopyResult PassRest() {
        uint8_t piece[kBufferBytes];
        for (;;) {
            const int32_t got = Take(piece, kBufferBytes);
            if (got == 0) return kZipCopyDone;
            if (!Put(piece, got)) return kZipCopyWriteShort;
        }
    }

private:
    bool Fill() {
        if (ended_) return false;
        readAt_ = 0;
        readEnd_ = source_.Read(readBuffer_, kBufferBytes);
        if (readEnd_ <= 0) {
            readEnd_ = 0;
            ended_ = true;
            return false;
        }
        return true;
    }

    ZipCopySource& source_;
    ZipCopySink& sink_;
    uint8_t readBuffer_[kBufferBytes];
    int32_t readAt_ = 0;
    int32_t readEnd_ = 0;
    bool ended_ = false;
    uint8_t writeBuffer_[kBufferBytes];
    int32_t writeUsed_ = 0;
};

// The bytes taken since a scan began, the last few of them kept: the
// window that may hold a descriptor and the header signature behind it.
// The last four are held back from the target until they are known not to
// be the signature that ends the scan.
class ScanWindow {
public:
    explicit ScanWindow(Copier& copier) : copier_(copier) {}

    // Takes the next byte; false at the end of the archive.
    bool TakeByte() {
        uint8_t byte;
        if (copier_.Take(&byte, 1) != 1) return false;
        memmove(bytes_, bytes_ + 1, sizeof bytes_ - 1);
        bytes_[sizeof bytes_ - 1] = byte;
        ++count_;
        return true;
    }
    uint64_t Count() const { return count_; }
    // The last four bytes read as a signature (0 before four were taken).
    uint32_t Signature() const { return count_ >= kSignatureBytes ? Get32(Last(kSignatureBytes)) : 0; }
    // The packed size of a descriptor that ends right before the signature.
    uint32_t DescriptorPackedSize() const { return Get32(Last(kSignatureBytes + kDescriptorBytes - 4)); }
    // The oldest byte held back goes to the target once four are held.
    bool Release() {
        if (count_ < kSignatureBytes) return true;
        return copier_.Put(Last(kSignatureBytes), 1);
    }
    // The bytes still held back go to the target (the scan found no end).
    bool ReleaseAll() {
        const uint64_t held = count_ < kSignatureBytes - 1 ? count_ : kSignatureBytes - 1;
        return copier_.Put(Last(int32_t(held)), int32_t(held));
    }

private:
    const uint8_t* Last(int32_t count) const { return bytes_ + sizeof bytes_ - count; }

    Copier& copier_;
    uint8_t bytes_[kDescriptorSignatureBytes + kDescriptorBytes + kSignatureBytes] = {};
    uint64_t count_ = 0;
};

// Whether a scan ends at the window's signature.
enum class ScanEnd {
    // Behind data with a descriptor: a header signature right after a
    // descriptor that names the packed size of the bytes before it.
    kDescribedData,
    // Behind bytes of no known record: any header or the end record.
    kUnknownBytes,
};

bool EndsScan(const ScanWindow& window, ScanEnd kind) {
    const uint32_t signature = window.Signature();
    if (kind == ScanEnd::kUnknownBytes) return IsHeaderSignature(signature) || signature == kEndRecordSignature;
    if (!IsHeaderSignature(signature) || window.Count() < uint64_t(kSignatureBytes + kDescriptorBytes)) return false;
    const uint64_t before = window.Count() - kSignatureBytes;
    const uint64_t packed = window.DescriptorPackedSize();
    return before == packed + kDescriptorBytes || before == packed + kDescriptorBytes + kDescriptorSignatureBytes;
}

// Copies bytes until the scan's end; the signature found is taken out of the
// archive but not copied: it goes to *signature for the walk.
ZipStubCopyResult Scan(Copier& copier, ScanEnd kind, uint32_t* signature) {
    ScanWindow window(copier);
    for (;;) {
        if (!window.TakeByte()) return window.ReleaseAll() ? kZipCopyReadShort : kZipCopyWriteShort;
        if (EndsScan(window, kind)) {
            *signature = window.Signature();
            return kZipCopyDone;
        }
        if (window.Count() >= uint64_t(kSignatureBytes) && !window.Release()) return kZipCopyWriteShort;
    }
}

ZipStubCopyResult CopyLocalHeader(Copier& copier, uint8_t* header, uint32_t* nextSignature, bool* haveNext) {
    const int32_t rest = kLocalHeaderBytes - kSignatureBytes;
    if (copier.Take(header + kSignatureBytes, rest) != rest) return kZipCopyReadShort;
    const uint32_t packed = Get32(header + kLocalPackedSize);
    if (packed == kZip64Marker32 || Get32(header + kLocalSize) == kZip64Marker32) return kZipCopyRefused;
    if (!copier.Put(header, kLocalHeaderBytes)) return kZipCopyWriteShort;
    const ZipStubCopyResult names =
        copier.Pass(uint64_t(Get16(header + kLocalNameLength)) + Get16(header + kLocalExtraLength));
    if (names != kZipCopyDone) return names;
    if (Get16(header + kLocalFlags) & kFlagDataDescriptor) {
        *haveNext = true;
        return Scan(copier, ScanEnd::kDescribedData, nextSignature);
    }
    return copier.Pass(packed);
}

ZipStubCopyResult CopyCentralHeader(Copier& copier, uint8_t* header, uint64_t stubLength) {
    const int32_t rest = kCentralHeaderBytes - kSignatureBytes;
    if (copier.Take(header + kSignatureBytes, rest) != rest) return kZipCopyReadShort;
    const uint32_t offset = Get32(header + kCentralLocalOffset);
    if (Get32(header + kCentralPackedSize) == kZip64Marker32 || Get32(header + kCentralSize) == kZip64Marker32 ||
        Get16(header + kCentralStartDisk) == kZip64Marker16 || offset == kZip64Marker32 ||
        offset + stubLength > kLargestOffset) {
        return kZipCopyRefused;
    }
    Put32(header + kCentralLocalOffset, uint32_t(offset + stubLength));
    if (!copier.Put(header, kCentralHeaderBytes)) return kZipCopyWriteShort;
    return copier.Pass(uint64_t(Get16(header + kCentralNameLength)) + Get16(header + kCentralExtraLength) +
                       Get16(header + kCentralCommentLength));
}

ZipStubCopyResult CopyEndRecord(Copier& copier, uint8_t* record, uint64_t stubLength) {
    const int32_t rest = kEndRecordBytes - kSignatureBytes;
    if (copier.Take(record + kSignatureBytes, rest) != rest) return kZipCopyReadShort;
    const uint32_t offset = Get32(record + kEndDirectoryOffset);
    if (Get16(record + kEndDisk) == kZip64Marker16 || Get16(record + kEndDirectoryDisk) == kZip64Marker16 ||
        Get16(record + kEndDiskEntries) == kZip64Marker16 || Get16(record + kEndEntries) == kZip64Marker16 ||
        Get32(record + kEndDirectorySize) == kZip64Marker32 || offset == kZip64Marker32 ||
        offset + stubLength > kLargestOffset) {
        return kZipCopyRefused;
    }
    Put32(record + kEndDirectoryOffset, uint32_t(offset + stubLength));
    if (!copier.Put(record, kEndRecordBytes)) return kZipCopyWriteShort;
    return copier.PassRest();
}

ZipStubCopyResult Walk(Copier& copier, uint64_t stubLength) {
    uint8_t record[kCentralHeaderBytes];
    uint32_t signature = 0;
    bool haveSignature = false;
    for (;;) {
        if (!haveSignature) {
            const int32_t got = copier.Take(record, kSignatureBytes);
            if (got != kSignatureBytes) return copier.Put(record, got) ? kZipCopyReadShort : kZipCopyWriteShort;
            signature = Get32(record);
        }
        Put32(record, signature);
        haveSignature = false;
        ZipStubCopyResult result;
        switch (signature) {
            case kLocalHeaderSignature:
                result = CopyLocalHeader(copier, record, &signature, &haveSignature);
                break;
            case kCentralHeaderSignature:
                result = CopyCentralHeader(copier, record, stubLength);
                break;
            case kEndRecordSignature:
                return CopyEndRecord(copier, record, stubLength);
            case kZip64EndRecordSignature:
            case kZip64LocatorSignature:
                return kZipCopyRefused;
            default:
                if (!copier.Put(record, kSignatureBytes)) return kZipCopyWriteShort;
                haveSignature = true;
                result = Scan(copier, ScanEnd::kUnknownBytes, &signature);
                break;
        }
        if (result != kZipCopyDone) return result;
    }
}

}  // namespace

ZipStubCopyResult CopyZipBehindStub(ZipCopySource& source, ZipCopySink& sink, uint64_t stubLength) {
    Copier* copier = new Copier(source, sink);
    ZipStubCopyResult result = Walk(*copier, stubLength);
    if (!copier->Flush() && result != kZipCopyRefused) result = kZipCopyWriteShort;
    delete copier;
    return result;
}
