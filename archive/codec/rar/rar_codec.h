#pragma once
#include <cstdint>

#include "archive/codec/codec_result.h"
#include "archive/codec/codec_streams.h"
// The RAR codecs as the archive class sees them: the decoders of unpack
// versions 15 and 20 behind one per-archive decoder object that carries the
// window and the adaptive state through a solid archive, the version-15
// compressor, and the two ciphers.
//
// Everything here is free of Windows and file systems: packed bytes come
// from a PackedSource, decoded bytes go to a DecodedSink, the compressor
// reads an UnpackedSource and writes a PackedSink. Results are the codes of
// codec_result.h.

constexpr int32_t kRarUnpackVersion15 = 15;
constexpr int32_t kRarUnpackVersion20 = 20;
// Method bytes of the file header: stored, and the packing levels.
constexpr uint8_t kRarMethodStored = 0x30;
constexpr uint8_t kRarMethodFastest = 0x31;
constexpr uint8_t kRarMethodNormal = 0x33;
constexpr uint8_t kRarMethodBest = 0x35;
// The decoders' window: version-20 dictionaries reach 1 MB, version-15
// matches 64 KB; a solid archive's members of both versions share it.
constexpr int32_t kRarWindowBytes = 0x100000;
// The version-20 key set-up reads at most this many password bytes.
constexpr int32_t kRarMaxPasswordBytes = 127;

// True for the unpack versions DecodeMember takes (15 and 20).
bool RarVersionDecodable(int32_t unpackVersion);

// What the decoder needs of one member's file header.
struct RarMemberInput {
    int32_t unpackVersion = kRarUnpackVersion15; // 15 or 20
    uint8_t method = kRarMethodNormal;           // 0x31-0x35 (0x30 stored: see below)
    // The member continues the stream of the member decoded before it: the
    // archive is solid (main flag 0x08) and, for version 20, the member has
    // its solid flag (file flag 0x10); version 15 takes the archive's flag
    // alone. The first member after Reset() starts fresh either way.
    bool solid = false;
    int64_t packedSize = 0;
    int64_t unpackedSize = 0;
};

// The decoding state of one archive: a 1 MB window, the RAR 1.5 adaptive
// state, the RAR 2.0 code lengths, tables, distance ring and audio
// predictors, and where the previous member's output ended. Allocate one per
// archive (it allocates its buffers once, in the constructor) and keep it
// for the archive's life; decode the members of a solid archive in order
// through it.
class RarDecoder {
public:
    RarDecoder();
    ~RarDecoder();
    RarDecoder(const RarDecoder&) = delete;
    RarDecoder& operator=(const RarDecoder&) = delete;

    // False when the buffers could not be allocated (every decode then
    // ends with kCodecWriteFailed).
    bool Ready() const;

    // The next member starts a new stream whatever its solid flag says: call
    // when an archive opens, and when a solid chain restarts after an error
    // or after skipping members.
    void Reset();

    // Decodes one compressed member (method 0x31-0x35) of version 15 or 20
    // from source (packedSize bytes, which the source must hold) into sink.
    // decryptor: null, or the cipher of MakeRarDecryptor for this member
    // (a version-20 encrypted member whose packed size is not a multiple of
    // 16 is damaged). Returns kCodecComplete when the output is whole and
    // the packed data end with it (version 15: fewer than 9 bits left;
    // version 20: whatever follows the look-ahead is not checked),
    // kCodecDamaged for damaged or short packed data, a distance beyond the
    // window, an unknown version or method, kCodecWriteFailed when the sink
    // refused bytes. Compare Crc() with the header's CRC afterwards.
    //
    // Any result but kCodecComplete leaves the stream unusable: the next
    // member starts fresh (as after Reset()).
    //
    // Stored members (method 0x30) are not decoded here: the archive copies
    // them (DecodeMachine::CopyStored); they do not enter the solid stream.
    int32_t DecodeMember(const RarMemberInput& member, PackedSource* source, PackedDecryptor* decryptor,
                         DecodedSink* sink);

    // CRC-32 and size of the last member's output.
    uint32_t Crc() const;
    int64_t BytesWritten() const;

