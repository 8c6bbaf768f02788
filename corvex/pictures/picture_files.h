#pragma once
// The files a picture becomes, built in memory: a Windows bitmap (.BMP)
// from a help file's bitmap and its unpacked bits, and a placeable
// metafile (.WMF) from a help file's metafile data. The readers of these
// files for printing (the placeable header, the bitmap's headers and
// palette) check them as they would any outside file.

#include <cstdint>

#include "corvex/pictures/picture_records.h"
#include "corvex/reader/help_bytes.h"

constexpr uint32_t kBitmapFileHeaderSize = 14;
constexpr uint32_t kBitmapInfoHeaderSize = 40;
constexpr uint32_t kPlaceableHeaderSize = 22;
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint16_t kPlaceableUnitsPerInch = 254;
// Pixels per metre are the dots per inch times this (the help file's own
// rounding; 96 dots per inch give 3840).
constexpr uint32_t kMetresPerInchFactor = 40;

// `bits` holds the picture's imageSize bytes. False when memory ran out.
bool BuildBitmapFile(const BitmapPicture& picture, const uint8_t* bits, uint32_t xPixelsPerMetre,
                     uint32_t yPixelsPerMetre, HelpBytes* out);
// The header's bounding box is width / 10 by height / 10 at 254 units per
// inch (the help file gives 0.01 mm).
bool BuildPlaceableMetafile(uint16_t width, uint16_t height, const uint8_t* data, uint32_t size, HelpBytes* out);

struct BitmapFileView {
    int32_t width;
    int32_t height;
    uint16_t bitsPerPixel;
    int32_t xPixelsPerMetre;
    int32_t yPixelsPerMetre;
    const uint8_t* infoHeader;  // 40 bytes
    const uint8_t* palette;
    uint32_t paletteSize;       // bytes, between the headers and the bits
    const uint8_t* bits;
    uint32_t bitsSize;          // the image size, or rows x height when it is 0
};

struct PlaceableView {
    int16_t left, top, right, bottom;
    uint16_t unitsPerInch;
    const uint8_t* data;        // the metafile after the 22-byte header
    uint32_t dataSize;
};

// The metafile that carries a bitmap into a printed document: window
// origin 0, 0 and extent of the bitmap, then one StretchDIB record with
// the bitmap's info header, the palette the file holds and its bits, and
// the end record. False when memory ran out.
bool BuildBitmapMetafile(const BitmapFileView& view, HelpBytes* out);

// False for a file that is not one or whose parts lie outside it.
bool ReadBitmapFile(const uint8_t* file, uint32_t size, BitmapFileView* view);
bool ReadPlaceableMetafile(const uint8_t* file, uint32_t size, PlaceableView* view);
