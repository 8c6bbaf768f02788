#pragma once
// The frame every RTF file of a conversion starts with: the RTF header,
// the font and colour tables, the paper, the template reference, the style
// sheet and, for printing, the page header with the file's name, the help
// file's title and the page count. The texts that depend on the language
// come from the caller.

#include <cstdio>

#include "corvex/reader/help_fonts.h"
#include "corvex/writer/rtf_output.h"

// The longest title the page header shows.
constexpr unsigned kPageHeaderTitle = 72;

struct RtfFrameTexts {
    const char* paper;         // RTF syntax: the paper size
    const char* pageFooter;    // RTF syntax: "Page {\field...} of {\field...}"
    const char* templatePath;  // the Word template, or null for none
};

// The English texts.
extern const char kPaperEnglish[];
extern const char kPageOfPagesEnglish[];

struct RtfFrame {
    const FontTable* fonts;
    RtfFrameTexts texts;
    bool forPrint;
    const char* title;  // the help file's title, or null
};

// Writes the frame into `out`; without printing, the RTF file's name goes
// on a line of its own into the project file.
void WriteRtfHeader(const RtfFrame& frame, FILE* project, RtfOutput* out, const char* rtfName);
// Ends the document.
void CloseRtfFile(RtfOutput* out);
