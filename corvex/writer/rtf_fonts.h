#pragma once
// The font table, colour table and font list of the RTF frame. Each font
// table entry is a group "{\fN\fFAMILY FACE;}" ("\fnil" when the family is
// unknown) so that every reader finds each face under its own number; the
// face name is escaped, ';' included. The colour table gives descriptor N
// the colour N, white written as black (text on white paper).

#include <cstdint>

#include "corvex/reader/help_fonts.h"
#include "corvex/writer/rtf_output.h"

// The longest font list entry: "\f%d\cf%d\fs%d" and the three switches.
constexpr uint32_t kMaxFontListEntry = 48;

// The RTF that selects descriptor `index` ("\f%d\cf%d\fs%d" with its half
// points, then "\b" or "\b0", "\i" or "\i0", "\ul" or "\ul0").
void FontListEntry(const FontTable& table, uint32_t index, char* out, uint32_t capacity);

// "{\fonttbl...}", "{\colortbl...}", the paper text (RTF syntax of our own)
// and, when `templatePath` is not null, the template reference.
void WriteFontTable(RtfOutput* out, const FontTable& table, const char* paper, const char* templatePath);
