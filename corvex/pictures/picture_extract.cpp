/*
 * Turns the picture files of a help file into .BMP, .WMF or .SHG files on disk. The two public
 * functions, one for internal files and one for pictures inside topic data, fill an Extraction and
 * hand it to RunExtraction. ExtractPictures then walks the pictures in the data, and ExtractOne
 * reads, unpacks and builds each one. All files go through WritePictureFile, which leaves the last
 * written name in the Extraction; the public functions register that name under the picture's
 * number. Damage, lack of memory and failed writes end the run, while odd formats only warn.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corvex/pictures/help_pictures.h"
#include "corvex/pictures/picture_files.h"
#include "corvex/pictures/picture_list.h"
#include "corvex/pictures/picture_records.h"
#include "corvex/pictures/picture_unpack.h"
#include "corvex/reader/help_contexts.h"
#include "corvex/writer/convert_help.h"
#include "corvex/writer/output_files.h"
#include "corvex/writer/output_names.h"

namespace {

constexpr const char kBitmapExtension[] = ".BMP";
constexpr const char kMetafileExtension[] = ".WMF";
constexpr const char kShgExtension[] = ".SHG";
constexpr const char kPicturePrefix[] = "bm";
constexpr const char kTopicPicturePrefix[] = "bmw";
constexpr const char kTopicFile[] = "|TOPIC";
// Printing output takes bitmaps without a resolution as 81 dots per inch.
constexpr uint32_t kPrintDefaultDpi = 81;
constexpr uint8_t kPackingShift = 8;

// State of one run. It only points at the data, the holder and the base name, so the caller keeps
// these alive until the run ends. An empty latest means that no file has been written.
struct Extraction {
    ConverterContext* context;
    const uint8_t* data;
    uint32_t size;
    const InternalFile* holder;  // named in a damage report
    const char* base;            // a safe name without directory
    char latest[kMaxOutputName];
};

// Passes each context name that ReadHotspots finds on to the converter's context.
class LearnContextNames : public HotspotVisitor {
public:
    explicit LearnContextNames(ConverterContext* context) : context_(context) {}
    void ContextName(const char* name) override { AddContextName(context_, name); }

private:
    ConverterContext* context_;
};

void Warn(ConverterContext* context, HelpMessageId id, long first, long second, const char* detail) {
    HelpMessage message = {id, first, second, detail};
    context->report->Warning(message);
}

HelpStatus CannotWrite(ConverterContext* context, const char* path) {
    HelpMessage message = {kMessageCannotWrite, 0, 0, path};
    context->report->Fatal(message);
    return kHelpFatal;
}

// Creates the file new in the run's picture directory (under a numbered
// name when a file already holds the one wanted) and remembers it; a file
// that cannot be created is reported and passed over, a failed write (a
// full disk) is fatal.
HelpStatus WritePictureFile(Extraction* run, const char* name, const uint8_t* data, uint32_t size, bool* written) {
    PictureList* list = run->context->pictures;
    *written = false;
    char made[kMaxOutputName];
    // The name really used comes back in made and may differ from the one wanted, so everything
    // below works with made.
    NamedWrite result = WriteNamedFile(run->context->outputs, list->directory, name, data, size, made, sizeof made);
    if (result == kNamedNotCreated) {
        char path[kMaxOutputName];
        snprintf(path, sizeof path, "%s%s", list->directory, name);
        Warn(run->context, kMessageCannotCreate, 0, 0, path);
        return kHelpOk;
    }
    char path[kMaxOutputName];
    snprintf(path, sizeof path, "%s%s", list->directory, made);
    // Remembered before the failed write is reported, so that a partly written file is in the list
    // too.
    if (!RememberCreatedFile(list, path))
        return ReportNoMemory(run->context);
    if (result == kNamedWriteFailed)
        return CannotWrite(run->context, path);
    // Set only after a whole write; a file that could not be created leaves the previous name
    // standing.
    snprintf(run->latest, sizeof run->latest, "%s", made);
    *written = true;
    return kHelpOk;
}

bool Option(const ConverterContext* context, uint32_t bit) {
    return (context->options & bit) != 0;
}

// Hotspots are read for their context names whether or not the picture
// is written; it is kept as an SHG file when they must survive.
bool KeepsHotspots(ConverterContext* context, PictureBytes hotspots) {
    if (hotspots.size == 0)
        return false;
    LearnContextNames learn(context);
    ReadHotspots(hotspots, &learn);
    return !Option(context, kOptionNoShg);
}

HelpStatus Unpack(Extraction* run, uint8_t packing, PictureBytes packed, uint32_t capacity, HelpBytes* out,
                  uint32_t* produced) {
    bool noMemory;
    if (UnpackPicture(packing, packed.at, packed.size, capacity, out, produced, &noMemory))
        return kHelpOk;
    // Both reports end the run, but a full memory must not be blamed on the help file.
    return noMemory ? ReportNoMemory(run->context) : ReportDamage(run->context, run->holder);
}

// A resolution of 0 stays 0 unless the output is for printing. The product is formed in 64 bits
// and capped at INT32_MAX, so it stays positive when read as a signed 32-bit value.
uint32_t PixelsPerMetre(const ConverterContext* context, uint32_t dpi) {
    if (dpi == 0 && Option(context, kOptionForPrint))
        dpi = kPrintDefaultDpi;
    uint64_t perMetre = static_cast<uint64_t>(dpi) * kMetresPerInchFactor;
    return perMetre > INT32_MAX ? INT32_MAX : static_cast<uint32_t>(perMetre);
}

// One bitmap or metafile: read and checked by `read`, its hotspots' names
// learned, and, unless they keep it for an SHG file, unpacked, turned
// into file bytes by `build` and written as base + index + extension.
template <class Picture, class Build>
HelpStatus ExtractOne(Extraction* run, uint32_t offset, uint32_t index, const char* extension,
                      bool (*read)(const uint8_t*, uint32_t, uint32_t, Picture*),
                      Build build, bool* written) {
    *written = false;
    Picture picture;
    if (!read(run->data, run->size, offset, &picture))
        return ReportDamage(run->context, run->holder);
    PictureBody body = BodyOf(picture);
    // Success with *written still false. If no other picture in the file is written either,
    // ExtractPictures copies the whole file as .SHG.
    if (KeepsHotspots(run->context, body.hotspots))
        return kHelpOk;
    HelpBytes data, file;
    uint32_t produced;
    if (Unpack(run, body.packing, body.packed, body.capacity, &data, &produced) != kHelpOk)
        return kHelpFatal;
    if (!build(picture, data, produced, &file))
        return ReportNoMemory(run->context);
    char name[kMaxOutputName];
    // The index follows the base directly: picture 0 of "bm12" becomes "bm120.BMP". Picture 20 of
    // "bm1" would get the same name, which is why the name written can be a numbered one.
    snprintf(name, sizeof name, "%s%u%s", run->base, index, extension);
    return WritePictureFile(run, name, file.Data(), file.Size(), written);
}

HelpStatus ExtractBitmap(Extraction* run, uint32_t offset, uint32_t index, bool* written) {
    // Bits the file leaves out stay zero: the bitmap keeps its full size.
    auto build = [run](const BitmapPicture& picture, const HelpBytes& bits, uint32_t, HelpBytes* file) {
        return BuildBitmapFile(picture, bits.Data(), PixelsPerMetre(run->context, picture.xDpi),
                               PixelsPerMetre(run->context, picture.yDpi), file);
    };
    return ExtractOne(run, offset, index, kBitmapExtension, ReadBitmapPicture, build, written);
}

HelpStatus ExtractMetafile(Extraction* run, uint32_t offset, uint32_t index, bool* written) {
    // Unlike a bitmap, a metafile has no fixed size to fill, so only the bytes really produced go
    // into the file.
    auto build = [](const MetafilePicture& picture, const HelpBytes& data, uint32_t produced, HelpBytes* file) {
        return BuildPlaceableMetafile(picture.width, picture.height, data.Data(), produced, file);
    };
    return ExtractOne(run, offset, index, kMetafileExtension, ReadMetafilePicture, build, written);
}

// Writes the data unchanged, under the base name without an index.
HelpStatus CopyPictureFile(Extraction* run) {
    char name[kMaxOutputName];
    snprintf(name, sizeof name, "%s%s", run->base, kShgExtension);
    bool written;
    return WritePictureFile(run, name, run->data, run->size, &written);
}

HelpStatus ExtractPictures(Extraction* run) {
    run->latest[0] = '\0';
    // Zeroed so that the warning below has defined magic bytes to show even when the header cannot
    // be read.
    PictureFileHeader header = {{0, 0}, 0};
    bool whole = ReadPictureFileHeader(run->data, run->size, &header);
    if (!whole || !IsPictureMagic(header)) {
        Warn(run->context, kMessagePictureMagic, static_cast<uint8_t>(header.magic[0]),
             static_cast<uint8_t>(header.magic[1]), nullptr);
        return CopyPictureFile(run);
    }
    bool any = false;
    for (uint32_t i = 0; i < header.count; ++i) {
        uint32_t offset;
        // Must succeed before PictureKind, which is given no size to check the offset against. A
        // bad offset ends the run even if earlier pictures were written.
        if (!ReadPictureOffset(run->data, run->size, i, &offset))
            return ReportDamage(run->context, run->holder);
        uint16_t kind = PictureKind(run->data, offset);
        // The low byte is the type and the high byte the packing: 0x0206 splits into type 6 and
        // packing 2.
        uint8_t type = static_cast<uint8_t>(kind);
        uint8_t packing = static_cast<uint8_t>(kind >> kPackingShift);
        bool written = false;
        HelpStatus status = kHelpOk;
        // Bitmaps allow packings up to kPackLz77RunLength, metafiles only up to kPackLz77.
        // Anything else gets a warning and the loop goes on to the next picture.
        if (type == kPictureBitmap && packing <= kPackLz77RunLength)
            status = ExtractBitmap(run, offset, i, &written);
        else if (type == kPictureMetafile && packing <= kPackLz77)
            status = ExtractMetafile(run, offset, i, &written);
        else
            Warn(run->context, kMessagePictureType, kind, 0, run->base);
        if (status != kHelpOk)
            return status;
        any = any || written;
    }
    // Nothing written can mean unknown types, kept hotspots, files that could not be created or a
    // count of 0; each falls back to the whole copy.
    return any ? kHelpOk : CopyPictureFile(run);
}

HelpStatus RunExtraction(Extraction* run) {
    // WritePictureFile uses the list without a null check, so it must exist by now. A list opened
    // earlier keeps its directory.
    if (!run->context->pictures && BeginPictures(run->context, "") != kHelpOk)
        return kHelpFatal;
    return ExtractPictures(run);
}

// The decimal digits after "bm"; false when there are none.
bool PictureNumber(const char* name, uint32_t* number) {
    const char* digits = name + strlen(kPicturePrefix);
    if (*digits < '0' || *digits > '9')
        return false;
    // Capped one below UINT32_MAX, the value that stands for no picture. Digits too large for the
    // type end at the same cap, as strtoul then returns its maximum.
    unsigned long value = strtoul(digits, nullptr, 10);
    *number = value > UINT32_MAX - 1 ? UINT32_MAX - 1 : static_cast<uint32_t>(value);
    return true;
}

}  // namespace

HelpStatus ExtractPictureFile(ConverterContext* context, const InternalFile* file, char* name, uint32_t capacity) {
    // Cleared first, so a fatal return leaves an empty name; the buffer needs room for at least
    // the NUL.
    name[0] = '\0';
    HelpBytes data;
    if (LoadInternalFile(context, file, &data) != kHelpOk)
        return kHelpFatal;
    const char* plain = file->name[0] == '|' ? file->name + 1 : file->name;
    char base[kMaxOutputName];
    SafeOutputName(plain, base, sizeof base);
    Extraction run = {context, data.Data(), data.Size(), file, base, {}};
    if (RunExtraction(&run) != kHelpOk)
        return kHelpFatal;
    uint32_t number;
    // Only the last file written is remembered: if "bm5" holds three bitmaps, number 5 leads to
    // the third. A name without digits after the prefix still gives files, but no number finds
    // them.
    if (run.latest[0] && PictureNumber(plain, &number) && !AddPictureName(context->pictures, number, run.latest))
        return ReportNoMemory(context);
    snprintf(name, capacity, "%s", run.latest);
    return kHelpOk;
}

HelpStatus ExtractTopicPicture(ConverterContext* context, const uint8_t* data, uint32_t size, uint32_t* number) {
    *number = UINT32_MAX;
    // The list must be open before NextPictureNumber reads it.
    if (!context->pictures && BeginPictures(context, "") != kHelpOk)
        return kHelpFatal;
    uint32_t next = NextPictureNumber(*context->pictures);
    char base[kMaxOutputName];
    // With next at 7 the base is "bmw7", and its first picture becomes "bmw70.BMP" or "bmw70.WMF".
    snprintf(base, sizeof base, "%s%u", kTopicPicturePrefix, next);
    // Damage in a topic's own picture is damage of |TOPIC.
    const InternalFile* topic = FindInternalFile(context, kTopicFile);
    // Stands in when |TOPIC is not found, so that a damage report still has a file to name. It
    // must live as long as run, which points at it.
    InternalFile named = {0, 0, {}};
    snprintf(named.name, sizeof named.name, "%s", kTopicFile);
    Extraction run = {context, data, size, topic ? topic : &named, base, {}};
    if (RunExtraction(&run) != kHelpOk)
        return kHelpFatal;
    // No file came out, so *number stays UINT32_MAX and nothing is registered under next.
    if (!run.latest[0])
        return kHelpOk;
    if (!AddPictureName(context->pictures, next, run.latest))
        return ReportNoMemory(context);
    *number = next;
    return kHelpOk;
}
