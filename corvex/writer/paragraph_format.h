#pragma once
// One paragraph of a topic: the paragraph information (alignment, spacing,
// indents, borders, tab stops) as RTF, then the text runs with the format
// codes between them (fonts, line breaks, tabs, pictures, hotspots). The
// format part is read through a ByteCursor: a structure that would reach
// past the record ends the paragraph instead of being read.

#include <cstdint>

#include "corvex/reader/byte_cursor.h"
#include "corvex/writer/topic_pass.h"

enum FormatCode : uint8_t {
    kCodeFont = 0x80,
    kCodeLine = 0x81,
    kCodeParagraph = 0x82,
    kCodeTab = 0x83,
    kCodePictureCharacter = 0x86,
    kCodePictureLeft = 0x87,
    kCodePictureRight = 0x88,
    kCodeHotspotEnd = 0x89,
    kCodeMacro = 0xC8,
    kCodeMacroPlain = 0xCC,
    kCodePopup = 0xE0,
    kCodeJump = 0xE1,
    kCodePopupPlain = 0xE6,
    kCodeJumpPlain = 0xE7,
    kCodePopupExternal = 0xEA,
    kCodeJumpExternal = 0xEB,
    kCodePopupExternalPlain = 0xEE,
    kCodeJumpExternalPlain = 0xEF,
    kCodeEnd = 0xFF,
};

// The text part of a record as the paragraphs consume it.
struct TextCursor {
    const char* at;
    uint32_t left;
};

// Writes the paragraph at the format cursor; answers the characters it
// counted (text and picture hotspots).
uint32_t WriteParagraph(TopicPass* pass, TextCursor* text, ByteCursor* format, bool nonScrolling, bool inTable);

// Opens the hotspot of a jump or popup code: with Jumps "\ul " (popup) or
// "\strike " (jump), and the hidden target (context name, ">window",
// "@file"; "%" first for codes without underline). False with warning 11
// when the structure is cut short.
bool MakeJumpTarget(TopicPass* pass, uint8_t code, ByteCursor* format);
