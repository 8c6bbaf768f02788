/*
 * Connects an archive's entries to the codecs. Decoding runs from input_ through the decode
 * machine, with cipher_ hooked in for an encrypted member, into output_; encoding runs from
 * source_ through an encoder or a plain copy into sink_, a spool that KeepPackedData hands to the
 * entry. These streams, the cipher and the window are single instances shared by the calls, so
 * members are handled one at a time. The encryption header has to go before the data because it
 * leaves the cipher's keys at the point where the data start.
 */
#include "archive/deflate_codec_archive.h"

#include <new>

#include "archive/codec/codec_result.h"
#include "archive/codec/decode_machine.h"
#include "archive/codec/deflate/deflate_encoder.h"
#include "archive/codec/deflate/inflate.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/system/system_random.h"
#include "foundation/tasks/task_error.h"
#include "fs/containers/spool_store.h"

namespace {

constexpr int32_t kCipherHeaderBytes = 12;
// The header bytes before the two that repeat the CRC.
constexpr int32_t kCipherRandomBytes = 10;

}  // namespace

DeflateCodecArchive::DeflateCodecArchive(const RcString& rootPath, FileStream* container)
    : ArchiveFileSystem(rootPath, container), encoder_(nullptr), encrypting_(0) {}

DeflateCodecArchive::~DeflateCodecArchive() {
    sink_.Drop();
    input_.End();
    FreeCompressor();
}

void DeflateCodecArchive::DecryptBuffer(uint8_t* bytes, int32_t count) { cipher_.Decrypt(bytes, count); }

// A second call keeps the encoder already there and returns 1.
int DeflateCodecArchive::AllocateCompressor() {
    // The encoder is large; the memory manager says when it cannot be had.
    if (encoder_ == nullptr) {
        void* memory = TryAllocMem(sizeof(DeflateEncoder));
        if (memory == nullptr) return 0;
        encoder_ = new (memory) DeflateEncoder;
    }
    return 1;
}

void DeflateCodecArchive::FreeCompressor() {
    if (encoder_ == nullptr) return;
    // Placement new put the object into memory from the manager, so the destructor has to be
    // called by hand before that memory goes back.
    encoder_->~DeflateEncoder();
    MemFree(encoder_);
    encoder_ = nullptr;
}

void DeflateCodecArchive::EncryptPacked(uint8_t* bytes, int32_t count) { cipher_.Encrypt(bytes, count); }

int DeflateCodecArchive::BeginEntryInput(const ArchiveEntry* entry) {
    if (machine_ == nullptr || entry == nullptr || entry->packedSize < 0 || entry->unpackedSize < 0) return 0;
    if (!input_.Begin(this, entry)) return 0;
    machine_->BeginInput(&input_, entry->packedSize);
    // A decryptor left from an earlier member must not touch this one; BeginDecryption attaches
    // the cipher afterwards when it is needed.
    machine_->SetDecryptor(nullptr);
    return 1;
}

void DeflateCodecArchive::EndEntryInput() {
    input_.End();
    if (machine_ != nullptr) machine_->SetDecryptor(nullptr);
}

int DeflateCodecArchive::BeginDecryption(uint8_t checkByte) {
    if (machine_->PackedRemaining() < kCipherHeaderBytes) return -1;
    cipher_.Init(reinterpret_cast<const uint8_t*>(password_.CStr()), password_.GetLength());
    uint8_t header[kCipherHeaderBytes];
    if (!machine_->ReadRawPacked(header, kCipherHeaderBytes)) return -1;
    const bool matches = CheckEncryptionHeader(cipher_, header, checkByte);
    // Attached only after the header was read: the check has already decrypted those 12 bytes, and
    // the keys now fit the first data byte. This happens on a mismatch too, so the caller has to
    // act on a result of 0.
    machine_->SetDecryptor(&cipher_);
    return matches ? 1 : 0;
}

DecodedSink* DeflateCodecArchive::MemberSink(ArchiveOpenFile* target) {
    // There is one output_, so a new call redirects the sink handed out before.
    output_.Begin(target, progress_);
    return &output_;
}

int32_t DeflateCodecArchive::InflateMember(int64_t size, ArchiveOpenFile* target) {
    return Inflate(*machine_, size, MemberSink(target));
}

int32_t DeflateCodecArchive::CopyStoredMember(int64_t size, ArchiveOpenFile* target, bool checksum) {
    machine_->CopyStored(size, MemberSink(target), checksum);
    return machine_->Result();
}

int DeflateCodecArchive::BeginPackedSpool() {
    encrypting_ = 0;
    return sink_.Begin(nullptr);
}

int64_t DeflateCodecArchive::FinishPackedSpool() {
    encrypting_ = 0;
    return sink_.Finish();
}

