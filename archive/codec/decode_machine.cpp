#include "archive/codec/decode_machine.h"

namespace {

constexpr int32_t kPartBytes = 0x10000;
constexpr int32_t kMaxBits = 16;

int32_t ClampBits(int32_t n) {
    return n < 0 ? 0 : (n > kMaxBits ? kMaxBits : n);
}

// Copies forward; when the source overlaps the destination from below, each
// byte repeats the one `distance` before it, as a match needs.
void CopyForward(uint8_t* to, const uint8_t* from, int32_t count) {
    uintptr_t t = reinterpret_cast<uintptr_t>(to);
    uintptr_t f = reinterpret_cast<uintptr_t>(from);
    uintptr_t n = static_cast<uintptr_t>(count);
    if (f + n <= t || t + n <= f) {
        std::memcpy(to, from, n);
        return;
    }
    for (int32_t i = 0; i < count; ++i) to[i] = from[i];
}

bool ValidWindowSize(int32_t size) {
    return size >= kDecodeWindowSize && size <= kDecodeMaxWindowSize && (size & (size - 1)) == 0;
}

} // namespace

DecodeMachine::DecodeMachine(uint8_t* window, int32_t windowSize)
    : window_(ValidWindowSize(windowSize) ? window : nullptr),
      windowSize_(ValidWindowSize(windowSize) ? windowSize : kDecodeWindowSize),
      windowMask_(windowSize_ - 1) {
    std::memset(input_, 0, sizeof input_);
}

// Input

void DecodeMachine::BeginInput(PackedSource* source, int64_t packedSize) {
    source_ = source;
    remaining_ = packedSize > 0 ? packedSize : 0;
    packedTotal_ = remaining_;
    bitPos_ = 0;
    bitsAvail_ = 0;
    msbRegister_ = 0;
    msbCount_ = 0;
    lsbFirst_ = true;
    endCode_ = kCodecDamaged;
    result_ = kCodecRunning;
    decryptor_ = nullptr;
    // Peeking an empty buffer must see zero bits.
    std::memset(input_, 0, 8);
}

void DecodeMachine::UseMsbFirst() {
    if (!lsbFirst_) return;
    lsbFirst_ = false;
    bitPos_ = (bitPos_ + 7) >> 3;
    bitsAvail_ >>= 3;
    msbRegister_ = 0;
    msbCount_ = 0;
}

void DecodeMachine::SetDecryptor(PackedDecryptor* decryptor) {
    decryptor_ = decryptor;
}

bool DecodeMachine::ReadRawPacked(uint8_t* bytes, int32_t count) {
    if (count < 0 || !Running()) return false;
    // Only before the first bit is read: buffered bytes are already decrypted.
    if (bitPos_ != bitsAvail_ || msbCount_ != 0) return false;
    if (count == 0) return true;
    if (count > remaining_ || source_ == nullptr) return false;
    if (!source_->ReadPacked(bytes, count)) return false;
    remaining_ -= count;
    return true;
}

void DecodeMachine::SetEndCode(int32_t code) {
    endCode_ = code;
}

int64_t DecodeMachine::PackedRemaining() const {
    return remaining_;
}

int64_t DecodeMachine::PackedConsumed() const {
    const int64_t buffered = lsbFirst_ ? (bitsAvail_ - bitPos_) >> 3 : (bitsAvail_ - bitPos_) + (msbCount_ >> 3);
    return packedTotal_ - remaining_ - buffered;
}

void DecodeMachine::AlignToByte() {
    if (lsbFirst_)
        bitPos_ = (bitPos_ + 7) & ~7;
    else
        msbCount_ &= ~7;
}

bool DecodeMachine::ReadBlock(uint8_t* into, int32_t count) {
    if (source_ == nullptr || !source_->ReadPacked(into, count)) {
        End(kCodecDamaged);
        return false;
    }
    if (decryptor_ != nullptr) decryptor_->DecryptPacked(into, count);
    remaining_ -= count;
    return true;
}

