#pragma once
// The help project file (.HPJ) a help compiler rebuilds the help file
// from: [options] and the sections taken from |SYSTEM, then [Bitmaps],
// [Baggage] and [Map]. Every value from the help file is one line: its
// control characters (a CR or LF in a title would start a line of its own)
// are written as blanks. Baggage files and the icon are created new under
// their safe names (SafeOutputName), or under a numbered form of it
// ("~1" before the extension) when a file, the help file itself or an
// output of the run holds that name, and the project lists the name each
// got (OutputFiles::CreateNamed).

#include <cstdint>
#include <cstdio>

#include "corvex/reader/help_bytes.h"
#include "corvex/reader/help_file.h"

// The secondary windows in the order of their records; jumps name them by
// number.
struct SecondaryWindows {
    HelpTable<uint32_t> names;  // offsets in the pool
    HelpStringPool pool;
};

// The window record's layout: flags, type (10), name (9), caption (51),
// x, y, width, height, maximise (int16 each), colour (4), non-scrolling
// colour (4).
enum WindowFlag : uint16_t {
    kWindowName = 0x02,
    kWindowCaption = 0x04,
    kWindowX = 0x08,
    kWindowY = 0x10,
    kWindowWidth = 0x20,
    kWindowHeight = 0x40,
    kWindowMaximise = 0x80,
    kWindowColour = 0x100,
    kWindowRegionColour = 0x200,
};
constexpr uint32_t kWindowRecordSize = 90;

constexpr const char kIconFile[] = "ICON.ICO";

// The bytes up to the first NUL or `size`, control characters as blanks.
void WriteLineValue(FILE* file, const uint8_t* data, uint32_t size);

// "name=..." of one window record (shorter records read as if padded with
// zeros); a named window joins `windows`.
void WriteWindowLine(FILE* file, const uint8_t* data, uint32_t size, SecondaryWindows* windows);

// [options] with the option lines of |SYSTEM (title, copyright, contents,
// icon, citation) whatever their order there, then [Config], [Windows] and
// [GROUPS] with their records in file order: a help compiler takes an
// option only under [options]. `forPrint` leaves ICON.ICO unwritten.
HelpStatus WriteProjectOptions(ConverterContext* context, FILE* project, bool forPrint, SecondaryWindows* windows);
HelpStatus WriteBitmapsSection(ConverterContext* context, FILE* project);
HelpStatus WriteBaggageSection(ConverterContext* context, FILE* project);
// Reads |CTXOMAP (and |TOMAP for HC30) and writes [Map] when there is one.
HelpStatus WriteMapSection(ConverterContext* context, FILE* project);
