#include "sfx/rar/sfx_rar_member.h"

#include "archive/codec/rar/rar15_decoder.h"
#include "archive/codec/rar/rar_codec.h"

namespace {

constexpr uint8_t kMethodLast = kRarMethodBest;

// rar_codec.cpp, which holds the engine's version test, allocates with new:
// the stub links the decoders alone.
bool Supported(const SfxRarFileHeader& header) {
    return (header.unpVer == kRarUnpackVersion15 || header.unpVer == kRarUnpackVersion20) && header.method >= kRarMethodStored && header.method <= kMethodLast;
}

}  // namespace

int32_t DecodeRarMember(SfxRarDecoder& decoder, SfxReader& reader, const SfxRarFileHeader& header,
                        bool solidArchive, DecodedSink* sink) {
    // The order of the refusals: encryption first, then a split member,
    // then the version.
    if ((header.flags & kSfxRarEncrypted) != 0) return kSfxEndEncrypted;
    if ((header.flags & (kSfxRarFromPrevious | kSfxRarToNext)) != 0) return kSfxRarEndPartial;
    if (!Supported(header)) return kSfxEndUnsupported;
    const int64_t packed = header.packSize;
    const int64_t size = header.unpSize;
    if (packed < 0 || size < 0) return kSfxEndDamaged;
    DecodeMachine& m = decoder.machine;
    SfxPackedInput input(&reader);
    m.BeginInput(&input, packed);
    if (header.method == kRarMethodStored) {
        // Stored members are no part of the solid stream.
        m.CopyStored(size, sink);
        return m.Result();
    }
    const bool v20 = header.unpVer == kRarUnpackVersion20;
    const bool solid =
        solidArchive && !decoder.fresh && (!v20 || (header.flags & kSfxRarSolidMember) != 0);
    if (!solid) {
        decoder.v15.ResetFull();
        decoder.v20.Reset();
        m.ClearWindow();
        decoder.position = 0;
    }
    decoder.fresh = false;
    int32_t result;
    if (v20) {
        result = DecodeRar20(m, decoder.v20, solid, packed, size, decoder.position, sink);
    } else {
        decoder.v15.ResetMember();
        result = DecodeRar15(m, decoder.v15, size, decoder.position, sink);
    }
    decoder.position = m.WritePosition();
    if (result != kSfxEndComplete) decoder.fresh = true;
    return result;
}
