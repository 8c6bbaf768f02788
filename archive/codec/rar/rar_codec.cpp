/*
 * Carries one window and the state of both decoders from member to member, and copies stored
 * members on a separate path. DecodeMember checks the header values, starts a new stream or goes
 * on with the old one, runs the decoder for the version, then keeps the CRC, size and end
 * position. The fresh flag ties the calls together: Reset and failed members set it, and the next
 * accepted member clears it by starting over.
 */
#include "archive/codec/rar/rar_codec.h"

#include <new>

#include "archive/codec/decode_machine.h"
#include "archive/codec/rar/rar15_decoder.h"
#include "archive/codec/rar/rar20_decoder.h"

namespace {

constexpr int64_t kRar20CipherBlock = 16;
constexpr int32_t kStoreChunkBytes = 0x2000;

bool CompressedMethod(uint8_t method) {
    return method >= kRarMethodFastest && method <= kRarMethodBest;
}

} // namespace

bool RarVersionDecodable(int32_t unpackVersion) {
    return unpackVersion == kRarUnpackVersion15 || unpackVersion == kRarUnpackVersion20;
}

struct RarDecoder::State {
    // Takes ownership of the window, which the destructor frees.
    explicit State(uint8_t* window) : window(window), machine(window, kRarWindowBytes) {}
    ~State() { delete[] window; }

    uint8_t* window;
    DecodeMachine machine;
    Rar15State v15;
    Rar20State v20;
    bool fresh = true;
    int32_t position = 0;
    uint32_t crc = 0;
    int64_t written = 0;

    void StartStream() {
        v15.ResetFull();
        v20.Reset();
        machine.ClearWindow();
        position = 0;
        fresh = false;
    }
};

RarDecoder::RarDecoder() : state_(nullptr) {
    uint8_t* window = new (std::nothrow) uint8_t[kRarWindowBytes];
    if (window == nullptr) return;
    state_ = new (std::nothrow) State(window);
    // No State exists to free the window here, so it is released directly.
    if (state_ == nullptr) delete[] window;
}

RarDecoder::~RarDecoder() {
    delete state_;
}

bool RarDecoder::Ready() const {
    return state_ != nullptr;
}

void RarDecoder::Reset() {
    // Only marks the stream; the clearing waits for the next accepted member.
    if (state_ != nullptr) state_->fresh = true;
}

int32_t RarDecoder::DecodeMember(const RarMemberInput& member, PackedSource* source, PackedDecryptor* decryptor,
                                 DecodedSink* sink) {
    if (state_ == nullptr) return kCodecWriteFailed;
    State& s = *state_;
    // Zeroed before the checks, so a rejected member does not report the previous one's CRC and
    // size.
    s.crc = 0;
    s.written = 0;
    const bool v20 = member.unpackVersion == kRarUnpackVersion20;
    const bool fits = RarVersionDecodable(member.unpackVersion) && CompressedMethod(member.method) &&
                      member.packedSize >= 0 && member.unpackedSize >= 0;
    // The version-20 cipher works on whole 16-byte blocks: the format pads
    // encrypted data to them.
    if (!fits || (v20 && decryptor != nullptr && member.packedSize % kRar20CipherBlock != 0)) {
        // The rejected member's output is absent from the window, so a solid member after it must
        // not build on that window.
        s.fresh = true;
        return kCodecDamaged;
    }
    const bool solid = member.solid && !s.fresh;
    if (!solid) s.StartStream();
    DecodeMachine& m = s.machine;
    m.BeginInput(source, member.packedSize);
    m.SetDecryptor(decryptor);
    int32_t result;
    if (v20) {
        result = DecodeRar20(m, s.v20, solid, member.packedSize, member.unpackedSize, s.position, sink);
    } else {
        s.v15.ResetMember();
        result = DecodeRar15(m, s.v15, member.unpackedSize, s.position, sink);
    }
    // Taken after failures too, so both then describe the partial output.
    s.crc = m.crc.Get();
    s.written = m.BytesFlushed();
    s.position = m.WritePosition();
    if (result != kCodecComplete) s.fresh = true;
    return result;
}

uint32_t RarDecoder::Crc() const {
    return state_ != nullptr ? state_->crc : 0;
}

int64_t RarDecoder::BytesWritten() const {
    return state_ != nullptr ? state_->written : 0;
}

int32_t StoreRarMember(UnpackedSource* source, int64_t size, PackedSink* sink, Rar15Cipher* encryptor, uint32_t* crc) {
    Crc32 sum;
    sum.Begin();
    uint8_t buffer[kStoreChunkBytes];
    int32_t result = kCodecComplete;
    for (int64_t left = size; left > 0;) {
        // A size of 20000 is copied as 8192, 8192 and 3616 bytes.
        const int32_t count = left < kStoreChunkBytes ? static_cast<int32_t>(left) : kStoreChunkBytes;
        if (ReadUnpackedExactly(source, buffer, count) != count) {
            result = kCodecDamaged;
            break;
        }
        // The sum must come before Crypt, which overwrites the buffer. A chunk that the sink
        // refuses is therefore counted, while one that was read short is not.
        sum.Update(buffer, static_cast<size_t>(count));
        if (encryptor != nullptr) encryptor->Crypt(buffer, count);
        if (!sink->WritePacked(buffer, count)) {
            result = kCodecWriteFailed;
            break;
        }
        left -= count;
    }
    if (crc != nullptr) *crc = sum.Get();
    return result;
}
