/*
 * Builds .BMP files, placeable .WMF files and the metafile that wraps a bitmap for printing, and
 * reads the first two back. Each builder works out the full size, allocates once, then writes
 * little-endian fields in file order through a moving pointer, so the size sums and the writes
 * must change together. The readers copy no pixel or record data: their views point into the
 * caller's file bytes, which must outlive them. BuildBitmapMetafile takes the view ReadBitmapFile
 * fills and leans on the limits checked there.
 */
#include "corvex/pictures/picture_files.h"

#include <cstring>

#include "foundation/system/byte_order.h"

namespace {

constexpr uint8_t kBitmapMagic[2] = {'B', 'M'};
constexpr uint16_t kOnePlane = 1;
constexpr uint32_t kNoCompression = 0;
constexpr uint16_t kMetafileBoxDivisor = 10;
// The checksum covers the 20 bytes before it; with its own two bytes they make the 22-byte header.
constexpr uint32_t kChecksumWords = 10;
constexpr uint32_t kMaxPaletteBytes = 256 * 4;

// The metafile around a bitmap, in 16-bit words.
constexpr uint16_t kMetafileOnDisk = 1;
constexpr uint16_t kMetafileHeaderWords = 9;
constexpr uint16_t kMetafileVersion = 0x300;
constexpr uint32_t kSetMapModeWords = 4;
constexpr uint32_t kWindowRecordWords = 5;
// Size 2, function 1, raster operation 2, colour usage 1, source box 4 and destination box 4
// words; the DIB follows them.
constexpr uint32_t kStretchDibFixedWords = 14;
constexpr uint32_t kEndRecordWords = 3;
// 9 + 4 + 10 + 3 = 26 words.
constexpr uint32_t kWordsBesideStretch =
    kMetafileHeaderWords + kSetMapModeWords + 2 * kWindowRecordWords + kEndRecordWords;
constexpr uint16_t kSetMapMode = 0x0103;
constexpr uint16_t kSetWindowOrg = 0x020B;
constexpr uint16_t kSetWindowExt = 0x020C;
constexpr uint16_t kStretchDib = 0x0F43;
constexpr uint16_t kEndRecord = 0x0000;
constexpr uint16_t kAnisotropic = 8;
constexpr uint32_t kSourceCopy = 0x00CC0020;
constexpr uint16_t kRgbColours = 0;

// Returns the position after the value, so that a run of calls lays the fields out without
// offsets.
uint8_t* PutLe16(uint8_t* at, uint16_t value) {
    WriteLe16(at, value);
    return at + 2;
}

uint8_t* PutLe32(uint8_t* at, uint32_t value) {
    WriteLe32(at, value);
    return at + 4;
}

}  // namespace

bool BuildBitmapFile(const BitmapPicture& picture, const uint8_t* bits, uint32_t xPixelsPerMetre,
                     uint32_t yPixelsPerMetre, HelpBytes* out) {
    // An 8-bit picture of 10 x 2 with a full palette: 14 + 40 + 1024 puts the bits at 1078, and
    // two rows of 12 bytes make a file of 1102. ReadBitmapPicture's limits on palette and image
    // size keep these sums within 32 bits.
    uint32_t paletteSize = picture.palette.size;
    uint32_t bitsOffset = kBitmapFileHeaderSize + kBitmapInfoHeaderSize + paletteSize;
    uint32_t fileSize = bitsOffset + picture.imageSize;
    if (!out->Allocate(fileSize))
        return false;
    uint8_t* at = out->Data();
    memcpy(at, kBitmapMagic, sizeof kBitmapMagic);
    at = PutLe32(at + 2, fileSize);
    at = PutLe32(at, 0);  // two reserved words
    at = PutLe32(at, bitsOffset);
    at = PutLe32(at, kBitmapInfoHeaderSize);
    at = PutLe32(at, picture.width);
    // A positive height marks the rows as stored bottom-up.
    at = PutLe32(at, picture.height);
    at = PutLe16(at, kOnePlane);
    at = PutLe16(at, picture.bitsPerPixel);
    at = PutLe32(at, kNoCompression);
    at = PutLe32(at, picture.imageSize);
    at = PutLe32(at, xPixelsPerMetre);
    at = PutLe32(at, yPixelsPerMetre);
    // The entries written, also when the help file says 0 for all of them:
    // some readers take 0 in a metafile's bitmap for a grey ramp.
    at = PutLe32(at, picture.paletteEntries);
    at = PutLe32(at, 0);  // colours important: all
    memcpy(at, picture.palette.at, paletteSize);
    memcpy(at + paletteSize, bits, picture.imageSize);
    return true;
}

