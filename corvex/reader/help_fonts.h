#pragma once
// |FONT: face names and font descriptors, old (11 bytes) or new (42
// bytes, which set the context's new-descriptor flag). The counts, the
// offsets and every descriptor's face-name index are checked against the
// file before a table is built.

#include <cstdint>

#include "corvex/reader/help_bytes.h"
#include "corvex/reader/help_file.h"

enum FontFamily : uint8_t {
    kFamilyNone = 0,
    kFamilyModern = 1,
    kFamilyRoman = 2,
    kFamilySwiss = 3,
    kFamilyScript = 4,
    kFamilyDecor = 5,
};

enum FontAttribute : uint8_t {
    kFontBold = 1,
    kFontItalic = 2,
    kFontUnderline = 4,
};

// The longest face name a descriptor can name.
constexpr uint32_t kMaxFaceName = 32;

struct FontDescriptor {
    uint8_t attributes;
    uint8_t halfPoints;
    uint8_t family;
    uint8_t face;
    uint8_t foreground[3];
    uint8_t background[3];
};

struct FontTable {
    bool newDescriptors = false;
    HelpTable<FontDescriptor> fonts;
    HelpTable<uint32_t> faces;  // offsets in the pool
    HelpStringPool names;
};

// Reads |FONT (an empty table when there is none).
HelpStatus ReadFontTable(ConverterContext* context, FontTable* table);
// The face name of a descriptor, cut at its first ','.
const char* FontFaceName(const FontTable& table, const FontDescriptor& font);
