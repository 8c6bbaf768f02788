#pragma once
#include <cstdint>
#include <vector>
// Hand-made packed streams of the LZH family: bit fields appended most
// significant bit first, as its readers take them.

class MsbBits {
public:
    MsbBits& Put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (used_ == 0) bytes.push_back(0);
            if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> used_);
            used_ = (used_ + 1) & 7;
        }
        return *this;
    }
    // A pre-tree or position length: 3 bits, or 7 and one 1 bit per step above.
    MsbBits& Length(uint32_t length) {
        if (length < 7) return Put(length, 3);
        Put(7, 3);
        for (uint32_t l = 7; l < length; ++l) Put(1, 1);
        return Put(0, 1);
    }
    std::vector<uint8_t> bytes;

private:
    int used_ = 0;
};