bool BuildPlaceableMetafile(uint16_t width, uint16_t height, const uint8_t* data, uint32_t size, HelpBytes* out) {
    // The first test keeps the sum in the second from wrapping to a small allocation.
    if (size > UINT32_MAX - kPlaceableHeaderSize || !out->Allocate(kPlaceableHeaderSize + size))
        return false;
    uint8_t* header = out->Data();
    uint8_t* at = PutLe32(header, kPlaceableKey);
    at = PutLe16(at, 0);  // handle
    at = PutLe16(at, 0);  // left
    at = PutLe16(at, 0);  // top
    // Right and bottom: 2540 hundredths of a millimetre become 254 units, which is one inch. Even
    // 65535 gives 6553, within the signed 16 bits these fields are read back as.
    at = PutLe16(at, width / kMetafileBoxDivisor);
    at = PutLe16(at, height / kMetafileBoxDivisor);
    at = PutLe16(at, kPlaceableUnitsPerInch);
    at = PutLe32(at, 0);  // reserved
    // The XOR is taken from the bytes already written, so it has to come after the ten words it
    // covers.
    uint16_t checksum = 0;
    for (uint32_t i = 0; i < kChecksumWords; ++i)
        checksum ^= ReadLe16(header + 2 * i);
    at = PutLe16(at, checksum);
    memcpy(at, data, size);
    return true;
}

bool ReadBitmapFile(const uint8_t* file, uint32_t size, BitmapFileView* view) {
    uint32_t headers = kBitmapFileHeaderSize + kBitmapInfoHeaderSize;
    // The length test comes first, so the fixed offsets read below all lie inside the 54 header
    // bytes.
    if (size < headers || memcmp(file, kBitmapMagic, sizeof kBitmapMagic) != 0)
        return false;
    const uint8_t* info = file + kBitmapFileHeaderSize;
    uint32_t bitsOffset = ReadLe32(file + 10);
    if (ReadLe32(info) != kBitmapInfoHeaderSize || ReadLe32(info + 16) != kNoCompression)
        return false;
    // The view is filled before its values are checked, so its contents mean nothing after a false
    // return.
    view->width = static_cast<int32_t>(ReadLe32(info + 4));
    view->height = static_cast<int32_t>(ReadLe32(info + 8));
    view->bitsPerPixel = ReadLe16(info + 14);
    view->xPixelsPerMetre = static_cast<int32_t>(ReadLe32(info + 24));
    view->yPixelsPerMetre = static_cast<int32_t>(ReadLe32(info + 28));
    // A negative height, which marks a top-down bitmap, is refused too. The upper limit lets both
    // sides fit the metafile's 16-bit fields.
    if (view->width <= 0 || view->height <= 0 || view->width > static_cast<int32_t>(kMaxBitmapSide) ||
        view->height > static_cast<int32_t>(kMaxBitmapSide) || view->bitsPerPixel == 0 || view->bitsPerPixel > 32)
        return false;
    // The order matters: only once bitsOffset is known to be at least `headers` can the
    // subtraction not wrap. The whole gap before the bits counts as palette, in four-byte entries,
    // at most 256 of them.
    if (bitsOffset < headers || bitsOffset > size || bitsOffset - headers > kMaxPaletteBytes ||
        (bitsOffset - headers) % 4 != 0)
        return false;
    uint64_t rows = BitmapStride(static_cast<uint32_t>(view->width), view->bitsPerPixel) *
                    static_cast<uint32_t>(view->height);
    uint32_t imageSize = ReadLe32(info + 20);
    // An uncompressed bitmap may state an image size of 0; the padded rows times the height then
    // stand in for it.
    uint64_t bitsSize = imageSize ? imageSize : rows;
    if (bitsSize > size - bitsOffset)
        return false;
    view->infoHeader = info;
    view->palette = file + headers;
    view->paletteSize = bitsOffset - headers;
    view->bits = file + bitsOffset;
    view->bitsSize = static_cast<uint32_t>(bitsSize);
    return true;
}