// LSB-first: the unread bytes (at most two, since fewer than 16 bits are
// unread when this is called) move in front of the block start, and the next
// block of min(remaining, 1024) bytes is read whole behind them. The four
// bytes after the data are zeroed, so bits beyond the end peek as zeros.
void DecodeMachine::RefillLsb() {
    if (remaining_ <= 0) return;
    int32_t firstByte = bitPos_ >> 3;
    int32_t kept = (bitsAvail_ >> 3) - firstByte;
    if (kept > kReserveBytes) return;
    std::memmove(input_ + kReserveBytes - kept, input_ + firstByte, static_cast<size_t>(kept));
    int32_t count = remaining_ < kPackedBufferSize ? static_cast<int32_t>(remaining_) : kPackedBufferSize;
    if (!ReadBlock(input_ + kReserveBytes, count)) return;
    bitPos_ = (kReserveBytes - kept) * 8 + (bitPos_ & 7);
    bitsAvail_ = (kReserveBytes + count) * 8;
    std::memset(input_ + kReserveBytes + count, 0, 4);
}

// MSB-first: bytes enter the register two at a time (the first as the high
// byte), one at a time when the block has one left, and new blocks are read
// until n bits are there or the packed data are used up.
void DecodeMachine::FillMsb(int32_t n) {
    while (msbCount_ < n) {
        int32_t left = bitsAvail_ - bitPos_;
        if (left >= 2) {
            msbRegister_ = msbRegister_ << 16 | static_cast<uint32_t>(input_[bitPos_]) << 8 | input_[bitPos_ + 1];
            bitPos_ += 2;
            msbCount_ += 16;
        } else if (left == 1) {
            msbRegister_ = msbRegister_ << 8 | input_[bitPos_];
            bitPos_ += 1;
            msbCount_ += 8;
        } else {
            if (remaining_ <= 0) return;
            int32_t count = remaining_ < kPackedBufferSize ? static_cast<int32_t>(remaining_) : kPackedBufferSize;
            if (!ReadBlock(input_, count)) return;
            bitPos_ = 0;
            bitsAvail_ = count;
        }
    }
}

// Makes n bits available when the packed data still hold them; false when
// the run has ended (a failed read).
bool DecodeMachine::Fill(int32_t n) {
    if (lsbFirst_) {
        if (bitPos_ + n > bitsAvail_) RefillLsb();
    } else {
        FillMsb(n);
    }
    return Running();
}

uint32_t DecodeMachine::PeekBitsSlow(int32_t n) {
    if (!Running()) return 0;
    n = ClampBits(n);
    if (!Fill(n)) return 0;
    // Bits beyond the packed data are zeros: the LSB buffer is zeroed behind
    // the data, the MSB register is shifted up.
    if (lsbFirst_) return (ReadLe32(input_ + (bitPos_ >> 3)) >> (bitPos_ & 7)) & Mask(n);
    if (msbCount_ >= n) return (msbRegister_ >> (msbCount_ - n)) & Mask(n);
    return (msbRegister_ << (n - msbCount_)) & Mask(n);
}

uint32_t DecodeMachine::GetBitsSlow(int32_t n) {
    if (!Running()) return 0;
    n = ClampBits(n);
    if (!Fill(n)) return 0;
    bool there = lsbFirst_ ? bitPos_ + n <= bitsAvail_ : msbCount_ >= n;
    if (!there) {
        End(endCode_);
        return 0;
    }
    return GetBits(n); // now served from the buffer
}

void DecodeMachine::SkipBitsSlow() {
    End(kCodecDamaged);
}

// Output

void DecodeMachine::BeginOutput(int64_t size, bool finish, bool check, int32_t start, DecodedSink* sink) {
    BeginOutputChecked(size, finish, check, start, sink, 9);
}