void DeflateCodecArchive::DropPackedSpool() {
    encrypting_ = 0;
    sink_.Drop();
}

int32_t DeflateCodecArchive::WriteEncryptionHeader(ArchiveOpenFile* source, int64_t size) {
    if (window_ == nullptr) return kCodecDamaged;
    // A first pass over the source for the CRC that the header repeats.
    BeginCrc();
    // The passes that end in GetCrc give 1 as the fourth argument; those that run an encoder give
    // 0, and DeflateMember takes the encoder's own CRC.
    source_.Begin(this, source, size, 1, nullptr);
    for (;;) {
        const int32_t read = source_.ReadUnpacked(window_, kArchiveCopyChunk);
        if (read < 0) return kCodecDamaged;
        if (read == 0) break;
    }
    // Reading can stop before size bytes came; the CRC would then cover less than the member.
    if (source_.Remaining() > 0) return kCodecDamaged;
    if (!RewindMemberFile(source)) return kCodecDamaged;
    const uint32_t crc = GetCrc();

    cipher_.Init(reinterpret_cast<const uint8_t*>(password_.CStr()), password_.GetLength());
    // Predictable bytes here would hand an attacker known plaintext of every
    // member, so a system that gives no random bytes gets no encrypted member.
    uint8_t random[kCipherRandomBytes];
    if (!FillSystemRandom(random, kCipherRandomBytes)) return kCodecWriteFailed;
    uint8_t header[kCipherHeaderBytes];
    MakeEncryptionHeader(cipher_, crc, random, header);
    // MakeEncryptionHeader has already encrypted the header, so it is written with no encryptor;
    // otherwise the cipher would run over it twice and its keys would be 12 bytes too far on.
    sink_.SetEncryptor(nullptr);
    if (!sink_.WritePacked(header, kCipherHeaderBytes)) return kCodecWriteFailed;
    sink_.SetEncryptor(this);
    encrypting_ = 1;
    return kCodecRunning;
}

int32_t DeflateCodecArchive::DeflateMember(ArchiveOpenFile* source, int64_t size, uint32_t* crc) {
    // Only an archive prepared for changes holds its encoder.
    if (encoder_ == nullptr) return kCodecWriteFailed;
    source_.Begin(this, source, size, 0, progress_);
    const int32_t result = encoder_->Deflate(&source_, size, &sink_);
    if (result != kCodecComplete) return result;
    *crc = encoder_->SourceCrc();
    // For a size of 100, 100 packed bytes are kept and 101 ask for storing; *crc is set in both
    // cases.
    return encoder_->PackedBytes() > size ? kCodecStoreInstead : kCodecComplete;
}

int32_t DeflateCodecArchive::EncodeMember(ArchiveOpenFile* source, int64_t size, MemberEncoder* encoder) {
    source_.Begin(this, source, size, 0, progress_);
    return encoder->Encode(&source_, size, &sink_);
}

// Works on the caller's own source and sink and leaves the spool alone. Sizes are not compared as
// in DeflateMember, and *crc is written only on kCodecComplete.
int32_t DeflateCodecArchive::DeflateStream(UnpackedSource* source, int64_t size, PackedSink* sink, uint32_t* crc) {
    if (encoder_ == nullptr) return kCodecWriteFailed;
    const int32_t result = encoder_->Deflate(source, size, sink);
    if (result == kCodecComplete) *crc = encoder_->SourceCrc();
    return result;
}

int32_t DeflateCodecArchive::StoreMember(ArchiveOpenFile* source, int64_t size, uint32_t* crc) {
    if (window_ == nullptr) return kCodecWriteFailed;
    // The CRC gathers while source_ reads, before the sink encrypts, so it covers the plain bytes.
    BeginCrc();
    source_.Begin(this, source, size, 1, progress_);
    for (;;) {
        const int32_t read = source_.ReadUnpacked(window_, kArchiveCopyChunk);
        if (read < 0) return kCodecDamaged;
        if (read == 0) break;
        if (!sink_.WritePacked(window_, read)) return kCodecWriteFailed;
        sink_.YieldPoint();
    }
    if (source_.Remaining() > 0) return kCodecDamaged;
    *crc = GetCrc();
    return kCodecComplete;
}

int32_t DeflateCodecArchive::KeepPackedData(ArchiveEntry* entry) {
    entry->packedSize = PackedBytes();
    int64_t spool = FinishPackedSpool();
    if (spool == 0) return kCodecWriteFailed;
    // With no packed bytes the spool is freed and the entry gets the marker offset instead, so it
    // never refers to the freed spool.
    if (entry->packedSize == 0) {
        FreeSpool(SpoolOfDataOffset(spool));
        spool = kStoredNoPlaceDataOffset;
    }
    entry->dataOffset = spool;
    return kCodecComplete;
}
