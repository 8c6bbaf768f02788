// Extracting a RAR member: stored members are copied, packed ones decoded
// by the decoder of their unpack version, encrypted ones through a cipher
// keyed afresh from the password for each member. In a solid archive the
// members form one stream: asking for member k decodes every member from
// the next undecoded one up to k, each into a spool of its own (the solid
// cache), so that a member asked for later comes from its spool. The cache
// keeps the newest members within kRarSolidCacheBytes; the spool store's
// lock is taken for each piece written or read, never across a decode.
#include <cstring>

#include "archive/codec/codec_result.h"
#include "archive/codec/crc.h"
#include "archive/codec/decode_machine.h"
#include "archive/codec/rar/rar_codec.h"
#include "archive/rar/rar_archive.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "fs/containers/spool_store.h"
#include "fs/file_errors.h"

namespace {

// The RAR 2.0 cipher works on whole 16-byte blocks: the format pads
// encrypted data to them.
constexpr int64_t kRar20CipherBlock = 16;
constexpr uint8_t kLowestMethod = kRarMethodStored;
constexpr uint8_t kHighestMethod = kRarMethodBest;

// Passes decoded bytes on and keeps their CRC-32.
class CrcSink : public DecodedSink {
public:
    explicit CrcSink(DecodedSink* next) : next_(next) {}
    bool WriteDecoded(const uint8_t* bytes, int32_t count) override {
        crc_.Update(bytes, static_cast<size_t>(count));
        return next_->WriteDecoded(bytes, count);
    }
    void ShowProgress(int64_t done, int64_t total) override { next_->ShowProgress(done, total); }
    uint32_t Crc() const { return crc_.Get(); }

private:
    DecodedSink* next_;
    Crc32 crc_;
};

// Decoded bytes appended to a spool, each piece under the spool store's
// lock of its own, so that other tasks reach their spools meanwhile.
class SpoolSink : public DecodedSink {
public:
    explicit SpoolSink(int32_t spool) : spool_(spool) {}
    bool WriteDecoded(const uint8_t* bytes, int32_t count) override {
        if (AppendSpool(spool_, bytes, count)) return true;
        dropped_ = true;
        return false;
    }
    // A failed append has dropped the spool (its index may be reused).
    bool Dropped() const { return dropped_; }

private:
    int32_t spool_;
    bool dropped_ = false;
};

bool IsEncrypted(const RarEntry* entry) { return (entry->flags & kRarFileEncrypted) != 0; }

// The first bytes of a decoded stream: the padding the RAR 2.0 cipher adds
// to a stored member's data up to whole blocks is dropped.
class LeadingBytesSink : public DecodedSink {
public:
    LeadingBytesSink(DecodedSink* next, int64_t keep) : next_(next), keep_(keep) {}
    bool WriteDecoded(const uint8_t* bytes, int32_t count) override {
        const int32_t passed = count < keep_ ? count : static_cast<int32_t>(keep_);
        keep_ -= passed;
        return passed == 0 || next_->WriteDecoded(bytes, passed);
    }

private:
    DecodedSink* next_;
    int64_t keep_;
};

bool HasData(const RarEntry* entry) { return !entry->IsDirectory() && entry->unpackedSize > 0; }

}  // namespace

int RarArchive::CheckExtractable(const RarEntry* entry) {
    if (IsEncrypted(entry) && Password().IsEmpty()) {
        ReportError(kFsOpOpenFile, kFileErrPasswordRequired);
        return 0;
    }
    if (entry->flags & (kRarFileSplitBefore | kRarFileSplitAfter)) {
        ReportError(kFsOpOpenFile, kFileErrPartlyInVolume);
        return 0;
    }
    if (!RarVersionDecodable(entry->version) || entry->method < kLowestMethod || entry->method > kHighestMethod) {
        ReportError(kFsOpOpenFile, kFileErrVersionUnsupported);
        return 0;
    }
    if (entry->unpackedSize < 0 || entry->packedSize < 0) {
        ReportError(kFsOpOpenFile, kFileErrReadFault);
        return 0;
    }
    return 1;
}

