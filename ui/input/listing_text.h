#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The payload of a drag of text lines: the lines (RcString*), and where a
// file listing's lines keep their name, extension and directory marker, so
// that a receiver can turn listing lines back into file names. Plain text
// (the editor's, the viewer's, text from other programs) has no columns.

struct CountedList;

constexpr int32_t kNoListingColumn = -1;
// A directory's line holds '>' or 'e' here, counted from the marker column.
constexpr int32_t kListingMarkerProbeOffset = 7;

struct ListingText {
    int32_t nameColumn;  // kNoListingColumn for plain text
    int32_t extensionColumn;
    int32_t markerColumn;
    int32_t nameWidth, extensionWidth;
    CountedList* lines;  // owned

    // Takes over the lines.
    void Init(CountedList* textLines, int32_t name, int32_t extension, int32_t marker, int32_t nameFieldWidth,
              int32_t extensionFieldWidth);
    void InitPlain(CountedList* textLines);
    bool HasColumns() const { return nameColumn >= 0 && extensionColumn >= 0 && markerColumn >= 0; }
    int32_t LineCount() const;
    // The line (from 0); the shared empty text out of range.
    const RcString& LineAt(int32_t index) const;
    // The file name a listing line names: its name and extension fields
    // without trailing blanks, joined by the extension separator (the name
    // alone when the extension is empty). The empty text for an empty line,
    // a directory's line, a line of plain text and out of range. A new
    // string.
    [[nodiscard]] RcString GetFileName(int32_t index) const;
    // Hands the lines over; the record then has none.
    [[nodiscard]] CountedList* TakeLines();
    // Frees the lines in a task of their own (a long list takes a while).
    void FreeLinesLater();
};

// A new record over the lines (taken over), with or without columns.
[[nodiscard]] ListingText* NewListingText(CountedList* lines, int32_t nameColumn, int32_t extensionColumn,
                                          int32_t markerColumn, int32_t nameWidth, int32_t extensionWidth);
// Frees the record; its lines go later (null is ignored).
void DeleteListingText(ListingText* text);
