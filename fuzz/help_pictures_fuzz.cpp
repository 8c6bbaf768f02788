// Reads arbitrary bytes as a help file's picture file: every picture's
// header, palette, packed bits and hotspots must stay inside the input,
// the unpackers inside their capacity, and the BMP and metafiles built
// from them must read back. The first byte also selects a packing for the
// unpackers over the rest of the input.
#include <cstdlib>
#include <cstring>

#include "corvex/pictures/picture_files.h"
#include "corvex/pictures/picture_records.h"
#include "corvex/pictures/picture_unpack.h"

namespace {

constexpr uint32_t kRawCapacity = 1u << 16;
constexpr uint32_t kMostPictures = 64;

class CountingVisitor : public HotspotVisitor {
public:
    void ContextName(const char* name) override { length += strlen(name); }
    size_t length = 0;
};

void Unpack(uint8_t packing, PictureBytes packed, uint32_t capacity, HelpBytes* out, uint32_t* produced) {
    bool noMemory;
    if (!UnpackPicture(packing, packed.at, packed.size, capacity, out, produced, &noMemory))
        *produced = 0;
    if (*produced > capacity || out->Size() != capacity)
        abort();
}

// Reads the picture and unpacks its data; false when it is refused.
template <class Picture>
bool ReadAndUnpack(const uint8_t* data, uint32_t size, uint32_t offset,
                   bool (*read)(const uint8_t*, uint32_t, uint32_t, Picture*), Picture* picture, HelpBytes* out,
                   uint32_t* produced) {
    if (!read(data, size, offset, picture))
        return false;
    PictureBody body = BodyOf(*picture);
    CountingVisitor visitor;
    ReadHotspots(body.hotspots, &visitor);
    Unpack(body.packing, body.packed, body.capacity, out, produced);
    return true;
}

void Bitmap(const uint8_t* data, uint32_t size, uint32_t offset) {
    BitmapPicture picture;
    HelpBytes bits, file, metafile;
    uint32_t produced;
    if (!ReadAndUnpack(data, size, offset, ReadBitmapPicture, &picture, &bits, &produced) ||
        !BuildBitmapFile(picture, bits.Data(), 3840, 3840, &file))
        return;
    BitmapFileView view;
    if (!ReadBitmapFile(file.Data(), file.Size(), &view) || view.bitsSize != picture.imageSize)
        abort();
    BuildBitmapMetafile(view, &metafile);
}

void Metafile(const uint8_t* data, uint32_t size, uint32_t offset) {
    MetafilePicture picture;
    HelpBytes unpacked, file;
    uint32_t produced;
    if (!ReadAndUnpack(data, size, offset, ReadMetafilePicture, &picture, &unpacked, &produced))
        return;
    PlaceableView view;
    if (BuildPlaceableMetafile(picture.width, picture.height, unpacked.Data(), produced, &file) &&
        (!ReadPlaceableMetafile(file.Data(), file.Size(), &view) || view.dataSize != produced))
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > kMaxPictureBytes)
        return 0;
    uint32_t length = static_cast<uint32_t>(size);
    HelpBytes raw;
    uint32_t produced;
    Unpack(data[0] & 3, {data + 1, length - 1}, kRawCapacity, &raw, &produced);
    PictureFileHeader header;
    if (!ReadPictureFileHeader(data, length, &header) || !IsPictureMagic(header))
        return 0;
    for (uint32_t i = 0; i < header.count && i < kMostPictures; ++i) {
        uint32_t offset;
        if (!ReadPictureOffset(data, length, i, &offset))
            return 0;
        uint16_t kind = PictureKind(data, offset);
        if ((kind & 0xFF) == kPictureBitmap)
            Bitmap(data, length, offset);
        else if ((kind & 0xFF) == kPictureMetafile)
            Metafile(data, length, offset);
    }
    return 0;
}
