/*
 * Puts a picture into the RTF output, either as hex data inside a \pict group or as a textual
 * reference. WritePictureReference chooses by the run's options. EmbedPicture goes by the file's
 * extension, loads the file whole and passes it to the metafile or bitmap path; both end in
 * OpenPicture, WriteHex and a closing brace. Each path checks its input before the first output,
 * so a refused picture leaves no half-open group.
 */
#include <cstdio>
#include <cstring>

#include "corvex/pictures/help_pictures.h"
#include "corvex/pictures/picture_files.h"
#include "corvex/pictures/picture_list.h"
#include "corvex/pictures/picture_unpack.h"
#include "corvex/writer/convert_help.h"

namespace {

constexpr uint32_t kHexBytesPerLine = 32;
// Bitmaps without a resolution are taken as 3840 pixels per metre.
constexpr int64_t kDefaultPixelsPerMetre = 3840;
// \picw and \pich are in 0.01 mm.
constexpr int64_t kHundredthsPerMetre = 100000;
constexpr int64_t kHundredthsPerInch = 2540;
constexpr uint32_t kMaxEmbeddedFile = kMaxPictureBytes + 64 * 1024;

enum EmbeddedKind { kEmbedNone, kEmbedMetafile, kEmbedBitmap };

// Only the text from the last dot counts, in all upper or all lower case: ".Wmf" is kEmbedNone.
EmbeddedKind KindOf(const char* name) {
    const char* dot = strrchr(name, '.');
    if (!dot)
        return kEmbedNone;
    if (strcmp(dot, ".WMF") == 0 || strcmp(dot, ".wmf") == 0)
        return kEmbedMetafile;
    if (strcmp(dot, ".BMP") == 0 || strcmp(dot, ".bmp") == 0)
        return kEmbedBitmap;
    return kEmbedNone;
}

bool ReadWholeFile(const char* path, HelpBytes* data) {
    FILE* file = fopen(path, "rb");
    if (!file)
        return false;
    bool read = fseek(file, 0, SEEK_END) == 0;
    long size = read ? ftell(file) : -1;
    // The size is checked against the limit before it is narrowed to 32 bits and allocated. A
    // short read counts as failure.
    read = size >= 0 && static_cast<unsigned long>(size) <= kMaxEmbeddedFile && fseek(file, 0, SEEK_SET) == 0 &&
           data->Allocate(static_cast<uint32_t>(size)) &&
           fread(data->Data(), 1, data->Size(), file) == data->Size();
    fclose(file);
    return read;
}

void WriteHex(RtfOutput* out, const uint8_t* data, uint32_t size) {
    static const char kDigits[] = "0123456789abcdef";
    // 64 digits, the newline and the NUL.
    char line[2 * kHexBytesPerLine + 2];
    for (uint32_t at = 0; at < size; at += kHexBytesPerLine) {
        // The last line may be shorter: 70 bytes give lines of 32, 32 and 6. Size 0 writes
        // nothing.
        uint32_t count = size - at < kHexBytesPerLine ? size - at : kHexBytesPerLine;
        for (uint32_t i = 0; i < count; ++i) {
            line[2 * i] = kDigits[data[at + i] >> 4];
            line[2 * i + 1] = kDigits[data[at + i] & 0x0F];
        }
        line[2 * count] = '\n';
        line[2 * count + 1] = '\0';
        out->Raw(line);
    }
}

// Leaves the group open; the caller writes the brace that closes it. Even two 20-character numbers
// make 69 bytes with the NUL, so the buffer holds any size.
void OpenPicture(RtfOutput* out, int64_t width, int64_t height) {
    char syntax[80];
    snprintf(syntax, sizeof syntax, "{\\pict\\wmetafile8\\picw%lld\\pich%lld\n", static_cast<long long>(width),
             static_cast<long long>(height));
    out->Raw(syntax);
}

bool EmbedMetafile(RtfOutput* out, const HelpBytes& file) {
    PlaceableView view;
    if (!ReadPlaceableMetafile(file.Data(), file.Size(), &view))
        return false;
    // Multiplied before dividing to keep the fraction of an inch: 720 units at 1440 per inch give
    // 720 * 2540 / 1440 = 1270, which is 12.7 mm.
    OpenPicture(out, (view.right - view.left) * kHundredthsPerInch / view.unitsPerInch,
                (view.bottom - view.top) * kHundredthsPerInch / view.unitsPerInch);
    WriteHex(out, view.data, view.dataSize);
    out->Raw("}");
    return true;
}

int64_t Hundredths(int32_t pixels, int32_t perMetre) {
    // The 64-bit constant widens the product. 384 pixels without a resolution give 384 * 100000 /
    // 3840 = 10000, or 100 mm.
    return pixels * kHundredthsPerMetre / (perMetre > 0 ? perMetre : kDefaultPixelsPerMetre);
}

bool EmbedBitmap(RtfOutput* out, const HelpBytes& file) {
    BitmapFileView view;
    HelpBytes metafile;
    if (!ReadBitmapFile(file.Data(), file.Size(), &view) || !BuildBitmapMetafile(view, &metafile))
        return false;
    OpenPicture(out, Hundredths(view.width, view.xPixelsPerMetre), Hundredths(view.height, view.yPixelsPerMetre));
    WriteHex(out, metafile.Data(), metafile.Size());
    out->Raw("}");
    return true;
}

}  // namespace

bool EmbedPicture(const ConverterContext* context, RtfOutput* out, const char* name) {
    EmbeddedKind kind = KindOf(name);
    char path[kMaxOutputName];
    // Without a picture list the name is taken relative to the current directory.
    snprintf(path, sizeof path, "%s%s", context->pictures ? context->pictures->directory : "", name);
    HelpBytes file;
    if (kind == kEmbedNone || !ReadWholeFile(path, &file))
        return false;
    return kind == kEmbedMetafile ? EmbedMetafile(out, file) : EmbedBitmap(out, file);
}

HelpStatus WritePictureReference(ConverterContext* context, RtfOutput* out, const char* name, char alignment,
                                 bool fromTopicData) {
    // A printed document cannot use a reference: a picture that cannot be
    // embedded (an SHG file, or one that cannot be read back) is left out
    // with a warning.
    if (context->options & kOptionEmbedPictures) {
        if (!EmbedPicture(context, out, name)) {
            HelpMessage message = {kMessagePictureLost, 0, 0, name};
            context->report->Warning(message);
        }
        return kHelpOk;
    }
    // Any letter but 'l' and 'r' becomes 'c'. A left-aligned picture from topic data thus opens
    // with "\{bmlwd ".
    if (alignment != kPictureLeft && alignment != kPictureRight)
        alignment = kPictureAsCharacter;
    // "\{bmcwd " and its NUL.
    char open[16];
    snprintf(open, sizeof open, "\\{bm%c%s ", alignment, fromTopicData ? "wd" : "");
    out->Raw(open);
    out->Text(name);
    out->Raw("\\}");
    return kHelpOk;
}