bool ReadPlaceableMetafile(const uint8_t* file, uint32_t size, PlaceableView* view) {
    if (size < kPlaceableHeaderSize || ReadLe32(file) != kPlaceableKey)
        return false;
    view->left = static_cast<int16_t>(ReadLe16(file + 6));
    view->top = static_cast<int16_t>(ReadLe16(file + 8));
    view->right = static_cast<int16_t>(ReadLe16(file + 10));
    view->bottom = static_cast<int16_t>(ReadLe16(file + 12));
    view->unitsPerInch = ReadLe16(file + 14);
    // The units divide the box into inches, so zero could give no size.
    if (view->unitsPerInch == 0)
        return false;
    view->data = file + kPlaceableHeaderSize;
    view->dataSize = size - kPlaceableHeaderSize;
    return true;
}

bool BuildBitmapMetafile(const BitmapFileView& view, HelpBytes* out) {
    // The DIB is padded to whole words: its size in words makes the record's.
    uint64_t dib = static_cast<uint64_t>(kBitmapInfoHeaderSize) + view.paletteSize + view.bitsSize;
    // A DIB of 1065 bytes takes 533 words.
    uint64_t dibWords = (dib + 1) / 2;
    uint64_t record = dibWords + kStretchDibFixedWords;
    uint64_t total = record + kWordsBesideStretch;
    // The total is doubled in 64 bits, so a file too large for a 32-bit size is refused before the
    // casts below could cut it.
    if (total * 2 > UINT32_MAX || !out->Allocate(static_cast<uint32_t>(total * 2)))
        return false;
    uint16_t width = static_cast<uint16_t>(view.width);
    uint16_t height = static_cast<uint16_t>(view.height);
    uint8_t* at = PutLe16(out->Data(), kMetafileOnDisk);
    at = PutLe16(at, kMetafileHeaderWords);
    at = PutLe16(at, kMetafileVersion);
    // Metafile sizes count words, not bytes. For a 1 x 1 bitmap at 24 bits the DIB is 44 bytes or
    // 22 words, the record 36 and the total 62.
    at = PutLe32(at, static_cast<uint32_t>(total));
    at = PutLe16(at, 0);  // no objects
    // The header wants its largest record here; with at least 34 words the StretchDIB record
    // outgrows the others.
    at = PutLe32(at, static_cast<uint32_t>(record));
    at = PutLe16(at, 0);
    at = PutLe32(at, kSetMapModeWords);
    at = PutLe16(at, kSetMapMode);
    // This mode lets whoever plays the metafile stretch the window to any target rectangle, each
    // axis on its own.
    at = PutLe16(at, kAnisotropic);
    at = PutLe32(at, kWindowRecordWords);
    at = PutLe16(at, kSetWindowOrg);
    at = PutLe32(at, 0);  // y, x
    at = PutLe32(at, kWindowRecordWords);
    at = PutLe16(at, kSetWindowExt);
    // Metafile records store parameters in reverse order of the call, hence height before width
    // here and below.
    at = PutLe16(at, height);
    at = PutLe16(at, width);
    at = PutLe32(at, static_cast<uint32_t>(record));
    at = PutLe16(at, kStretchDib);
    at = PutLe32(at, kSourceCopy);
    at = PutLe16(at, kRgbColours);
    at = PutLe16(at, height);  // source height, width, y, x
    at = PutLe16(at, width);
    at = PutLe32(at, 0);
    at = PutLe16(at, height);  // destination height, width, y, x
    at = PutLe16(at, width);
    at = PutLe32(at, 0);
    memcpy(at, view.infoHeader, kBitmapInfoHeaderSize);
    memcpy(at + kBitmapInfoHeaderSize, view.palette, view.paletteSize);
    memcpy(at + kBitmapInfoHeaderSize + view.paletteSize, view.bits, view.bitsSize);
    // Moves by the rounded size, not by the bytes copied, so that the end record starts on a word
    // boundary after an odd DIB.
    at += dibWords * 2;
    at = PutLe32(at, kEndRecordWords);
    PutLe16(at, kEndRecord);
    return true;
}
