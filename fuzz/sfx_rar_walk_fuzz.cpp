// Runs the RAR self-extractor's walks over arbitrary bytes held in memory:
// the marker scan and main header, the first walk that adds up the sizes
// and the second walk over the file headers, with every member decoded by
// the engine's RAR decoders (solid archives through one state) into a sink
// that keeps nothing. Checks that each walk ends, that every step stays
// inside the input, and that a member's output never passes its stated
// size. Any crash, sanitizer report or abort is a finding.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_paths.h"
#include "sfx/rar/sfx_rar_member.h"
#include "sfx/rar/sfx_rar_walk.h"

namespace {

const uint8_t kMarker[kSfxRarMarkerSize] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x00};

// Counts what a member decodes; the 1 MB window hands out larger parts than
// the shared sink of the 64 KB decoders allows.
class CountingSink final : public DecodedSink {
public:
    bool WriteDecoded(const uint8_t*, int32_t count) override {
        written += count;
        return true;
    }
    int64_t written = 0;
};

class Host final : public SfxRarWalkHost {
public:
    Host(SfxReader& reader, SfxRarDecoder& decoder, bool solid) : reader_(reader), decoder_(decoder), solid_(solid) {}
    bool Pump() override { return ++pumps_ < kMaxPumps; }
    bool Stopped() override { return false; }
    bool ContinueAfterFailure() override { return true; }
    void Member(const SfxRarFileHeader& header, uint8_t*) override {
        Check(reader_.Position() == header.DataStart() && header.End() <= reader_.Size());
        if (IsRarDirectory(header)) return;
        CountingSink sink;
        const int32_t code = DecodeRarMember(decoder_, reader_, header, solid_, &sink);
        Check(code != kSfxEndComplete || sink.written == header.unpSize);
        Check(code == kSfxEndComplete || code == kSfxEndDamaged || code == kSfxEndEncrypted ||
              code == kSfxEndUnsupported || code == kSfxRarEndPartial || code == kSfxEndWriteFailed);
        Check(reader_.Position() <= reader_.Size());
    }

private:
    // Every block costs a pump: a walk that never ends trips this.
    static constexpr int32_t kMaxPumps = 1 << 20;
    SfxReader& reader_;
    SfxRarDecoder& decoder_;
    bool solid_;
    int32_t pumps_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> window(kDecodeMaxWindowSize);
    static SfxRarDecoder* decoder = new SfxRarDecoder(window.data());
    static std::vector<uint8_t> names(kSfxRarNameMax + 1);
    decoder->fresh = true;
    SfxMemoryReader reader(data, static_cast<int64_t>(size));
    SfxRarArchive archive;
    if (FindRarArchive(reader, kMarker, false, 0, &archive) != kSfxRarOk) return 0;
    Check(archive.firstBlock <= static_cast<int64_t>(size));
    Host host(reader, *decoder, archive.solid);
    int64_t total = 0;
    if (SumRarSizes(reader, host, archive, &total) != kSfxRarOk) return 0;
    WalkRarMembers(reader, host, archive, names.data());
    return 0;
}