    struct State;

private:
    State* state_;
};

// The RAR 1.5 cipher: a byte stream cipher with four 16-bit key words. It
// is its own inverse, so one object decrypts members as they are read and
// encrypts members as they are written.
class Rar15Cipher : public PackedDecryptor {
public:
    // A fresh key from the password (each member starts from one).
    void SetKey(const uint8_t* password, int32_t length);
    void Crypt(uint8_t* bytes, int32_t count);
    void DecryptPacked(uint8_t* bytes, int32_t count) override { Crypt(bytes, count); }

    uint16_t key[4] = {0, 0, 0, 0};
};

// The RAR 2.0 cipher: 16-byte blocks, four 32-bit key words and a
// substitution table that the key set-up stirs. Read only.
class Rar20Cipher : public PackedDecryptor {
public:
    // A fresh key from the password; bytes beyond kRarMaxPasswordBytes are
    // not used.
    void SetKey(const uint8_t* password, int32_t length);
    void EncryptBlock(uint8_t block[16]);
    void DecryptBlock(uint8_t block[16]);
    // count is a multiple of 16 (the decoder checks the packed size, and
    // the machine reads whole 1024-byte blocks but the last); a remainder
    // is left as it is.
    void DecryptPacked(uint8_t* bytes, int32_t count) override;

    uint32_t key[4] = {0, 0, 0, 0};
    uint8_t substitution[256] = {};
};

// Both ciphers, one of which serves each encrypted member.
struct RarMemberCipher {
    Rar15Cipher v15;
    Rar20Cipher v20;
};

// Derives a fresh key for one encrypted member of unpackVersion (15: the
// RAR 1.5 cipher; any other: RAR 2.0) from the password and returns the
// decryptor to hand to DecodeMember (or, for a stored member, to the
// machine's SetDecryptor). The result points into ciphers.
PackedDecryptor* MakeRarDecryptor(RarMemberCipher& ciphers, int32_t unpackVersion, const uint8_t* password,
                                  int32_t length);

// The version-15 compressor (method 0x33): the exact mirror of the decoder,
// hash-chain LZ77 with lazy matching over a 96 KB input window. Allocate
// once (about 400 KB) and reuse; a run allocates nothing.
class RarEncoder {
public:
    RarEncoder();
    ~RarEncoder();
    RarEncoder(const RarEncoder&) = delete;
    RarEncoder& operator=(const RarEncoder&) = delete;

    // False when the buffers could not be allocated (EncodeMember then
    // returns kCodecWriteFailed).
    bool Ready() const;

    // Compresses `size` bytes of source into sink. encryptor: null, or a
    // Rar15Cipher whose key was just set; every packed byte passes through
    // it before the sink. solid: the adaptive state of the previous run goes
    // on (a solid archive; a decoder decodes the members in the same order
    // with solid set), else it starts fresh; matches never reach into an
    // earlier member. Returns kCodecComplete; kCodecStoreInstead as soon as
    // the packed data would be larger than `size` (store the member
    // instead, with a freshly keyed cipher); kCodecWriteFailed when the sink
    // refused bytes; kCodecDamaged when the source failed or ended before
    // `size` bytes. After kCodecStoreInstead a solid stream goes on from the
    // state before the member (stored members are not in the decoder's
    // stream); after a failure the next run starts fresh.
    int32_t EncodeMember(UnpackedSource* source, int64_t size, PackedSink* sink, Rar15Cipher* encryptor,
                         bool solid);

    int64_t PackedBytes() const;
    // CRC-32 of the source bytes read by the last run.
    uint32_t SourceCrc() const;

    struct State;

private:
    State* state_;
};

// Copies `size` bytes of source to sink unchanged (method 0x30), through the
// encryptor when it is not null; *crc gets the CRC-32 of the source bytes.
// Returns kCodecComplete, kCodecDamaged (the source failed or was short) or
// kCodecWriteFailed.
int32_t StoreRarMember(UnpackedSource* source, int64_t size, PackedSink* sink, Rar15Cipher* encryptor, uint32_t* crc);
