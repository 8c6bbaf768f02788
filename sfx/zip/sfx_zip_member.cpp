/*
 * Turns one central directory entry into a member end code by checking its sizes, finding its data
 * through the local header and running the decoder for its method. The reader feeds the machine
 * through SfxPackedInput, and the decoded bytes go to the sink. Work storage for the shrunk and
 * reduced methods lives in the caller's SfxZipWork, so passing the same object again reuses it.
 */
#include "sfx/zip/sfx_zip_member.h"

#include <new>

#include "archive/codec/deflate/inflate.h"
#include "archive/codec/zip_methods/explode.h"
#include "archive/codec/zip_methods/unreduce.h"
#include "archive/codec/zip_methods/unshrink.h"

namespace {

enum ZipMethod : uint16_t {
    kMethodStored = 0,
    kMethodShrunk = 1,
    kMethodReducedFirst = 2,
    kMethodReducedLast = 5,
    kMethodImploded = 6,
    kMethodDeflated = 8,
};

// The 12-byte header every traditionally encrypted member starts with.
constexpr int64_t kEncryptionHeaderSize = 12;

template <typename T>
T* Allocated(SfxZipWork& work, T*& held) {
    // Null comes back when alloc is unset or fails; held stays null then, so the next member tries
    // again.
    if (held == nullptr && work.alloc != nullptr) {
        void* memory = work.alloc(sizeof(T));
        if (memory != nullptr) held = new (memory) T;
    }
    return held;
}

}  // namespace

int32_t DecodeZipMember(DecodeMachine& machine, SfxReader& reader, const SfxZipCentral& entry, DecodedSink* sink,
                        SfxZipWork& work) {
    // Sizes are signed in this format's use: 2 GiB and more is damage.
    const int64_t packed = static_cast<int32_t>(entry.packedSize);
    // A size of 0x80000000 becomes -2147483648 here and is refused below.
    const int64_t size = static_cast<int32_t>(entry.size);
    if ((entry.flags & kZipFlagEncrypted) != 0) {
        // A member too short for its encryption header is damaged rather than encrypted.
        return packed < kEncryptionHeaderSize || size < 0 ? kSfxEndDamaged : kSfxEndEncrypted;
    }
    if (packed < 0 || size < 0) return kSfxEndDamaged;
    int64_t dataStart = 0;
    if (LocateZipMemberData(reader, entry, &dataStart) != kSfxZipOk) return kSfxEndDamaged;
    // Reads from where LocateZipMemberData left the reader, the first packed byte.
    SfxPackedInput input(&reader);
    machine.BeginInput(&input, packed);
    const uint16_t method = entry.method;
    if (method == kMethodStored) {
        // Stored data is a plain copy, so unequal sizes contradict each other.
        if (packed != size) return kSfxEndDamaged;
        machine.CopyStored(size, sink);
        return machine.Result();
    }
    if (method == kMethodShrunk) {
        UnshrinkWork* unshrink = Allocated(work, work.unshrink);
        return unshrink == nullptr ? kSfxEndWriteFailed : Unshrink(machine, *unshrink, size, sink);
    }
    // Methods 2 to 5 become reduction factors 1 to 4.
    if (method >= kMethodReducedFirst && method <= kMethodReducedLast) {
        UnreduceWork* unreduce = Allocated(work, work.unreduce);
        return unreduce == nullptr ? kSfxEndWriteFailed
                                   : Unreduce(machine, *unreduce, method - kMethodReducedFirst + 1, size, sink);
    }
    if (method == kMethodImploded) return Explode(machine, entry.flags, size, sink);
    if (method == kMethodDeflated) return Inflate(machine, size, sink);
    return kSfxEndUnsupported;
}
