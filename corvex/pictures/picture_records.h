#pragma once
// The records of a help file's picture files ("lp", or "lP" with
// hotspots): the picture offsets, the headers of device-independent
// bitmaps and metafiles, and the hotspot data. Each reader takes the whole
// picture file and fails instead of pointing outside it: every offset,
// count, palette size and width x height is checked here, before anyone
// uses it. No windows.h, so the native build fuzzes these readers.

#include <cstdint>

constexpr uint32_t kPictureFileHeaderSize = 4;  // magic and picture count

enum PictureType : uint8_t {
    kPictureBitmap = 6,
    kPictureMetafile = 8,
};

struct PictureFileHeader {
    char magic[2];
    uint16_t count;
};

// False when the file is too short for its header; `good` then says
// nothing.
bool ReadPictureFileHeader(const uint8_t* file, uint32_t size, PictureFileHeader* header);
bool IsPictureMagic(const PictureFileHeader& header);
// The offset of picture `index`; false when the table or the picture's
// first two bytes lie outside the file.
bool ReadPictureOffset(const uint8_t* file, uint32_t size, uint32_t index, uint32_t* offset);
// The type byte and the packing byte as the one value that selects the
// extractor (type | packing << 8).
uint16_t PictureKind(const uint8_t* file, uint32_t offset);

struct PictureBytes {
    const uint8_t* at;
    uint32_t size;
};

struct BitmapPicture {
    uint8_t packing;
    uint32_t xDpi;
    uint32_t yDpi;
    uint16_t bitsPerPixel;
    uint32_t width;
    uint32_t height;
    uint32_t coloursUsed;
    uint32_t paletteEntries;  // the entries the help file holds
    uint32_t imageSize;       // rows padded to four bytes, times the height
    PictureBytes palette;
    PictureBytes packed;
    PictureBytes hotspots;    // size 0 when there are none
};

struct MetafilePicture {
    uint8_t packing;
    uint8_t mappingMode;
    uint16_t width;           // in 0.01 mm
    uint16_t height;
    uint32_t unpackedSize;
    PictureBytes packed;
    PictureBytes hotspots;
};

// What every picture has: packed data, hotspots and the most the data may
// unpack to (a bitmap's image size, a metafile's stated size).
struct PictureBody {
    uint8_t packing;
    PictureBytes packed;
    PictureBytes hotspots;
    uint32_t capacity;
};

inline PictureBody BodyOf(const BitmapPicture& picture) {
    return {picture.packing, picture.packed, picture.hotspots, picture.imageSize};
}

inline PictureBody BodyOf(const MetafilePicture& picture) {
    return {picture.packing, picture.packed, picture.hotspots, picture.unpackedSize};
}

// Widths and heights above this do not fit the 16-bit fields of the
// metafile that carries a bitmap for printing.
constexpr uint32_t kMaxBitmapSide = 0x7FFF;

// Both false for a damaged picture.
bool ReadBitmapPicture(const uint8_t* file, uint32_t size, uint32_t offset, BitmapPicture* picture);
bool ReadMetafilePicture(const uint8_t* file, uint32_t size, uint32_t offset, MetafilePicture* picture);

// The palette entries a bitmap of that depth has in the help file: colours
// used, or with 0 at 8 bits or fewer all 2^bits (the length Wine's viewer
// draws such a picture with).
uint32_t PaletteEntries(uint16_t bitsPerPixel, uint32_t coloursUsed);
// The bytes of one row, padded to a multiple of four.
uint64_t BitmapStride(uint32_t width, uint16_t bitsPerPixel);

// Hotspot kinds that name a context.
enum HotspotKind : uint16_t {
    kHotspotMacro = 0x00C8,
    kHotspotMacroHidden = 0x04CC,
    kHotspotPopup = 0x00E2,
    kHotspotJump = 0x00E3,
    kHotspotPopupHidden = 0x04E6,
    kHotspotJumpHidden = 0x04E7,
};

class HotspotVisitor {
public:
    virtual void ContextName(const char* name) = 0;

protected:
    ~HotspotVisitor() = default;
};

// Hands the context name of every jump and popup to the visitor. Reading
// stops at the first hotspot of another kind; false when a count or a
// string runs past the data (the names found before are still handed on).
bool ReadHotspots(PictureBytes data, HotspotVisitor* visitor);