void DecodeMachine::BeginOutputChecked(int64_t size, bool finish, bool check, int32_t start, DecodedSink* sink,
                                       int32_t checkBits) {
    sink_ = sink;
    finish_ = finish;
    check_ = check;
    checkBits_ = checkBits;
    complete_ = false;
    flushed_ = 0;
    progressTotal_ = -1;
    checksum_ = true;
    crc.Begin();
    if (!Running()) return;
    if (window_ == nullptr) {
        End(kCodecWriteFailed);
        return;
    }
    start &= windowMask_;
    // The end of the output (start + size) must be a 64-bit position; a
    // larger size comes only from a damaged header.
    if (size < 0 || size > INT64_MAX - start) {
        End(kCodecDamaged);
        return;
    }
    writePos_ = start;
    partStart_ = start;
    int64_t end = start + (size < kPartBytes ? size : kPartBytes);
    partEnd_ = static_cast<int32_t>(end < windowSize_ ? end : windowSize_);
    expectedBeyond_ = start + size - partEnd_;
    if (size == 0) {
        complete_ = true;
        if (finish_) {
            if (check_)
                EndWithCheck();
            else
                End(kCodecOutputDone);
        }
    }
}

void DecodeMachine::EndWithCheck() {
    endCode_ = kCodecComplete;
    GetBits(checkBits_);
    End(kCodecDamaged);
}

// Hands the part [part start, part end) to the sink, checksummed, and moves
// the part start behind it (to 0 at the window's end).
bool DecodeMachine::FlushPart() {
    int32_t count = partEnd_ - partStart_;
    if (count > 0) {
        flushed_ += count;
        if (checksum_) crc.Update(window_ + partStart_, static_cast<size_t>(count));
        if (sink_ != nullptr && !sink_->WriteDecoded(window_ + partStart_, count)) {
            End(kCodecWriteFailed);
            return false;
        }
    }
    partStart_ = partEnd_ & windowMask_;
    if (sink_ != nullptr && count > 0) {
        const int64_t total = progressTotal_ < 0 ? flushed_ + expectedBeyond_
                                                 : (progressTotal_ > flushed_ ? progressTotal_ : flushed_);
        sink_->ShowProgress(flushed_, total);
    }
    return true;
}

void DecodeMachine::WriteWindow(const uint8_t* bytes, int32_t count) {
    if (!Running()) return;
    while (count > 0) {
        int32_t room = partEnd_ - writePos_;
        if (count < room) {
            CopyForward(window_ + writePos_, bytes, count);
            writePos_ += count;
            return;
        }
        if (room < 0) {
            // No output was begun since the last run ended.
            End(kCodecDamaged);
            return;
        }
        CopyForward(window_ + writePos_, bytes, room);
        bytes += room;
        count -= room;
        writePos_ = partEnd_;
        if (!FlushPart()) return;
        if (expectedBeyond_ == 0) {
            // Every expected byte is out; any further byte is one too many.
            writePos_ = partStart_;
            partEnd_ = partStart_;
            complete_ = true;
            if (count > 0)
                End(kCodecDamaged);
            else if (finish_ && check_)
                EndWithCheck();
            else if (finish_)
                End(kCodecOutputDone);
            return;
        }
        writePos_ = partStart_;
        int64_t next = expectedBeyond_ < kPartBytes ? expectedBeyond_ : kPartBytes;
        int32_t end = partStart_ + static_cast<int32_t>(next);
        partEnd_ = end < windowSize_ ? end : windowSize_;
        expectedBeyond_ -= partEnd_ - partStart_;
    }
}

void DecodeMachine::CopyMatchSlow(uint32_t distance, uint32_t length) {
    if (!Running()) return;
    if (distance == 0 || distance > static_cast<uint32_t>(windowSize_)) {
        End(kCodecDamaged);
        return;
    }
    // The source never crosses the window's end within one WriteWindow; as
    // source and write position advance together, the source stays exactly
    // `distance` bytes behind even when the output wraps to the window start.
    uint32_t source = (static_cast<uint32_t>(writePos_) - distance) & windowMask_;
    while (length > 0 && Running()) {
        uint32_t room = static_cast<uint32_t>(windowSize_) - source;
        uint32_t chunk = length < room ? length : room;
        WriteWindow(window_ + source, static_cast<int32_t>(chunk));
        source = (source + chunk) & windowMask_;
        length -= chunk;
    }
}

