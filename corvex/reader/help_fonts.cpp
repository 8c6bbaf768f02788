/*
 * Turns the internal file |FONT into a FontTable: a pool of face names plus one decoded descriptor
 * per font. ReadFontTable infers from the space available per record which of two layouts the file
 * uses, then decodes the descriptors to match. Its check of the face index is what lets
 * FontFaceName look a name up without a test of its own.
 */
#include "corvex/reader/help_fonts.h"

#include <cstring>

#include "foundation/system/byte_order.h"

namespace {

constexpr uint32_t kFontHeaderSize = 8;
constexpr uint32_t kShortFaceName = 20;
constexpr uint32_t kOldDescriptorSize = 11;
constexpr uint32_t kNewDescriptorSize = 42;
constexpr int32_t kBoldWeight = 500;

// The high four bits hold the Windows family code, so 0x20 is swiss; 0x30, zero and unknown codes
// become modern.
uint8_t NewFamily(uint8_t pitchAndFamily) {
    switch (pitchAndFamily & 0xF0) {
    case 0x10: return kFamilyRoman;
    case 0x20: return kFamilySwiss;
    case 0x40: return kFamilyScript;
    case 0x50: return kFamilyDecor;
    default: return kFamilyModern;
    }
}

FontDescriptor OldDescriptor(const uint8_t* d) {
    FontDescriptor font = {};
    font.attributes = d[0] & (kFontBold | kFontItalic | kFontUnderline);
    font.halfPoints = d[1];
    // Values above 5 have no FontFamily entry and fall back to kFamilyNone.
    font.family = d[2] <= kFamilyDecor ? d[2] : static_cast<uint8_t>(kFamilyNone);
    font.face = d[3];
    memcpy(font.foreground, d + 5, 3);
    memcpy(font.background, d + 8, 3);
    return font;
}

FontDescriptor NewDescriptor(const uint8_t* d) {
    FontDescriptor font = {};
    font.face = d[0];
    memcpy(font.foreground, d + 6, 3);
    memcpy(font.background, d + 9, 3);
    // The height is negative in logical units: half points are twice it.
    int32_t height = static_cast<int32_t>(ReadLe32(d + 12));
    // A height of -12 gives 24. The 64-bit product keeps the most negative 32-bit height from
    // overflowing when it is negated.
    font.halfPoints = static_cast<uint8_t>(-2 * static_cast<int64_t>(height));
    // The test is strict: weight 500 is not bold, 700 is.
    if (static_cast<int32_t>(ReadLe32(d + 28)) > kBoldWeight)
        font.attributes |= kFontBold;
    if (ReadLe32(d + 32))
        font.attributes |= kFontItalic;
    font.family = NewFamily(d[39]);
    return font;
}

}  // namespace

// Entries are appended and face indexes count from the table's start, so the table must come in
// empty.
HelpStatus ReadFontTable(ConverterContext* context, FontTable* table) {
    HelpBytes data;
    const InternalFile* file;
    HelpStatus status = LoadNamedFile(context, "|FONT", &data, &file);
    if (status != kHelpOk || !file)
        return status;
    const uint8_t* p = data.Data();
    uint32_t size = data.Size();
    if (size < kFontHeaderSize)
        return ReportDamage(context, file);
    uint32_t faceCount = ReadLe16(p);
    uint32_t fontCount = ReadLe16(p + 2);
    uint32_t descriptors = ReadLe16(p + 6);
    // The first two tests keep the subtractions below from wrapping; the last rejects fonts that
    // could not name a face.
    if (descriptors < kFontHeaderSize || descriptors > size || (fontCount && !faceCount))
        return ReportDamage(context, file);
    // Three names with the descriptors at 104 have (104 - 8) / 3 = 32 bytes apiece, more than 20,
    // so the long field is taken; at 68 they have 20 and the short one applies.
    uint32_t faceLength = faceCount && (descriptors - kFontHeaderSize) / faceCount > kShortFaceName ? kMaxFaceName
                                                                                                   : kShortFaceName;
    uint32_t descriptorSize =
        fontCount && (size - descriptors) / fontCount > kOldDescriptorSize ? kNewDescriptorSize : kOldDescriptorSize;
    // The face names lie just before the descriptors.
    if (static_cast<uint64_t>(faceCount) * faceLength > descriptors - kFontHeaderSize ||
        static_cast<uint64_t>(fontCount) * descriptorSize > size - descriptors)
        return ReportDamage(context, file);
    table->newDescriptors = descriptorSize == kNewDescriptorSize;
    context->newFontDescriptors = table->newDescriptors;
    // Counting back from the descriptors skips any gap after the header.
    const uint8_t* faces = p + descriptors - faceCount * faceLength;
    for (uint32_t i = 0; i < faceCount; ++i) {
        const uint8_t* name = faces + i * faceLength;
        uint32_t length = 0;
        // A name that fills its field has no NUL, so the field width must end the scan too.
        while (length < faceLength && name[length] && name[length] != ',')
            ++length;
        uint32_t at = table->names.Add(reinterpret_cast<const char*>(name), length);
        if (at == UINT32_MAX || !table->faces.Append(at))
            return ReportNoMemory(context);
    }
    for (uint32_t i = 0; i < fontCount; ++i) {
        const uint8_t* d = p + descriptors + i * descriptorSize;
        FontDescriptor font = table->newDescriptors ? NewDescriptor(d) : OldDescriptor(d);
        if (font.face >= faceCount)
            return ReportDamage(context, file);
        if (!table->fonts.Append(font))
            return ReportNoMemory(context);
    }
    return kHelpOk;
}

const char* FontFaceName(const FontTable& table, const FontDescriptor& font) {
    return table.names.At(table.faces[font.face]);
}
