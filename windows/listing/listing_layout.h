#pragma once
#include <cstdint>

#include "windows/columns/column_layout.h"
// The fixed-width text lines of a listing of entries, as the clipboard,
// the editor, the printer and text drags take them: a header line of
// column headings, then one line per entry, the columns in the window's
// visible order, each followed by one blank, trailing blanks trimmed. The
// variable columns are as wide as their widest field among the listed
// entries, so no field is ever cut or pushes the columns after it. Free of
// windows: the caller brings the entries' texts and the headings.

constexpr int32_t kListingNameWidthMin = 8;
constexpr int32_t kListingExtensionWidthMin = 4;
// Sizes are right-aligned in at least this many characters.
constexpr int32_t kListingSizeWidthMin = 9;
constexpr int32_t kListingPathWidthMin = 4;
constexpr int32_t kListingAttributesWidth = 4;
constexpr int32_t kListingDateWidth = 10;
constexpr int32_t kListingTimeWidth = 8;
// A directory writes this many characters of the directory marker text
// where a file's size ends, and the size heading stands there too; the
// reader of listing lines passes over the lines whose character
// kListingMarkerProbe counted from the marker column is '>' or 'e': the
// directories' and the header (the heading's last letter).
constexpr int32_t kListingMarkerLength = 10;
constexpr int32_t kListingMarkerProbe = 7;
// The columns of a listing that a reader looks at; kListingNoColumn when
// the layout does not show it.
constexpr int32_t kListingNoColumn = -1;

// The time columns' texts, in column order: creation date and time,
// modification date and time, access date and time.
constexpr int32_t kListingTimeTexts = 6;

// One entry as its line shows it. Name and path need no terminating zero;
// the time texts do.
struct ListingRow {
    const char* name;
    int32_t nameLength;
    bool isDirectory;
    int64_t size;        // a negative size (an entry being made) shows as 0
    int32_t attributes;  // the entry's attribute bits
    const char* times[kListingTimeTexts];
    const char* path;    // the entry's directory below the window's root
    int32_t pathLength;
};

// Names split into name and extension at their last '.', unless the entry
// is a directory or keepNamesWhole is set (as the window shows them).
struct ListingWidths {
    int32_t name, extension, size, path;
};
// The least widths; MeasureListingRow widens them to each row's fields.
ListingWidths LeastListingWidths();
void MeasureListingRow(const ListingRow& row, bool keepNamesWhole, ListingWidths* widths);

// Where each shown column of a line lies.
struct ListingColumns {
    int32_t count;
    int32_t codes[kMaxColumnPositions];  // ColumnCode
    int32_t starts[kMaxColumnPositions];
    int32_t widths[kMaxColumnPositions];
    int32_t nameColumn, extensionColumn, markerColumn;
    int32_t nameWidth, extensionWidth;
    // Characters a line buffer must hold: the longest line and its zero.
    int32_t lineRoom;
};
// The visible positions of the layout in order; the icon column takes no
// room.
void PlanListingColumns(const ColumnLayout& layout, const ListingWidths& widths, ListingColumns* columns);

// The column headings by ColumnCode (the icon's is not used), NUL-terminated.
struct ListingHeadings {
    const char* texts[kColumnCodeCount];
};

// Write a line into a buffer of columns.lineRoom characters and answer its
// length; the line ends in a zero and has no trailing blanks. A heading or
// field longer than its column is cut to it.
int32_t WriteListingHeader(const ListingColumns& columns, const ListingHeadings& headings, char* line);
int32_t WriteListingRow(const ListingColumns& columns, const ListingRow& row, bool keepNamesWhole,
                        const char* directoryMarker, char* line);
