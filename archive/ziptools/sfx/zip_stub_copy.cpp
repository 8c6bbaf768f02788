#include "archive/ziptools/sfx/zip_stub_copy.h"

#include <cstring>

#include "archive/zip/zip_record_fields.h"
#include "archive/zip/zip_records.h"
#include "foundation/system/byte_order.h"

namespace {

constexpr int32_t kSignatureBytes = 4;

// A 16-bit count with this value says the real one is in a ZIP64 record.
constexpr uint16_t kZip64Marker16 = 0xFFFF;
constexpr uint64_t kLargestOffset = 0xFFFFFFFF;

// The signature a data descriptor may have in front of its fields.
constexpr int32_t kDescriptorSignatureBytes = 4;

constexpr int32_t kBufferBytes = 16384;

bool IsHeaderSignature(uint32_t signature) {
    return signature == kZipLocalSignature || signature == kZipCentralSignature;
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
    uint32_t Signature() const { return count_ >= kSignatureBytes ? ReadLe32(Last(kSignatureBytes)) : 0; }
    // The packed size of a descriptor that ends right before the signature.
    uint32_t DescriptorPackedSize() const { return ReadLe32(Last(kSignatureBytes + kZipDescriptorFieldsSize - 4)); }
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
    uint8_t bytes_[kDescriptorSignatureBytes + kZipDescriptorFieldsSize + kSignatureBytes] = {};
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
    if (kind == ScanEnd::kUnknownBytes) return IsHeaderSignature(signature) || signature == kZipEndSignature;
    if (!IsHeaderSignature(signature) || window.Count() < uint64_t(kSignatureBytes + kZipDescriptorFieldsSize)) return false;
    const uint64_t before = window.Count() - kSignatureBytes;
    const uint64_t packed = window.DescriptorPackedSize();
    return before == packed + kZipDescriptorFieldsSize || before == packed + kZipDescriptorFieldsSize + kDescriptorSignatureBytes;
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
    const int32_t rest = kZipLocalHeaderSize - kSignatureBytes;
    if (copier.Take(header + kSignatureBytes, rest) != rest) return kZipCopyReadShort;
    const uint32_t packed = ReadLe32(header + kZipLocalPackedSizeAt);
    if (packed == kZipExtensionMarker || ReadLe32(header + kZipLocalSizeAt) == kZipExtensionMarker) return kZipCopyRefused;
    if (!copier.Put(header, kZipLocalHeaderSize)) return kZipCopyWriteShort;
    const ZipStubCopyResult names =
        copier.Pass(uint64_t(ReadLe16(header + kZipLocalNameLengthAt)) + ReadLe16(header + kZipLocalExtraLengthAt));
    if (names != kZipCopyDone) return names;
    if (ReadLe16(header + kZipLocalFlagsAt) & kZipFlagDescriptor) {
        *haveNext = true;
        return Scan(copier, ScanEnd::kDescribedData, nextSignature);
    }
    return copier.Pass(packed);
}

ZipStubCopyResult CopyCentralHeader(Copier& copier, uint8_t* header, uint64_t stubLength) {
    const int32_t rest = kZipCentralHeaderSize - kSignatureBytes;
    if (copier.Take(header + kSignatureBytes, rest) != rest) return kZipCopyReadShort;
    const uint32_t offset = ReadLe32(header + kZipCentralLocalOffsetAt);
    if (ReadLe32(header + kZipCentralPackedSizeAt) == kZipExtensionMarker || ReadLe32(header + kZipCentralSizeAt) == kZipExtensionMarker ||
        ReadLe16(header + kZipCentralDiskStartAt) == kZip64Marker16 || offset == kZipExtensionMarker ||
        offset + stubLength > kLargestOffset) {
        return kZipCopyRefused;
    }
    WriteLe32(header + kZipCentralLocalOffsetAt, uint32_t(offset + stubLength));
    if (!copier.Put(header, kZipCentralHeaderSize)) return kZipCopyWriteShort;
    return copier.Pass(uint64_t(ReadLe16(header + kZipCentralNameLengthAt)) + ReadLe16(header + kZipCentralExtraLengthAt) +
                       ReadLe16(header + kZipCentralCommentLengthAt));
}

ZipStubCopyResult CopyEndRecord(Copier& copier, uint8_t* record, uint64_t stubLength) {
    const int32_t rest = kZipEndRecordSize - kSignatureBytes;
    if (copier.Take(record + kSignatureBytes, rest) != rest) return kZipCopyReadShort;
    const uint32_t offset = ReadLe32(record + kZipEndCentralOffsetAt);
    if (ReadLe16(record + kZipEndDiskAt) == kZip64Marker16 || ReadLe16(record + kZipEndCentralDiskAt) == kZip64Marker16 ||
        ReadLe16(record + kZipEndEntriesOnDiskAt) == kZip64Marker16 || ReadLe16(record + kZipEndEntriesAt) == kZip64Marker16 ||
        ReadLe32(record + kZipEndCentralSizeAt) == kZipExtensionMarker || offset == kZipExtensionMarker ||
        offset + stubLength > kLargestOffset) {
        return kZipCopyRefused;
    }
    WriteLe32(record + kZipEndCentralOffsetAt, uint32_t(offset + stubLength));
    if (!copier.Put(record, kZipEndRecordSize)) return kZipCopyWriteShort;
    return copier.PassRest();
}

ZipStubCopyResult Walk(Copier& copier, uint64_t stubLength) {
    uint8_t record[kZipCentralHeaderSize];
    uint32_t signature = 0;
    bool haveSignature = false;
    for (;;) {
        if (!haveSignature) {
            const int32_t got = copier.Take(record, kSignatureBytes);
            if (got != kSignatureBytes) return copier.Put(record, got) ? kZipCopyReadShort : kZipCopyWriteShort;
            signature = ReadLe32(record);
        }
        WriteLe32(record, signature);
        haveSignature = false;
        ZipStubCopyResult result;
        switch (signature) {
            case kZipLocalSignature:
                result = CopyLocalHeader(copier, record, &signature, &haveSignature);
                break;
            case kZipCentralSignature:
                result = CopyCentralHeader(copier, record, stubLength);
                break;
            case kZipEndSignature:
                return CopyEndRecord(copier, record, stubLength);
            case kZip64EndSignature:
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