int32_t RarArchive::DecodeMember(RarEntry* entry, DecodedSink* sink, uint32_t* crc) {
    PackedDecryptor* decryptor = nullptr;
    if (IsEncrypted(entry)) {
        if (ciphers_ == nullptr) ciphers_ = new RarMemberCipher;
        if (entry->version != kRarUnpackVersion15 && entry->packedSize % kRar20CipherBlock != 0) {
            return kCodecDamaged;
        }
        decryptor = MakeRarDecryptor(*ciphers_, entry->version, reinterpret_cast<const uint8_t*>(Password().CStr()),
                                     Password().GetLength());
    }
    CrcSink checked(sink);
    int32_t code = kCodecDamaged;
    if (entry->method == kRarMethodStored) {
        if (entry->packedSize < entry->unpackedSize) return kCodecDamaged;
        if (!BeginEntryInput(entry)) return kCodecDamaged;
        Machine()->SetDecryptor(decryptor);
        // The block cipher encrypts whole 16-byte blocks: all of them are
        // decrypted, and only the member's own bytes kept.
        const bool padded = decryptor != nullptr && entry->version != kRarUnpackVersion15;
        LeadingBytesSink kept(&checked, entry->unpackedSize);
        DecodedSink* into = padded ? static_cast<DecodedSink*>(&kept) : &checked;
        Machine()->CopyStored(padded ? entry->packedSize : entry->unpackedSize, into);
        code = Machine()->Result();
        EndEntryInput();
        // Stored members leave the solid stream as it was.
    } else {
        if (decoder_ == nullptr) {
            decoder_ = new RarDecoder;
            decoder_->Reset();
        }
        if (!decoder_->Ready()) return kCodecWriteFailed;
        if (!packed_.Begin(this, entry)) return kCodecDamaged;
        RarMemberInput input;
        input.unpackVersion = entry->version;
        input.method = entry->method;
        input.solid = (mainFlags_ & kRarMainSolid) != 0 &&
                      (entry->version == kRarUnpackVersion15 || (entry->flags & kRarFileSolid) != 0);
        input.packedSize = entry->packedSize;
        input.unpackedSize = entry->unpackedSize;
        code = decoder_->DecodeMember(input, &packed_, decryptor, &checked);
        packed_.End();
    }
    *crc = checked.Crc();
    return code;
}

// A codec result as the member's report: complete with a matching CRC is
// done; a wrong CRC or damaged data while decrypting means the password.
static int ReportDecode(RarArchive* archive, int32_t code, bool crcMatches, bool decrypting) {
    if (code == kCodecComplete && crcMatches) return kMemberDone;
    if (code == kCodecWriteFailed) {
        archive->ReportError(kFsOpOpenFile, decrypting ? kFileErrWrongPassword : kFileErrWriteFault);
        return kMemberWriteFailed;
    }
    int error = kFileErrReadFault;
    if (decrypting) {
        error = kFileErrWrongPassword;
    } else if (code == kCodecComplete) {
        error = kFileErrCrc;
    }
    archive->ReportError(kFsOpOpenFile, error);
    return kMemberDamaged;
}

void RarArchive::ResetSolidChain() {
    for (int32_t i = 0; i < containerOrder_.Count(); ++i) {
        RarEntry* entry = static_cast<RarEntry*>(containerOrder_.GetAt(i));
        if (entry->solidCache < 0) FreeSpool(SpoolOfDataOffset(entry->solidCache));
        entry->solidCache = 0;
    }
    solidNext_ = 0;
    solidCacheBytes_ = 0;
    solidOldest_ = 0;
    if (decoder_ != nullptr) decoder_->Reset();
}

