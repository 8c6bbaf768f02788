// Extracting a member: its method id picks the decoder; the data's CRC-16
// is checked when the header gave one.
#include <cstring>

#include "archive/codec/codec_result.h"
#include "archive/codec/crc.h"
#include "archive/codec/decode_machine.h"
#include "archive/codec/lzh/lha_larc.h"
#include "archive/codec/lzh/lha_lh1.h"
#include "archive/codec/lzh/lha_static.h"
#include "archive/lha/lha_archive.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"

namespace {

// Passes the decoded bytes on and keeps their CRC-16.
class Crc16Sink : public DecodedSink {
public:
    explicit Crc16Sink(DecodedSink* next) : next_(next) {}
    bool WriteDecoded(const uint8_t* bytes, int32_t count) override {
        // The register starts at 0 and runs on over each call, so the chunk sizes a decoder picks
        // do not change the CRC.
        reg_ = UpdateCrc16(reg_, bytes, static_cast<size_t>(count));
        return next_->WriteDecoded(bytes, count);
    }
    void ShowProgress(int64_t done, int64_t total) override { next_->ShowProgress(done, total); }
    uint16_t Crc() const { return reg_; }

private:
    DecodedSink* next_;
    uint16_t reg_ = 0;
};

// -lh2-, -lh3- and unknown ids list with their members but are not
// decoded: opening such a member fails as a version this program lacks.
// A -lhd- member that is a file (a Unix link) is empty.
bool IsSupported(int32_t method) {
    // Must list the same ids as the cases in DecodeMember, the directory id aside: an id added
    // only here would end as a read fault instead of an unsupported version.
    switch (method) {
    case kLhaMethodDirectory:
    case kLhaMethodLh0:
    case kLhaMethodLz4:
    case kLhaMethodLh1:
    case kLhaMethodLh4:
    case kLhaMethodLh5:
    case kLhaMethodLh6:
    case kLhaMethodLh7:
    case kLhaMethodLzs:
    case kLhaMethodLz5:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Runs between BeginEntryInput and EndEntryInput, with sizes ExtractEntry has found not negative.
// A -lhd- member with a size above 0 has no decoder and falls to the default.
int32_t LhaArchive::DecodeMember(LhaEntry* entry, DecodedSink* sink) {
    DecodeMachine& m = *Machine();
    const int64_t size = entry->unpackedSize;
    switch (entry->method) {
    case kLhaMethodLh0:
    case kLhaMethodLz4:
        // Stored data is copied byte for byte, so 90 packed bytes for a size of 100 fail before
        // anything is written; with 110, only the first 100 are copied.
        if (entry->packedSize < size) return kCodecDamaged;
        m.CopyStored(size, sink);
        return m.Result();
    case kLhaMethodLh1: {
        // The tree comes as raw memory, with no constructor run, and is freed whatever DecodeLh1
        // returns. A failed allocation ends as a read fault.
        AdaptiveHuffman* tree = static_cast<AdaptiveHuffman*>(MemAlloc(sizeof(AdaptiveHuffman)));
        if (tree == nullptr) return kCodecDamaged;
        const int32_t code = DecodeLh1(m, *tree, size, sink);
        MemFree(tree);
        return code;
    }
    case kLhaMethodLh4:
        return DecodeLh5(m, LhaStaticMethod::kLh4, size, sink);
    case kLhaMethodLh5:
        return DecodeLh5(m, LhaStaticMethod::kLh5, size, sink);
    case kLhaMethodLh6:
        return DecodeLh5(m, LhaStaticMethod::kLh6, size, sink);
    case kLhaMethodLh7:
        return DecodeLh5(m, LhaStaticMethod::kLh7, size, sink);
    case kLhaMethodLzs:
        return DecodeLzs(m, size, sink);
    case kLhaMethodLz5:
        return DecodeLz5(m, size, sink);
    default:
        return kCodecDamaged;
    }
}

int LhaArchive::ExtractEntry(const FileNameString& path, ArchiveOpenFile* record) {
    ArchiveEntry* found = FindEntry(path);
    if (found == nullptr || found->IsDirectory()) return kMemberMissing;
    LhaEntry* entry = static_cast<LhaEntry*>(found);
    // Set before the checks, so the record has the time even when extraction fails.
    record->time = entry->time;
    if (!IsSupported(entry->method)) {
        ReportError(kFsOpOpenFile, kFileErrVersionUnsupported);
        return kMemberDamaged;
    }
    if (entry->unpackedSize < 0 || entry->packedSize < 0) {
        ReportError(kFsOpOpenFile, kFileErrReadFault);
        return kMemberDamaged;
    }
    if (entry->unpackedSize > 0) {
        if (!BeginEntryInput(entry)) {
            ReportError(kFsOpOpenFile, kFileErrReadFault);
            return kMemberDamaged;
        }
        Crc16Sink sink(MemberSink(record));
        const int32_t code = DecodeMember(entry, &sink);
        // Ends the input before the result is looked at, so that every outcome below leaves it
        // ended.
        EndEntryInput();
        // Tested ahead of the general failure, which would otherwise report a full or failing
        // target as a damaged archive.
        if (code == kCodecWriteFailed) {
            ReportError(kFsOpOpenFile, kFileErrWriteFault);
            return kMemberWriteFailed;
        }
        if (code != kCodecComplete) {
            ReportError(kFsOpOpenFile, kFileErrReadFault);
            return kMemberDamaged;
        }
        // The CRC is known only after the last byte, so on a mismatch the decoded data has already
        // gone to the record's sink.
        if (entry->crc16 != kLhaNoField && sink.Crc() != static_cast<uint16_t>(entry->crc16)) {
            ReportError(kFsOpOpenFile, kFileErrCrc);
            return kMemberDamaged;
        }
    } else if (entry->crc16 != kLhaNoField && entry->crc16 != 0) {
        // No bytes give a CRC of 0, so an empty member whose header says 0x1234 is damaged.
        ReportError(kFsOpOpenFile, kFileErrCrc);
        return kMemberDamaged;
    }
    return kMemberDone;
}
