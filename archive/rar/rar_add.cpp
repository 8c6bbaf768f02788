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

// The cipher of the member being packed, keyed from the password anew for
// every spool (the stored copy starts from a fresh key, as its reader
// does); none when the member is not encrypted.
class SpoolCipher {
public:
    SpoolCipher(bool encrypted, const RcString& password) : encrypted_(encrypted), password_(password) {}
    Rar15Cipher* Keyed() {
        if (!encrypted_) return nullptr;
        cipher_.SetKey(reinterpret_cast<const uint8_t*>(password_.CStr()), password_.GetLength());
        return &cipher_;
    }

private:
    bool encrypted_;
    const RcString& password_;
    Rar15Cipher cipher_;
};

class PackingEncoder : public MemberEncoder {
public:
    PackingEncoder(RarEncoder* encoder, SpoolCipher* cipher) : encoder_(encoder), cipher_(cipher) {}
    int32_t Encode(UnpackedSource* source, int64_t size, PackedSink* sink) override {
        return encoder_->EncodeMember(source, size, sink, cipher_->Keyed(), false);
    }

private:
    RarEncoder* encoder_;
    SpoolCipher* cipher_;
};

class StoringEncoder : public MemberEncoder {
public:
    explicit StoringEncoder(SpoolCipher* cipher) : cipher_(cipher) {}
    int32_t Encode(UnpackedSource* source, int64_t size, PackedSink* sink) override {
        return StoreRarMember(source, size, sink, cipher_->Keyed(), &crc);
    }
    uint32_t crc = 0;

private:
    SpoolCipher* cipher_;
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

int32_t RarArchive::PackMember(ArchiveOpenFile* record, int64_t size, HeaderFirstEntry* member) {
    RarEntry* entry = static_cast<RarEntry*>(member);
    SpoolCipher cipher((entry->flags & kRarFileEncrypted) != 0, Password());
    PackingEncoder packer(encoder_, &cipher);
    StoringEncoder storer(&cipher);
    MemberPacking packing = {size > 0 && encoder_ != nullptr ? &packer : nullptr, &storer, 0, false};
    const int32_t code = PackOrStore(entry, record, size, &packing);
    if (code != kCodecComplete) return code;
    entry->method = packing.stored ? kRarMethodStored : kRarMethodNormal;
    entry->crc = packing.stored ? storer.crc : encoder_->SourceCrc();
    return code;
}

HeaderFirstEntry* RarArchive::NewMember(const uint8_t* raw, int32_t length) { return new RarEntry(raw, length); }

void RarArchive::TakeOverMember(HeaderFirstEntry* old, HeaderFirstEntry* entry) {
    static_cast<RarEntry*>(entry)->following.Take(&static_cast<RarEntry*>(old)->following);
}

int RarArchive::RefuseAdding(const FileNameString& path) {
    const ArchiveEntry* found = FindEntry(path);
    if (found != nullptr && found->IsDirectory()) return kMemberMissing;
    return NewMembersLackPassword() ? kMemberWriteFailed : kMemberDone;
}

void RarArchive::PrepareMember(HeaderFirstEntry* member, const HeaderFirstEntry* replaced) {
    RarEntry* entry = static_cast<RarEntry*>(member);
    const RarEntry* old = static_cast<const RarEntry*>(replaced);
    if (old != nullptr) {
        entry->storedAttributes = old->storedAttributes;
        entry->host = old->host;
        entry->flags = old->flags;
    } else {
        entry->storedAttributes = FILE_ATTRIBUTE_ARCHIVE;
    }
    MakeNewMember(entry, EncryptsNewMembers() != 0);
}
