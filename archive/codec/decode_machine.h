#pragma once
#include <cstdint>
#include <cstring>

#include "archive/codec/codec_result.h"
#include "archive/codec/codec_streams.h"
#include "archive/codec/crc.h"
#include "archive/codec/huffman_table.h"
#include "foundation/system/byte_order.h"
// The machine every decoder runs on: a bit reader over one entry's packed
// data (LSB-first for the deflate family, MSB-first for the LZH family,
// decrypted block by block when a decryptor is set), the output window
// through which every decoded byte passes to the sink (checksummed, reported
// as progress, in parts of at most 0x10000 bytes that never cross the
// window's end), and the pool of Huffman tables.
//
// A run ends when a primitive calls End: the first code given wins, later
// primitives do nothing (GetBits then returns 0), and the decoder loop leaves
// as soon as Running() is false. Result() is the run's code.
//
// No allocation happens during a run: the window belongs to the caller
// (allocated once per archive) and the table pool lives in the machine.

constexpr int32_t kPackedBufferSize = 1024;
constexpr int32_t kDecodeWindowSize = 0x10000;
// The largest window a decoder may ask for (RAR 2.0 dictionaries).
constexpr int32_t kDecodeMaxWindowSize = 0x100000;

class DecodeMachine {
public:
    // window: windowSize bytes that stay valid while the machine is used;
    // windowSize is a power of two from kDecodeWindowSize to
    // kDecodeMaxWindowSize (another size makes every output fail).
    explicit DecodeMachine(uint8_t* window, int32_t windowSize = kDecodeWindowSize);

    // Input
    // Starts reading packedSize bytes from source, LSB-first, end code
    // kCodecDamaged, no decryptor, Running() again. Comes before the run's
    // BeginOutput.
    void BeginInput(PackedSource* source, int64_t packedSize);
    // Switches the reader to MSB-first (right after BeginInput).
    void UseMsbFirst();
    // Every block read from now on is decrypted first (null: none).
    void SetDecryptor(PackedDecryptor* decryptor);
    // Reads count packed bytes straight from the source, bypassing the bit
    // buffer and the decryptor (the 12-byte encryption header); only before
    // the first bit is read. False when they are not there (the run goes on:
    // the caller ends it).
    bool ReadRawPacked(uint8_t* bytes, int32_t count);
    // The next n bits (0-16) without consuming them; past the end the
    // missing bits are zero (never ends the run).
    uint32_t PeekBits(int32_t n);
    // The next n bits (0-16), consumed; running out ends with the end code.
    uint32_t GetBits(int32_t n);
    // Consumes n bits that a PeekBits made available; fewer ends with -3.
    void SkipBits(int32_t n);
    // Drops the bits up to the next byte boundary.
    void AlignToByte();
    // Code with which running out of packed data ends the run.
    void SetEndCode(int32_t code);
    int64_t PackedRemaining() const;
    // Whole packed bytes the run has taken from its input so far (a byte
    // of which some bits were read counts as taken).
    int64_t PackedConsumed() const;

    // Output
    // Prepares the window for one entry of `size` bytes. finish: the run
    // ends when the output is complete; check: then at most 8 packed bits
    // may be left (kCodecComplete), else kCodecDamaged; finish without check
    // ends with kCodecOutputDone. start: window position where the output
    // begins (0, or where a solid stream goes on). A size of 0 with finish
    // ends at once. The CRC register restarts. More bytes than `size` end
    // the run with kCodecDamaged, with or without finish.
    void BeginOutput(int64_t size, bool finish, bool check, int32_t start, DecodedSink* sink);
    // BeginOutput whose check lets fewer than checkBits (at most 16) packed
    // bits be left instead of 9.
    void BeginOutputChecked(int64_t size, bool finish, bool check, int32_t start, DecodedSink* sink,
                            int32_t checkBits);
    void PutByte(uint8_t byte);
    void WriteWindow(const uint8_t* bytes, int32_t count);
    // Repeats length bytes that lie distance bytes back in the window
    // (distance 1 to the window size; others end with kCodecDamaged). Bytes before the
    // start of the output are whatever the window holds (zeros after
    // ClearWindow).
    void CopyMatch(uint32_t distance, uint32_t length);
    // BeginOutput(size, finish, check, 0) and copies the packed bytes
    // unchanged (stored members). The packed data must end exactly with the
    // output: a whole byte more or less ends with kCodecDamaged. Without
    // checksum the bytes stay out of the CRC register, which keeps its
    // start value: for formats whose members carry no CRC.
    void CopyStored(int64_t size, DecodedSink* sink, bool checksum = true);
    // An output whose size only the stream itself tells (a gzip member,
    // whose trailer holds the size modulo 2^32 only): no end is expected;
    // sizeHint (or -1) serves the progress alone. FlushOpenOutput hands the
    // bytes still in the window to the sink once the stream has ended.
    void BeginOpenOutput(int64_t sizeHint, DecodedSink* sink);
    void FlushOpenOutput();
    // Copies up to `max` whole bytes that the input buffer holds (byte
    // aligned, LSB-first) through the window; returns how many (0 when the
    // buffer is empty: take single bytes with GetBits(8) then).
    int32_t CopyBufferedBytes(int32_t max);
    // True when every expected byte has been written to the sink.
    bool OutputComplete() const;
    int64_t BytesFlushed() const;
    uint8_t* Window() { return window_; }
    int32_t WindowSize() const { return windowSize_; }
    // Where the next output byte goes (a solid stream's next start).
    int32_t WritePosition() const { return writePos_; }
    void ClearWindow();

    // Ending
    bool Running() const { return result_ == kCodecRunning; }
    int32_t Result() const { return result_; }
    void End(int32_t code);