void DecodeMachine::CopyStored(int64_t size, DecodedSink* sink, bool checksum) {
    // A stored member must end exactly with its data: a whole byte left over
    // is damage, wherever the block boundaries fall.
    BeginOutputChecked(size, true, true, 0, sink, 8);
    checksum_ = checksum;
    while (Running()) {
        if (CopyBufferedBytes(kPartBytes) > 0) continue;
        uint32_t byte = GetBits(8);
        if (Running()) PutByte(static_cast<uint8_t>(byte));
    }
}

void DecodeMachine::BeginOpenOutput(int64_t sizeHint, DecodedSink* sink) {
    // Far beyond any real stream, and still a valid end position.
    constexpr int64_t kOpenOutputLimit = INT64_MAX / 2;
    BeginOutputChecked(kOpenOutputLimit, false, false, 0, sink, 9);
    progressTotal_ = sizeHint;
}

void DecodeMachine::FlushOpenOutput() {
    if (!Running()) return;
    partEnd_ = writePos_;
    if (!FlushPart()) return;
    writePos_ = partStart_;
    partEnd_ = partStart_;
    complete_ = true;
}

int32_t DecodeMachine::CopyBufferedBytes(int32_t max) {
    if (!Running() || !lsbFirst_ || (bitPos_ & 7) != 0 || max <= 0) return 0;
    int32_t whole = (bitsAvail_ - bitPos_) >> 3;
    if (whole > max) whole = max;
    if (whole <= 0) return 0;
    // The position moves first: the end-of-output check inside WriteWindow
    // reads behind these bytes, and only after all of them are copied.
    const uint8_t* from = input_ + (bitPos_ >> 3);
    bitPos_ += whole * 8;
    WriteWindow(from, whole);
    return whole;
}

bool DecodeMachine::OutputComplete() const {
    return complete_;
}

int64_t DecodeMachine::BytesFlushed() const {
    return flushed_;
}

void DecodeMachine::ClearWindow() {
    if (window_ != nullptr) std::memset(window_, 0, windowSize_);
}

// Ending

void DecodeMachine::End(int32_t code) {
    if (result_ != kCodecRunning || code == kCodecRunning) return;
    result_ = code;
    // Empty buffer and part: every later primitive takes its slow path,
    // which does nothing once the run has ended.
    bitPos_ = 0;
    bitsAvail_ = 0;
    msbCount_ = 0;
    partEnd_ = 0;
}

uint32_t DecodeTableSymbol(DecodeMachine& m, const HuffTable& table) {
    const HuffEntry* entry = &m.pool.entries[table.first];
    if (table.bits > 0) entry += m.PeekBits(table.bits);
    // Codes have at most 16 bits, so a chain of subtables is short; the
    // checks keep a faulty table from leading the walk out of the pool.
    for (int32_t level = 0; entry->op > kHuffOpSubtable && entry->op != kHuffOpInvalid; ++level) {
        int32_t more = entry->op - kHuffOpSubtable;
        if (level >= 16 || more > 16) break;
        m.SkipBits(entry->bits);
        uint32_t index = entry->value + m.PeekBits(more);
        if (index >= static_cast<uint32_t>(kHuffPoolEntries)) break;
        entry = &m.pool.entries[index];
    }
    if (entry->op != kHuffOpLiteral && entry->op != kHuffOpEndOfBlock) {
        m.End(kCodecDamaged);
        return 0;
    }
    m.SkipBits(entry->bits);
    return m.Running() ? entry->value : 0;
}
