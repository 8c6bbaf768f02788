// Round trip of the RAR 1.5 compressor: the fuzzer's bytes (byte 0: bit 7
// encrypt, the low bits the source's piece size; byte 1 the repeat count,
// see FuzzRepeatedInput) become an input that is packed as two members of
// one solid stream (its halves), then decoded in order; each member must
// decode to its bytes with the CRC the encoder saw.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/codec/crc.h"
#include "archive/codec/rar/rar_codec.h"
#include "fuzz/fuzz_streams.h"

namespace {

constexpr uint8_t kEncrypt = 0x80;
constexpr uint8_t kPieceMask = 0x7F;

void RoundTrip(RarEncoder& encoder, RarDecoder& decoder, const std::vector<uint8_t>& input, int32_t piece,
               bool encrypt, bool solid) {
    static const uint8_t kPassword[] = "fuzz";
    const int32_t passwordLength = static_cast<int32_t>(sizeof kPassword - 1);
    Rar15Cipher cipher;
    cipher.SetKey(kPassword, passwordLength);
    MemoryUnpacked source(input, piece);
    FuzzKeepingSink sink;
    const int64_t length = static_cast<int64_t>(input.size());
    const int32_t result = encoder.EncodeMember(&source, length, &sink, encrypt ? &cipher : nullptr, solid);
    if (result == kCodecStoreInstead) return;
    if (result != kCodecComplete) __builtin_trap();
    if (encoder.SourceCrc() != ComputeCrc32(input.data(), input.size())) __builtin_trap();
    if (encoder.PackedBytes() != static_cast<int64_t>(sink.packed.size()) || encoder.PackedBytes() > length)
        __builtin_trap();

    RarMemberCipher ciphers;
    RarMemberInput member;
    member.unpackVersion = kRarUnpackVersion15;
    member.solid = solid;
    member.packedSize = encoder.PackedBytes();
    member.unpackedSize = length;
    PackedDecryptor* decryptor =
        encrypt ? MakeRarDecryptor(ciphers, kRarUnpackVersion15, kPassword, passwordLength) : nullptr;
    FuzzBytesSource packed(sink.packed.data(), sink.packed.size());
    FuzzCompareSink out(input);
    if (decoder.DecodeMember(member, &packed, decryptor, &out) != kCodecComplete) __builtin_trap();
    if (out.checked != input.size() || decoder.Crc() != encoder.SourceCrc()) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // One encoder and decoder for every run: what the run before left must
    // not matter once a stream starts afresh.
    static RarEncoder* encoder = new RarEncoder;
    static RarDecoder* decoder = new RarDecoder;
    if (!encoder->Ready() || !decoder->Ready()) __builtin_trap();
    InitArchiveCrcTables();
    decoder->Reset();
    const int32_t piece = data[0] & kPieceMask;
    const bool encrypt = (data[0] & kEncrypt) != 0;
    const std::vector<uint8_t> input = FuzzRepeatedInput(data, size);
    const std::vector<uint8_t> first(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(input.size() / 2));
    const std::vector<uint8_t> second(input.begin() + static_cast<std::ptrdiff_t>(input.size() / 2), input.end());
    RoundTrip(*encoder, *decoder, first, piece, encrypt, false);
    RoundTrip(*encoder, *decoder, second, piece, encrypt, true);
    return 0;
}
