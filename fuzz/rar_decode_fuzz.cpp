// Decodes arbitrary bytes as RAR member data. Byte 0: bit 0 unpack version
// 20 (else 15), bit 1 encrypted with the password "password" (the cipher of
// the version), bit 2 two members of one solid stream; bytes 1-3 the claimed
// output size of each member (little-endian); byte 4, for two members, where
// the first member's packed data end (times 16 bytes); the rest is packed
// data. Every decode must end with a result code within its claimed size.
#include <cstddef>
#include <cstdint>

#include "archive/codec/crc.h"
#include "archive/codec/rar/rar_codec.h"
#include "fuzz/fuzz_streams.h"

namespace {

constexpr uint8_t kVersion20 = 1;
constexpr uint8_t kEncrypted = 2;
constexpr uint8_t kTwoMembers = 4;
constexpr size_t kHeaderBytes = 5;
constexpr size_t kSplitUnit = 16;

void DecodeOne(RarDecoder& decoder, const uint8_t flags, int64_t claimed, bool solid, const uint8_t* bytes,
               size_t size) {
    static const uint8_t kPassword[] = "password";
    RarMemberCipher ciphers;
    RarMemberInput member;
    member.unpackVersion = (flags & kVersion20) ? kRarUnpackVersion20 : kRarUnpackVersion15;
    member.solid = solid;
    member.packedSize = static_cast<int64_t>(size);
    member.unpackedSize = claimed;
    PackedDecryptor* decryptor = nullptr;
    if (flags & kEncrypted)
        decryptor = MakeRarDecryptor(ciphers, member.unpackVersion, kPassword, static_cast<int32_t>(sizeof kPassword - 1));
    FuzzBytesSource source(bytes, size);
    FuzzCountingSink sink;
    const int32_t result = decoder.DecodeMember(member, &source, decryptor, &sink);
    CheckFuzzDecodeEnd(result, sink, claimed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeaderBytes) return 0;
    static RarDecoder* decoder = new RarDecoder;
    if (!decoder->Ready()) __builtin_trap();
    InitArchiveCrcTables();
    decoder->Reset();
    const uint8_t flags = data[0];
    const int64_t claimed = data[1] | (data[2] << 8) | (data[3] << 16);
    const uint8_t* packed = data + kHeaderBytes;
    const size_t packedSize = size - kHeaderBytes;
    if (!(flags & kTwoMembers)) {
        DecodeOne(*decoder, flags, claimed, false, packed, packedSize);
        return 0;
    }
    size_t split = data[4] * kSplitUnit;
    if (split > packedSize) split = packedSize;
    DecodeOne(*decoder, flags, claimed, false, packed, split);
    DecodeOne(*decoder, flags, claimed, true, packed + split, packedSize - split);
    return 0;
}
