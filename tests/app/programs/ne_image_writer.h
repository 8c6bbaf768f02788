#pragma once
#include <cstdint>
#include <string>
#include <vector>
// Builds the headers of a 16-bit (NE) executable as far as the module
// description reader walks them: the DOS header, the new header with its
// entry table's place and length, and the description as a length byte and
// its characters right after the entry table.

struct NeImageLayout {
    uint16_t relocationOffset = 64;
    uint16_t newHeaderOffset = 64;
    uint16_t entryTableOffset = 0x40;
    uint16_t entryTableLength = 6;
    const char* signature = "NE";
};

inline void PutWord(std::vector<uint8_t>& image, size_t at, uint16_t value) {
    if (image.size() < at + 2) image.resize(at + 2);
    image[at] = static_cast<uint8_t>(value & 0xFF);
    image[at + 1] = static_cast<uint8_t>(value >> 8);
}

inline std::vector<uint8_t> MakeNeImage(const std::string& description, const NeImageLayout& layout = {}) {
    std::vector<uint8_t> image(layout.newHeaderOffset + 64u, 0);
    image[0] = 'M';
    image[1] = 'Z';
    PutWord(image, 24, layout.relocationOffset);
    PutWord(image, 60, layout.newHeaderOffset);
    image[layout.newHeaderOffset] = static_cast<uint8_t>(layout.signature[0]);
    image[layout.newHeaderOffset + 1u] = static_cast<uint8_t>(layout.signature[1]);
    PutWord(image, layout.newHeaderOffset + 4u, layout.entryTableOffset);
    PutWord(image, layout.newHeaderOffset + 6u, layout.entryTableLength);
    const size_t at = size_t(layout.newHeaderOffset) + layout.entryTableOffset + layout.entryTableLength;
    if (image.size() < at + 1 + description.size()) image.resize(at + 1 + description.size(), 0);
    image[at] = static_cast<uint8_t>(description.size());
    for (size_t i = 0; i < description.size(); ++i) image[at + 1 + i] = static_cast<uint8_t>(description[i]);
    return image;
}
