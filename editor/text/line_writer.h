#pragma once
#include <cstdint>

#include "editor/text/line_loader.h"
#include "editor/text/text_line_source.h"

// Writes editor lines as a text file: CR LF between lines (none after the
// last), blanks turned back into tabs by the tab format, and the Ctrl+Z of
// the end-of-file mark after the last line. The bytes go to any sink, so the
// caller decides where the file is written (a temporary name beside the
// target, an archive member's stream).

class TextByteSink {
public:
    // All count bytes, or false.
    virtual bool Write(const uint8_t* bytes, int32_t count) = 0;

protected:
    ~TextByteSink() = default;
};

struct LineWriteOptions {
    int32_t tabFormat;     // kTabFormat*
    int32_t tabWidth;      // kTabWidthLowest..kTabWidthHighest
    bool endOfFileMark;
};

// False as soon as the sink refuses a write.
bool WriteTextLines(const TextLineSource& lines, const LineWriteOptions& options, TextByteSink& sink);
