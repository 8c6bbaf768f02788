// Runs the ZIP self-extractor's walks over arbitrary bytes held in memory:
// the signature scan, the first walk that adds up the sizes (data
// descriptors searched for, garbage skipped) and the second walk over the
// central directory, with every member decoded by the engine's decoders
// into a sink that keeps nothing. Checks that each walk ends, that every
// step stays inside the input, and that a member's output never passes its
// stated size. Any crash, sanitizer report or abort is a finding.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "archive/codec/zip_methods/unreduce.h"
#include "archive/codec/zip_methods/unshrink.h"
#include "sfx/zip/sfx_zip_member.h"
#include "sfx/zip/sfx_zip_walk.h"

namespace {

void Check(bool condition) {
    if (!condition) abort();
}

class CountingSink final : public DecodedSink {
public:
    bool WriteDecoded(const uint8_t*, int32_t count) override {
        written += count;
        return true;
    }
    int64_t written = 0;
};

void* Allocate(size_t bytes) { return malloc(bytes); }

class Host final : public SfxZipWalkHost {
public:
    Host(SfxReader& reader, DecodeMachine& machine, SfxZipWork& work)
        : reader_(reader), machine_(machine), work_(work) {}
    bool Pump() override { return ++pumps_ < kMaxPumps; }
    bool Stopped() override { return false; }
    bool ContinueAfterFailure() override { return true; }
    void Member(const SfxZipCentral& entry, const uint8_t*) override {
        CountingSink sink;
        const int32_t code = DecodeZipMember(machine_, reader_, entry, &sink, work_);
        Check(sink.written <= static_cast<int64_t>(static_cast<int32_t>(entry.size)) || code != 1);
        Check(code == kSfxEndComplete || code == kSfxEndDamaged || code == kSfxEndEncrypted ||
              code == kSfxEndUnsupported || code == kSfxEndWriteFailed);
        Check(reader_.Position() <= reader_.Size());
    }

private:
    // Every record costs a pump: a walk that never ends trips this.
    static constexpr int32_t kMaxPumps = 1 << 20;
    SfxReader& reader_;
    DecodeMachine& machine_;
    SfxZipWork& work_;
    int32_t pumps_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> window(kDecodeWindowSize);
    static DecodeMachine* machine = new DecodeMachine(window.data());
    static SfxZipWork work;
    work.alloc = Allocate;
    SfxMemoryReader reader(data, static_cast<int64_t>(size));
    Host host(reader, *machine, work);
    SfxZipSizes sizes;
    if (SumZipSizes(reader, host, false, 0, &sizes) != kSfxZipOk) return 0;
    Check(sizes.archiveStart <= sizes.centralStart && sizes.centralStart <= static_cast<int64_t>(size));
    static std::vector<uint8_t> names(kSfxZipNameMax + 1);
    WalkZipCentral(reader, host, sizes.centralStart, names.data());
    return 0;
}
