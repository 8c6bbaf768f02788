/*
 * Turns a help file's font descriptors into RTF, both as the tables at the head of a document and
 * as the codes that switch to one font. A descriptor's position is its number everywhere, so the
 * two loops over the table must keep its order for the \f and \cf numbers to match.
 */
#include "corvex/writer/rtf_fonts.h"

#include <cstdio>

namespace {

const char* FamilyWord(uint8_t family) {
    switch (family) {
    case kFamilyModern: return "modern";
    case kFamilyRoman: return "roman";
    case kFamilySwiss: return "swiss";
    case kFamilyScript: return "script";
    case kFamilyDecor: return "decor";
    default: return "nil";
    }
}

bool IsWhite(const uint8_t* rgb) {
    return rgb[0] == 0xFF && rgb[1] == 0xFF && rgb[2] == 0xFF;
}

}  // namespace

void FontListEntry(const FontTable& table, uint32_t index, char* out, uint32_t capacity) {
    const FontDescriptor& font = table.fonts[index];
    snprintf(out, capacity, "\\f%u\\cf%u\\fs%u%s%s%s", index, index, font.halfPoints,
             (font.attributes & kFontBold) ? "\\b" : "\\b0", (font.attributes & kFontItalic) ? "\\i" : "\\i0",
             (font.attributes & kFontUnderline) ? "\\ul" : "\\ul0");
}

void WriteFontTable(RtfOutput* out, const FontTable& table, const char* paper, const char* templatePath) {
    char syntax[64];
    out->Raw("{\\fonttbl");
    for (uint32_t i = 0; i < table.fonts.Count(); ++i) {
        snprintf(syntax, sizeof syntax, "\n{\\f%u\\f%s ", i, FamilyWord(table.fonts[i].family));
        out->Raw(syntax);
        out->Name(FontFaceName(table, table.fonts[i]));
        out->Raw(";}");
    }
    // No empty entry comes first, so the first descriptor's colour is number 0, as \cf0 expects.
    out->Raw("}\n{\\colortbl\n");
    for (uint32_t i = 0; i < table.fonts.Count(); ++i) {
        const uint8_t* rgb = table.fonts[i].foreground;
        uint8_t black[3] = {0, 0, 0};
        const uint8_t* colour = IsWhite(rgb) ? black : rgb;
        snprintf(syntax, sizeof syntax, "\\red%u\\green%u\\blue%u;\n", colour[0], colour[1], colour[2]);
        out->Raw(syntax);
    }
    out->Raw("}\n ");
    out->Raw(paper);
    out->Raw(" ");
    if (templatePath) {
        out->Raw("{\\*\\template ");
        out->Text(templatePath);
        out->Raw("}");
    }
}
