#pragma once
#include <cstdint>
#include <vector>
// Hand-made RAR 2.0 packed data for the decoder tests: tables whose codes
// all have one length (so a symbol's code is its number), literals and
// matches, the new-tables code; and the bytes the decoder must give for
// them, kept beside.

class MsbBitWriter {
public:
    void Put(uint32_t value, int32_t count) {
        for (int32_t i = count - 1; i >= 0; --i) {
            acc_ = acc_ << 1 | ((value >> i) & 1u);
            if (++bits_ == 8) {
                bytes.push_back(static_cast<uint8_t>(acc_));
                acc_ = 0;
                bits_ = 0;
            }
        }
    }
    // Pads the last byte with zeros.
    std::vector<uint8_t> Finish() {
        std::vector<uint8_t> out = bytes;
        if (bits_ > 0) out.push_back(static_cast<uint8_t>(acc_ << (8 - bits_)));
        return out;
    }
    std::vector<uint8_t> bytes;

private:
    uint32_t acc_ = 0;
    int32_t bits_ = 0;
};

class Rar20Stream {
public:
    static constexpr int32_t kMainBits = 9;
    static constexpr int32_t kDistanceBits = 6;
    static constexpr int32_t kRepeatBits = 5;
    static constexpr int32_t kBitLengthBits = 5;
    static constexpr int32_t kCodes = 298 + 48 + 28;

    // A table block: the lengths above (kept or not), every length sent as
    // its difference to the previous block's.
    void Tables(bool keep, int32_t mainBits = kMainBits) {
        mainBits_ = mainBits;
        bits.Put(0, 1);
        bits.Put(keep ? 1 : 0, 1);
        for (int i = 0; i < 19; ++i) bits.Put(kBitLengthBits, 4);
        if (!keep) old_.assign(old_.size(), 0);
        for (int i = 0; i < kCodes; ++i) {
            int target = i < 298 ? mainBits_ : (i < 346 ? kDistanceBits : kRepeatBits);
            bits.Put(static_cast<uint32_t>((target - old_[i]) & 15), kBitLengthBits);
            old_[i] = static_cast<uint8_t>(target);
        }
    }
    // A raw bit-length symbol of the table block (runs: 16, 17, 18).
    void BitLengthSymbol(uint32_t symbol) { bits.Put(symbol, kBitLengthBits); }

    void Literal(uint8_t byte) {
        bits.Put(byte, mainBits_);
        expected.push_back(byte);
    }
    void NewTables() { bits.Put(269, mainBits_); }
    void Symbol(uint32_t symbol) { bits.Put(symbol, mainBits_); }
    // The main code's length for a stream that goes on from another's tables.
    void TakeTablesOf(const Rar20Stream& other) {
        mainBits_ = other.mainBits_;
        old_ = other.old_;
    }

    // A long match (symbols 270-297) and its bytes.
    void Match(uint32_t distance, uint32_t length) {
        static const uint32_t kLengthBases[28] = {0,  1,  2,  3,  4,  5,  6,  7,  8,   10,  12,  14,  16,  20,
                                                  24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
        static const int kLengthExtra[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                             2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
        uint32_t sent = length - 3;
        if (distance > 8191) --sent;
        if (distance > 0x3FFFF) --sent;
        int c = 27;
        while (kLengthBases[c] > sent) --c;
        bits.Put(270 + static_cast<uint32_t>(c), mainBits_);
        bits.Put(sent - kLengthBases[c], kLengthExtra[c]);
        uint32_t bases[48];
        int extra[48];
        DistanceTable(bases, extra);
        int d = 47;
        while (bases[d] > distance - 1) --d;
        bits.Put(static_cast<uint32_t>(d), kDistanceBits);
        bits.Put(distance - 1 - bases[d], extra[d]);
        Copy(distance, length);
    }
    // The bytes a match gives.
    void Copy(uint32_t distance, uint32_t length) {
        for (uint32_t i = 0; i < length; ++i) expected.push_back(expected[expected.size() - distance]);
    }

    static void DistanceTable(uint32_t* bases, int* extra) {
        static const uint32_t kBases[48] = {
            0,      1,      2,      3,      4,      6,      8,      12,     16,     24,     32,     48,
            64,     96,     128,    192,    256,    384,    512,    768,    1024,   1536,   2048,   3072,
            4096,   6144,   8192,   12288,  16384,  24576,  32768,  49152,  65536,  98304,  131072, 196608,
            262144, 327680, 393216, 458752, 524288, 589824, 655360, 720896, 786432, 851968, 917504, 983040};
        static const int kExtra[48] = {0,  0,  0,  0,  1,  1,  2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                       7,  7,  8,  8,  9,  9,  10, 10, 11, 11, 12, 12, 13, 13, 14, 14,
                                       15, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
        for (int i = 0; i < 48; ++i) {
            bases[i] = kBases[i];
            extra[i] = kExtra[i];
        }
    }

    MsbBitWriter bits;
    std::vector<uint8_t> expected;

private:
    std::vector<uint8_t> old_ = std::vector<uint8_t>(1028, 0);
    int32_t mainBits_ = kMainBits;
};
