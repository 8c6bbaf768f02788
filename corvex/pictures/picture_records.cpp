/*
 * Turns the raw bytes of a picture file into checked headers and ranges. A caller takes an offset
 * from ReadPictureOffset, chooses by PictureKind, then calls the bitmap or metafile reader; these
 * rely on that offset having been checked. The results point into the file, so it must stay in
 * memory while they are used. ReadHotspots later walks a hotspot block on its own.
 */
#include "corvex/pictures/picture_records.h"

#include "corvex/pictures/picture_unpack.h"
#include "corvex/reader/byte_cursor.h"
#include "foundation/system/byte_order.h"

namespace {

constexpr uint32_t kOffsetSize = 4;
constexpr uint32_t kKindSize = 2;
constexpr uint32_t kPaletteEntrySize = 4;
constexpr uint32_t kMaxPaletteEntries = 256;
constexpr uint32_t kHotspotRecordSize = 15;

// A part of the file `offset` bytes from the picture's start, `size` long,
// that must lie inside the file.
bool PictureRange(const uint8_t* file, uint32_t fileSize, uint32_t picture, uint32_t offset, uint32_t size,
                  PictureBytes* range) {
    // Summed in 64 bits, so two large 32-bit values can't wrap back into the file. Testing the
    // start first keeps the subtraction from going below zero. An empty range right at the end of
    // the file passes.
    uint64_t start = static_cast<uint64_t>(picture) + offset;
    if (start > fileSize || size > fileSize - start)
        return false;
    range->at = file + start;
    range->size = size;
    return true;
}

bool IsBitDepth(uint16_t bits) {
    switch (bits) {
    case 1: case 4: case 8: case 16: case 24: case 32:
        return true;
    default:
        return false;
    }
}

// The cursor after the type and packing bytes of the picture.
ByteCursor PictureCursor(const uint8_t* file, uint32_t size, uint32_t offset, uint8_t* packing) {
    // Needs an offset ReadPictureOffset accepted: two bytes are then known to be there, which is
    // why the results of both reads are ignored.
    ByteCursor cursor = {file + offset, size - offset};
    uint8_t type;
    cursor.TakeU8(&type);
    cursor.TakeU8(packing);
    return cursor;
}

bool IsContextHotspot(uint16_t kind) {
    return kind == kHotspotPopup || kind == kHotspotJump || kind == kHotspotPopupHidden ||
           kind == kHotspotJumpHidden;
}

bool IsHotspotKind(uint16_t kind) {
    return kind == kHotspotMacro || kind == kHotspotMacroHidden || IsContextHotspot(kind);
}

}  // namespace

bool ReadPictureFileHeader(const uint8_t* file, uint32_t size, PictureFileHeader* header) {
    if (size < kPictureFileHeaderSize)
        return false;
    header->magic[0] = static_cast<char>(file[0]);
    header->magic[1] = static_cast<char>(file[1]);
    header->count = ReadLe16(file + 2);
    return true;
}

bool IsPictureMagic(const PictureFileHeader& header) {
    return header.magic[0] == 'l' && (header.magic[1] == 'p' || header.magic[1] == 'P');
}

bool ReadPictureOffset(const uint8_t* file, uint32_t size, uint32_t index, uint32_t* offset) {
    // Picture 2 has its offset at bytes 12 to 15. The 64-bit product keeps a huge index from
    // wrapping to a valid place.
    uint64_t at = kPictureFileHeaderSize + static_cast<uint64_t>(index) * kOffsetSize;
    if (at + kOffsetSize > size)
        return false;
    *offset = ReadLe32(file + at);
    return *offset <= size && size - *offset >= kKindSize;
}

uint16_t PictureKind(const uint8_t* file, uint32_t offset) {
    // Read little-endian, the type is the low byte: a bitmap (6) packed with LZ77 (2) gives
    // 0x0206.
    return ReadLe16(file + offset);
}

uint32_t PaletteEntries(uint16_t bitsPerPixel, uint32_t coloursUsed) {
    if (coloursUsed)
        return coloursUsed;
    // With no colours stated, 4 bits give 16 entries and 24 bits give none.
    return bitsPerPixel <= 8 ? 1u << bitsPerPixel : 0;
}

uint64_t BitmapStride(uint32_t width, uint16_t bitsPerPixel) {
    // Rounds up to whole 32-bit units: 10 pixels at 24 bits are 240 bits, so 8 units or 32 bytes.
    return (static_cast<uint64_t>(width) * bitsPerPixel + 31) / 32 * 4;
}

