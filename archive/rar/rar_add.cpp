// New and replacing RAR members: the file is compressed as unpack version
// 15 (method "3") into a spool, or stored (method "0") when packing would
// not make it smaller, and encrypted with the RAR 1.5 cipher when the
// archive encrypts new members. A replacing member keeps the old one's
// stored name, attributes, comment flag and the bytes behind its name.
#include <cstring>
#include <new>

#include "archive/codec/codec_result.h"
#include "archive/codec/rar/rar_codec.h"
#include "archive/rar/rar_archive.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "fs/containers/spool_store.h"
#include "fs/file_errors.h"

namespace {

class PackingEncoder : public MemberEncoder {
public:
    PackingEncoder(RarEncoder* encoder, Rar15Cipher* cipher) : encoder_(encoder), cipher_(cipher) {}
    int32_t Encode(UnpackedSource* source, int64_t size, PackedSink* sink) override {
        return encoder_->EncodeMember(source, size, sink, cipher_, false);
    }

private:
    RarEncoder* encoder_;
    Rar15Cipher* cipher_;
};

class StoringEncoder : public MemberEncoder {
public:
    explicit StoringEncoder(Rar15Cipher* cipher) : cipher_(cipher) {}
    int32_t Encode(UnpackedSource* source, int64_t size, PackedSink* sink) override {
        return StoreRarMember(source, size, sink, cipher_, &crc);
    }
    uint32_t crc = 0;

private:
    Rar15Cipher* cipher_;
};

void MakeNewMember(RarEntry* entry, bool encrypted) {
    entry->flags = static_cast<uint16_t>((entry->flags & kRarFileComment) | (encrypted ? kRarFileEncrypted : 0));
    entry->version = kRarUnpackVersion15;
    entry->crcForm = kRarCrcFixedFields;
    entry->timeKept = 0;
}

}  // namespace

int RarArchive::AllocateCompressor() {
    if (encoder_ == nullptr) {
        void* memory = TryAllocMem(sizeof(RarEncoder));
        if (memory == nullptr) return 0;
        encoder_ = new (memory) RarEncoder;
    }
    return encoder_->Ready() ? 1 : 0;
}

void RarArchive::FreeCompressor() {
    if (encoder_ == nullptr) return;
    encoder_->~RarEncoder();
    MemFree(encoder_);
    encoder_ = nullptr;
}

int32_t RarArchive::PackMember(ArchiveOpenFile* record, int64_t size, RarEntry* entry) {
    Rar15Cipher cipher;
    Rar15Cipher* encryptor = (entry->flags & kRarFileEncrypted) ? &cipher : nullptr;
    const uint8_t* password = reinterpret_cast<const uint8_t*>(Password().CStr());
    int32_t code = kCodecStoreInstead;
    if (size > 0 && encoder_ != nullptr) {
        if (!BeginPackedSpool()) return kCodecWriteFailed;
        cipher.SetKey(password, Password().GetLength());
        PackingEncoder packing(encoder_, encryptor);
        code = EncodeMember(record, size, &packing);
        if (code == kCodecComplete) {
            entry->method = kRarMethodNormal;
            entry->crc = encoder_->SourceCrc();
        } else {
            DropPackedSpool();
            if (code != kCodecStoreInstead) return code;
            if (!RewindMemberFile(record)) return kCodecDamaged;
        }
    }
    if (code == kCodecStoreInstead) {
        if (!BeginPackedSpool()) return kCodecWriteFailed;
        // The stored copy starts from a fresh key, as its reader does.
        cipher.SetKey(password, Password().GetLength());
        StoringEncoder storing(encryptor);
        code = EncodeMember(record, size, &storing);
        if (code != kCodecComplete) {
            DropPackedSpool();
            return code;
        }
        entry->method = kRarMethodStored;
        entry->crc = storing.crc;
    }
    return KeepPackedData(entry);
}

HeaderFirstEntry* RarArchive::NewMember(const uint8_t* raw, int32_t length) { return new RarEntry(raw, length); }

void RarArchive::TakeOverMember(HeaderFirstEntry* old, HeaderFirstEntry* entry) {
    static_cast<RarEntry*>(entry)->following.Take(&static_cast<RarEntry*>(old)->following);
}

int RarArchive::AddEntry(ArchiveOpenFile* record, const FileNameString& path) {
    ArchiveEntry* found = FindEntry(path);
    if (found != nullptr && found->IsDirectory()) return kMemberMissing;
    // An encrypted member without a password could never be read back.
    const bool encrypted = EncryptsNewMembers() != 0;
    if (encrypted && Password().IsEmpty()) {
        ReportError(kFsOpCloseFile, kFileErrPasswordRequired);
        return kMemberWriteFailed;
    }
    HeaderFirstEntry* replaced = nullptr;
    int result = kMemberDone;
    RarEntry* entry = static_cast<RarEntry*>(StartMember(path, record, &replaced, &result));
    if (entry == nullptr) return result;
    const RarEntry* old = static_cast<const RarEntry*>(replaced);
    if (old != nullptr) {
        entry->storedAttributes = old->storedAttributes;
        entry->host = old->host;
        entry->flags = old->flags;
        entry->CopyKeptBytes(*old);
    } else {
        entry->storedAttributes = FILE_ATTRIBUTE_ARCHIVE;
    }
    MakeNewMember(entry, encrypted);
    const int64_t size = SizeMember(entry, record, kRarMaxMemberSize, &result);
    if (size < 0) return result;
    return FinishMember(replaced, entry, PackMember(record, size, entry));
}
