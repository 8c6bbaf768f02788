/*
 * Gives pictures their file names by number and writes the RTF reference to a picture, or the
 * picture itself when printing. The help file's own pictures are counted once at construction;
 * those from topic data take the numbers after them.
 */
#include "corvex/writer/topic_pictures.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {
constexpr const char kPictureFilePrefix[] = "|bm";
constexpr const char kEmbeddedPrefix[] = "bmw";
// Picture numbers above this would be no picture a help file holds.
constexpr uint32_t kMaxPictures = 0xFFFF;
}  // namespace

InternalPictureNames::InternalPictureNames(const ConverterContext* context) {
    char name[16];
    // Counting stops at the first gap: |bm0, |bm1 and |bm3 give 2.
    while (count_ < kMaxPictures) {
        snprintf(name, sizeof name, "%s%u", kPictureFilePrefix, count_);
        if (!FindInternalFile(context, name))
            break;
        ++count_;
    }
}

bool InternalPictureNames::Name(uint32_t number, char* out, uint32_t capacity) {
    if (number >= count_ + embedded_)
        return false;
    if (number < count_)
        snprintf(out, capacity, "bm%u.BMP", number);
    else
        snprintf(out, capacity, "%s%u.BMP", kEmbeddedPrefix, number - count_);
    return true;
}

long InternalPictureNames::AddEmbedded(const uint8_t*, uint32_t, bool realPass) {
    if (!realPass)
        return -1;
    // With 3 counted pictures the first embedded one gets number 3, which Name turns into
    // bmw0.BMP.
    return static_cast<long>(count_ + embedded_++);
}

bool InternalPictureNames::Embed(RtfOutput*, const char*) {
    return false;
}

void WritePictureReference(TopicPictures* pictures, RtfOutput* out, bool forPrint, const char* name, char alignment,
                           bool fromTopicData) {
    const char* dot = strrchr(name, '.');
    // Only the first letter after the last dot counts, in either case.
    bool hotspotPicture = dot && toupper(static_cast<unsigned char>(dot[1])) == 'S';
    if (forPrint && !hotspotPicture && pictures->Embed(out, name))
        return;
    char open[16];
    snprintf(open, sizeof open, "\\{bm%c%s ", alignment, fromTopicData ? "wd" : "");
    out->Raw(open);
    out->Text(name);
    out->Raw("\\}");
}