bool ReadBitmapPicture(const uint8_t* file, uint32_t size, uint32_t offset, BitmapPicture* picture) {
    ByteCursor cursor = PictureCursor(file, size, offset, &picture->packing);
    uint16_t planes;
    uint32_t important, packedSize, hotspotSize, dataOffset, hotspotOffset;
    // The calls stand in the order of the fields in the file, and || runs them left to right. The
    // compressed fields vary in length, so none can be skipped or reordered; `planes` and
    // `important` are read just to get past them.
    if (!TakeCompressedULong(&cursor, &picture->xDpi) || !TakeCompressedULong(&cursor, &picture->yDpi) ||
        !TakeCompressedUShort(&cursor, &planes) || !TakeCompressedUShort(&cursor, &picture->bitsPerPixel) ||
        !TakeCompressedULong(&cursor, &picture->width) || !TakeCompressedULong(&cursor, &picture->height) ||
        !TakeCompressedULong(&cursor, &picture->coloursUsed) || !TakeCompressedULong(&cursor, &important) ||
        !TakeCompressedULong(&cursor, &packedSize) || !TakeCompressedULong(&cursor, &hotspotSize) ||
        !cursor.TakeU32(&dataOffset) || !cursor.TakeU32(&hotspotOffset))
        return false;
    if (!IsBitDepth(picture->bitsPerPixel) || picture->width == 0 || picture->height == 0 ||
        picture->width > kMaxBitmapSide || picture->height > kMaxBitmapSide)
        return false;
    uint64_t image = BitmapStride(picture->width, picture->bitsPerPixel) * picture->height;
    // Bounds the output buffer before anything is allocated from these sizes, and makes the cast
    // below lossless.
    if (image > kMaxPictureBytes)
        return false;
    picture->imageSize = static_cast<uint32_t>(image);
    // Also keeps paletteEntries * 4 at 1024 or less, so that product can't overflow.
    uint32_t most = picture->bitsPerPixel <= 8 ? 1u << picture->bitsPerPixel : kMaxPaletteEntries;
    if (picture->coloursUsed > most)
        return false;
    picture->paletteEntries = PaletteEntries(picture->bitsPerPixel, picture->coloursUsed);
    // The palette follows the header directly and no field gives its place, so the cursor's
    // position after the last field serves as its offset.
    uint32_t headerSize = static_cast<uint32_t>(cursor.at - (file + offset));
    // Set first because with a hotspot size of 0 the offset is not looked at and nothing else
    // fills this range.
    picture->hotspots = {nullptr, 0};
    return PictureRange(file, size, offset, headerSize, picture->paletteEntries * kPaletteEntrySize,
                        &picture->palette) &&
           PictureRange(file, size, offset, dataOffset, packedSize, &picture->packed) &&
           (hotspotSize == 0 || PictureRange(file, size, offset, hotspotOffset, hotspotSize, &picture->hotspots));
}

bool ReadMetafilePicture(const uint8_t* file, uint32_t size, uint32_t offset, MetafilePicture* picture) {
    ByteCursor cursor = PictureCursor(file, size, offset, &picture->packing);
    uint32_t packedSize, hotspotSize, dataOffset, hotspotOffset;
    // Unlike in a bitmap, width and height are plain 16-bit values here, after a one-byte mapping
    // mode.
    if (!cursor.TakeU8(&picture->mappingMode) || !cursor.TakeU16(&picture->width) ||
        !cursor.TakeU16(&picture->height) || !TakeCompressedULong(&cursor, &picture->unpackedSize) ||
        !TakeCompressedULong(&cursor, &packedSize) || !TakeCompressedULong(&cursor, &hotspotSize) ||
        !cursor.TakeU32(&dataOffset) || !cursor.TakeU32(&hotspotOffset))
        return false;
    // The stated size becomes the capacity of the output buffer, hence the limit.
    if (picture->unpackedSize > kMaxPictureBytes)
        return false;
    picture->hotspots = {nullptr, 0};
    return PictureRange(file, size, offset, dataOffset, packedSize, &picture->packed) &&
           (hotspotSize == 0 || PictureRange(file, size, offset, hotspotOffset, hotspotSize, &picture->hotspots));
}

bool ReadHotspots(PictureBytes data, HotspotVisitor* visitor) {
    ByteCursor cursor = {data.at, data.size};
    uint8_t version;
    uint16_t count;
    uint32_t macroSize;
    if (!cursor.TakeU8(&version) || !cursor.TakeU16(&count) || !cursor.TakeU32(&macroSize))
        return false;
    // Two cursors move in step from here: `records` over the 15-byte records, `cursor` over the
    // strings, which begin after all records and the macro data.
    ByteCursor records = cursor;
    // This proves the whole record block is present, so the reads from `records` in the loop need
    // no check. The product is at most 65535 * 15, well within 32 bits.
    if (!cursor.Skip(static_cast<uint32_t>(count) * kHotspotRecordSize) || !cursor.Skip(macroSize))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t kind = 0;
        records.TakeU16(&kind);
        records.Skip(kHotspotRecordSize - 2);
        if (!IsHotspotKind(kind))
            return true;
        const char* name;
        const char* target;
        uint32_t length;
        // Every known kind has two strings. A macro's pair is read as well, though not handed on,
        // or the next hotspot would get the wrong strings.
        if (!cursor.TakeString(&name, &length) || !cursor.TakeString(&target, &length))
            return false;
        if (IsContextHotspot(kind))
            visitor->ContextName(target);
    }
    return true;
}
