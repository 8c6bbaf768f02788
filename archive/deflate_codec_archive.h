#pragma once
#include <cstdint>

#include "archive/archive_codec_streams.h"
#include "archive/archive_file_system.h"
#include "archive/codec/zip_methods/zip_cipher.h"
// Codec base of the archive classes whose data are deflate streams (ZIP,
// TAR, GZIP): it runs the codecs of archive/codec/ on the archive's decode
// machine and buffers, with the traditional ZIP cipher for encrypted
// members.
//
// Extracting a member (inside the format's ExtractEntry):
//   BeginEntryInput(entry) [BeginDecryption(check byte)]
//   InflateMember / CopyStoredMember / a legacy decoder on *Machine() with
//   MemberSink(target); EndEntryInput(); MapCodecResult(code).
// Adding a member (inside AddEntry):
//   BeginPackedSpool(); [WriteEncryptionHeader(source, size)]
//   DeflateMember or StoreMember; FinishPackedSpool() (or DropPackedSpool).

class DeflateEncoder;

// An encoder of a format's own method (LHA's -lh5-) run by EncodeMember.
class MemberEncoder {
public:
    // The codec result of encoding size bytes of source into sink.
    virtual int32_t Encode(UnpackedSource* source, int64_t size, PackedSink* sink) = 0;

protected:
    ~MemberEncoder() = default;
};

class DeflateCodecArchive : public ArchiveFileSystem, private PackedEncryptor {
public:
    DeflateCodecArchive(const RcString& rootPath, FileStream* container);
    ~DeflateCodecArchive() override;

    // Traditional decryption in place.
    void DecryptBuffer(uint8_t* bytes, int32_t count) override;
    int AllocateCompressor() override;
    void FreeCompressor() override;
    bool HoldsCompressor() const { return encoder_ != nullptr; }

    // Decoding
    // Starts the machine's input on the entry's packed data (LSB-first, no
    // decryption). 1, or 0 when the data cannot be reached (the member is
    // then damaged: kMemberDamaged).
    int BeginEntryInput(const ArchiveEntry* entry);
    // Closes a spool the input holds open. Call after every decode.
    void EndEntryInput();
    // Keys from the archive's password; the 12-byte header is read from the
    // packed data and decrypted; every later block is decrypted. 1 when the
    // header's last byte equals checkByte, 0 when not, -1 when the packed
    // data are shorter than the header.
    int BeginDecryption(uint8_t checkByte);
    // The sink writing into target's file with the archive's progress.
    DecodedSink* MemberSink(ArchiveOpenFile* target);
    // Inflate / stored copy of size bytes into target: the codec result.
    // The stored copy skips the CRC without checksum (DecodeMachine::CopyStored).
    int32_t InflateMember(int64_t size, ArchiveOpenFile* target);
    int32_t CopyStoredMember(int64_t size, ArchiveOpenFile* target, bool checksum = true);

    // Encoding (the archive is prepared: PrepareToModify(kModifyPrepare))
    // A new spool for the packed data: 1, else 0 (task error 2).
    int BeginPackedSpool();
    // The spool's data offset form, or 0 when writing failed.
    int64_t FinishPackedSpool();
    void DropPackedSpool();
    // The end of a packing that wrote the spool: the entry takes the packed
    // bytes as its data (no place at all when there are none).
    // kCodecComplete, or kCodecWriteFailed when the spool failed.
    int32_t KeepPackedData(ArchiveEntry* entry);
    // A format's own cipher for the bytes written to the spool from now on
    // (after BeginPackedSpool; null: none).
    void SetSpoolEncryptor(PackedEncryptor* encryptor) { sink_.SetEncryptor(encryptor); }
    // Packed bytes written to the spool so far (header included).
    int64_t PackedBytes() const { return sink_.PackedBytes(); }
    // Reads the whole source once for its CRC (it is positioned back at 0),
    // then writes the 12-byte encryption header, keyed with the password;
    // the member's data that follow are encrypted. kCodecRunning on
    // success, kCodecWriteFailed, or kCodecDamaged when the source fails.
    int32_t WriteEncryptionHeader(ArchiveOpenFile* source, int64_t size);
    // Deflates size bytes of source into the spool. kCodecComplete, with
    // the CRC in *crc; kCodecStoreInstead when the packed data came out
    // larger than size (the caller drops the spool and stores);
    // kCodecWriteFailed or kCodecDamaged (source read failed).
    int32_t DeflateMember(ArchiveOpenFile* source, int64_t size, uint32_t* crc);
    // Copies size bytes of source unchanged (encrypted when a header was
    // written). kCodecComplete with *crc, kCodecWriteFailed, kCodecDamaged.
    int32_t StoreMember(ArchiveOpenFile* source, int64_t size, uint32_t* crc);
    // Runs a format's encoder over size bytes of source into the spool:
    // its codec result.
    int32_t EncodeMember(ArchiveOpenFile* source, int64_t size, MemberEncoder* encoder);
    // Deflates size bytes of any source into any sink (a whole file the
    // format wraps): the codec result, with the source's CRC in *crc.
    int32_t DeflateStream(UnpackedSource* source, int64_t size, PackedSink* sink, uint32_t* crc);

    ZipCipher& Cipher() { return cipher_; }

private:
    void EncryptPacked(uint8_t* bytes, int32_t count) override;

    ZipCipher cipher_;
    EntryPackedSource input_;
    MemberFileSink output_;
    MemberFileSource source_;
    SpoolPackedSink sink_;
    DeflateEncoder* encoder_;
    int encrypting_;
};