    // CRC-32 of the bytes written to the sink in this run.
    Crc32 crc;
    HuffmanPool pool;

private:
    // The reader keeps up to kReserveBytes unread bytes in front of each new
    // block, so every block is read whole into the buffer behind them.
    static constexpr int32_t kReserveBytes = 4;
    static uint32_t Mask(int32_t n) { return (1u << n) - 1u; }
    // MSB-first: two more buffered bytes enter the register (the first as
    // the high byte); false when the buffer holds fewer. Called only with
    // fewer than 16 bits in the register, so nothing is pushed out.
    bool LoadTwoMsb() {
        if (bitsAvail_ - bitPos_ < 2 || msbCount_ >= 16) return false;
        msbRegister_ = msbRegister_ << 16 | static_cast<uint32_t>(input_[bitPos_]) << 8 | input_[bitPos_ + 1];
        bitPos_ += 2;
        msbCount_ += 16;
        return true;
    }
    uint32_t PeekBitsSlow(int32_t n);
    uint32_t GetBitsSlow(int32_t n);
    void SkipBitsSlow();
    void CopyMatchSlow(uint32_t distance, uint32_t length);
    // Ends a complete output: kCodecComplete when fewer than checkBits_
    // packed bits are left, kCodecDamaged otherwise.
    void EndWithCheck();
    bool FlushPart();
    bool Fill(int32_t n);
    void RefillLsb();
    void FillMsb(int32_t n);
    bool ReadBlock(uint8_t* into, int32_t count);

    // Input: kReserveBytes, one block, and 4 bytes so that a 32-bit word can
    // be loaded at any position.
    uint8_t input_[kReserveBytes + kPackedBufferSize + 4];
    int32_t bitPos_ = 0;    // LSB: bits from buffer start; MSB: bytes
    int32_t bitsAvail_ = 0; // LSB: bits; MSB: bytes
    int64_t remaining_ = 0; // packed bytes not yet read from the source
    int64_t packedTotal_ = 0;
    uint32_t msbRegister_ = 0;
    int32_t msbCount_ = 0;
    bool lsbFirst_ = true;
    int32_t endCode_ = kCodecDamaged;
    int32_t result_ = kCodecRunning;
    PackedSource* source_ = nullptr;
    PackedDecryptor* decryptor_ = nullptr;

    uint8_t* window_;
    int32_t windowSize_;
    int32_t windowMask_;
    int32_t writePos_ = 0;
    int32_t partEnd_ = 0;
    int64_t expectedBeyond_ = 0;
    int32_t partStart_ = 0;
    int64_t flushed_ = 0;
    bool finish_ = false;
    bool check_ = false;
    bool complete_ = false;
    bool checksum_ = true;  // the output goes into the CRC register
    int32_t checkBits_ = 9;
    int64_t progressTotal_ = -1; // an open output's size hint, -1 none
    DecodedSink* sink_ = nullptr;
};

// Decodes one symbol with a table of simple values (either bit order): the
// first level by the next table.bits bits, subtables after it. An invalid
// code, or one whose bits are not there, ends the run with kCodecDamaged and
// gives 0.
uint32_t DecodeTableSymbol(DecodeMachine& m, const HuffTable& table);

// The hot paths: bits that lie in the buffer, bytes that stay inside the
// current part. Everything else, and every call after the end of a run
// (End empties the buffer and the part), takes the out-of-line paths.

inline uint32_t DecodeMachine::PeekBits(int32_t n) {
    if (lsbFirst_) {
        if (bitPos_ + n <= bitsAvail_) return (ReadLe32(input_ + (bitPos_ >> 3)) >> (bitPos_ & 7)) & Mask(n);
    } else if (msbCount_ >= n || LoadTwoMsb()) {
        return (msbRegister_ >> (msbCount_ - n)) & Mask(n);
    }
    return PeekBitsSlow(n);
}

inline uint32_t DecodeMachine::GetBits(int32_t n) {
    if (lsbFirst_) {
        if (bitPos_ + n <= bitsAvail_) {
            uint32_t value = (ReadLe32(input_ + (bitPos_ >> 3)) >> (bitPos_ & 7)) & Mask(n);
            bitPos_ += n;
            return value;
        }
    } else if (msbCount_ >= n || LoadTwoMsb()) {
        msbCount_ -= n;
        return (msbRegister_ >> msbCount_) & Mask(n);
    }
    return GetBitsSlow(n);
}

inline void DecodeMachine::SkipBits(int32_t n) {
    if (lsbFirst_) {
        if (bitPos_ + n <= bitsAvail_) {
            bitPos_ += n;
            return;
        }
    } else if (msbCount_ >= n) {
        msbCount_ -= n;
        return;
    }
    SkipBitsSlow();
}

inline void DecodeMachine::PutByte(uint8_t byte) {
    if (writePos_ + 1 < partEnd_) {
        window_[writePos_++] = byte;
        return;
    }
    WriteWindow(&byte, 1);
}

inline void DecodeMachine::CopyMatch(uint32_t distance, uint32_t length) {
    // Fast path: the source lies before the write position in the window and
    // the copy ends inside the current part.
    if (distance - 1u < static_cast<uint32_t>(writePos_) &&
        static_cast<int64_t>(length) < static_cast<int64_t>(partEnd_) - writePos_) {
        uint8_t* to = window_ + writePos_;
        const uint8_t* from = to - distance;
        writePos_ += static_cast<int32_t>(length);
        if (distance >= length) {
            std::memcpy(to, from, length);
        } else if (distance == 1) {
            std::memset(to, *from, length);
        } else {
            // Overlapping: each byte repeats the one `distance` before it.
            for (uint32_t i = 0; i < length; ++i) to[i] = from[i];
        }
        return;
    }
    CopyMatchSlow(distance, length);
}