void RarArchive::TrimSolidCache(int32_t newest) {
    for (; solidCacheBytes_ > kRarSolidCacheBytes && solidOldest_ < newest; ++solidOldest_) {
        RarEntry* entry = static_cast<RarEntry*>(containerOrder_.GetAt(solidOldest_));
        if (entry->solidCache >= 0) continue;
        FreeSpool(SpoolOfDataOffset(entry->solidCache));
        entry->solidCache = 0;
        solidCacheBytes_ -= entry->unpackedSize;
    }
}

int32_t RarArchive::DecodeIntoCache(RarEntry* entry) {
    // An empty spool, filled piece by piece.
    const int32_t spool = CreateSpool();
    if (spool < 0) return kCodecWriteFailed;
    if (!EndSpoolAccess()) return kCodecWriteFailed;
    SpoolSink sink(spool);
    uint32_t crc = 0;
    const int32_t code = DecodeMember(entry, &sink, &crc);
    if (code != kCodecComplete || crc != entry->crc) {
        if (!sink.Dropped()) FreeSpool(spool);
        return code == kCodecComplete ? kCodecDamaged : code;
    }
    entry->solidCache = SpoolDataOffset(spool);
    solidCacheBytes_ += entry->unpackedSize;
    return kCodecComplete;
}

int RarArchive::ExtractSolid(RarEntry* entry, ArchiveOpenFile* record) {
    if (entry->solidCache == 0) {
        const int32_t target = containerOrder_.IndexOf(entry);
        if (target < 0) return kMemberMissing;
        // Members already passed (a chain restarted behind them, or their
        // cache given up) start the stream again from the first member.
        if (target < solidNext_) ResetSolidChain();
        for (; solidNext_ <= target; ++solidNext_) {
            RarEntry* member = static_cast<RarEntry*>(containerOrder_.GetAt(solidNext_));
            // Directories and empty members carry nothing of the stream.
            if (!HasData(member) || member->solidCache != 0) continue;
            if (!CheckExtractable(member)) {
                ResetSolidChain();
                return kMemberDamaged;
            }
            const int32_t code = DecodeIntoCache(member);
            if (code != kCodecComplete) {
                const bool decrypting = IsEncrypted(member);
                ResetSolidChain();
                return ReportDecode(this, code == kCodecComplete ? kCodecDamaged : code, false, decrypting);
            }
            TrimSolidCache(solidNext_);
        }
    }
    if (entry->solidCache == 0) return kMemberDone;
    // Each piece is read under the store's lock alone: writing it to the
    // member's file may wait.
    DecodedSink* sink = MemberSink(record);
    SpoolCursor cursor;
    StartSpoolCursor(&cursor, SpoolOfDataOffset(entry->solidCache));
    int64_t left = entry->unpackedSize;
    while (left > 0) {
        const int32_t chunk = left < kArchiveCopyChunk ? static_cast<int32_t>(left) : kArchiveCopyChunk;
        if (!ReadSpoolPiece(&cursor, window_, chunk)) {
            ReportError(kFsOpOpenFile, kFileErrReadFault);
            return kMemberDamaged;
        }
        if (!sink->WriteDecoded(window_, chunk)) {
            ReportError(kFsOpOpenFile, kFileErrWriteFault);
            return kMemberWriteFailed;
        }
        left -= chunk;
    }
    return kMemberDone;
}

int RarArchive::ExtractEntry(const FileNameString& path, ArchiveOpenFile* record) {
    ArchiveEntry* found = FindEntry(path);
    if (found == nullptr || found->IsDirectory()) return kMemberMissing;
    RarEntry* entry = static_cast<RarEntry*>(found);
    if (!CheckExtractable(entry)) return kMemberDamaged;
    record->time = entry->time;
    if (!HasData(entry)) {
        if (entry->crc != 0) {
            ReportError(kFsOpOpenFile, kFileErrCrc);
            return kMemberDamaged;
        }
        return kMemberDone;
    }
    if (mainFlags_ & kRarMainSolid) return ExtractSolid(entry, record);
    uint32_t crc = 0;
    const int32_t code = DecodeMember(entry, MemberSink(record), &crc);
    return ReportDecode(this, code, crc == entry->crc, IsEncrypted(entry));
}
