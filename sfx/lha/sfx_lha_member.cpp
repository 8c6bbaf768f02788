/*
 * Turns one member's packed data into output bytes and a CRC-16. DecodeLhaMember maps the header
 * to a method, checks the sizes against the file, starts the machine's input at the reader's
 * position and lets RunMethod pick the decoder. The output passes through a Crc16Sink on its way
 * to the caller's sink, so the checksum is ready when decoding ends. The work storage belongs to
 * the caller and carries the -lh1- tree from one member to the next.
 */
#include "sfx/lha/sfx_lha_member.h"

#include <new>

#include "archive/codec/crc.h"
#include "archive/codec/lzh/lha_larc.h"
#include "archive/codec/lzh/lha_lh1.h"
#include "archive/codec/lzh/lha_static.h"

namespace {

enum LhaMethod : int32_t {
    kStored,
    kLh1,
    kLh4,
    kLh5,
    kLh6,
    kLzs,
    kLz5,
    kUnsupported,
};

struct MethodName {
    char letters[4];
    LhaMethod method;
};

// The ids between the dashes, in the order the stub compares them.
constexpr MethodName kMethods[] = {
    {"lh0", kStored}, {"lh1", kLh1}, {"lh2", kUnsupported}, {"lh3", kUnsupported},
    {"lh4", kLh4},    {"lh5", kLh5}, {"lh6", kLh6},         {"lh7", kUnsupported},
    {"lzs", kLzs},    {"lz5", kLz5}, {"lz4", kStored},
};

// Members behind headers of a level after 2 are not extracted.
constexpr uint8_t kLastReadLevel = 2;

// The order matters: the level is tested before the method letters, and a link is taken as stored
// because its "lhd" id is not in the table. A plain directory therefore comes out as unsupported.
LhaMethod MethodOf(const SfxLhaHeader& header) {
    if (header.level > kLastReadLevel) return kUnsupported;
    if (IsLhaLink(header)) return kStored;
    for (const MethodName& entry : kMethods) {
        if (header.method[0] == static_cast<uint8_t>(entry.letters[0]) &&
            header.method[1] == static_cast<uint8_t>(entry.letters[1]) &&
            header.method[2] == static_cast<uint8_t>(entry.letters[2])) {
            return entry.method;
        }
    }
    return kUnsupported;
}

// Passes the decoded bytes on and keeps their CRC-16.
class Crc16Sink final : public DecodedSink {
public:
    explicit Crc16Sink(DecodedSink* next) : next_(next) {}
    bool WriteDecoded(const uint8_t* bytes, int32_t count) override {
        // Counted before the bytes are passed on, so the CRC includes a block that the next sink
        // then refuses.
        reg_ = UpdateCrc16(reg_, bytes, static_cast<size_t>(count));
        return next_->WriteDecoded(bytes, count);
    }
    uint16_t Crc() const { return reg_; }

private:
    DecodedSink* next_;
    uint16_t reg_ = 0;
};

int32_t RunMethod(DecodeMachine& machine, LhaMethod method, int64_t size, DecodedSink* sink, SfxLhaWork& work) {
    switch (method) {
    case kStored:
        machine.CopyStored(size, sink);
        return machine.Result();
    case kLh1:
        // Other methods never touch the tree. If it cannot be allocated, the member ends with
        // kSfxEndWriteFailed, and a later -lh1- member tries again.
        if (work.tree == nullptr && work.alloc != nullptr) {
            void* memory = work.alloc(sizeof(AdaptiveHuffman));
            if (memory != nullptr) work.tree = new (memory) AdaptiveHuffman;
        }
        return work.tree == nullptr ? kSfxEndWriteFailed : DecodeLh1(machine, *work.tree, size, sink);
    case kLh4: return DecodeLh5(machine, LhaStaticMethod::kLh4, size, sink);
    case kLh5: return DecodeLh5(machine, LhaStaticMethod::kLh5, size, sink);
    case kLh6: return DecodeLh5(machine, LhaStaticMethod::kLh6, size, sink);
    case kLzs: return DecodeLzs(machine, size, sink);
    case kLz5: return DecodeLz5(machine, size, sink);
    default: return kSfxEndUnsupported;
    }
}

}  // namespace

bool IsLhaMethodSupported(const SfxLhaHeader& header) { return MethodOf(header) != kUnsupported; }

int32_t DecodeLhaMember(DecodeMachine& machine, SfxReader& reader, const SfxLhaHeader& header, DecodedSink* sink,
                        SfxLhaWork& work, uint16_t* crc16) {
    const LhaMethod method = MethodOf(header);
    if (method == kUnsupported) return kSfxEndUnsupported;
    if (header.packedSize < 0 || header.unpackedSize < 0) return kSfxEndDamaged;
    // Compared by subtraction from what is left in the file. This and the returns above leave
    // *crc16 unwritten.
    if (header.packedSize > reader.Size() - reader.Position()) return kSfxEndDamaged;
    // An empty member has nothing to decode, whatever its method would need.
    *crc16 = 0;
    if (header.unpackedSize == 0) return kSfxEndComplete;
    SfxPackedInput input(&reader);
    // The packed size limits the input, while the unpacked size given to RunMethod sets how much
    // output is wanted, for stored members too.
    machine.BeginInput(&input, header.packedSize);
    Crc16Sink crcSink(sink);
    const int32_t code = RunMethod(machine, method, header.unpackedSize, &crcSink, work);
    *crc16 = crcSink.Crc();
    return code;
}
