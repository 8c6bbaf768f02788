/*
 * Lays out entries as lines of text in fixed-width columns. A caller starts with
 * LeastListingWidths, widens the result with MeasureListingRow for each row, lets
 * PlanListingColumns turn the widths into positions, and then writes the header and rows into a
 * buffer of at least lineRoom characters. Measuring and writing have to use the same
 * keepNamesWhole, or names are split differently from the widths planned for them. Nothing is kept
 * between calls.
 */
#include "windows/listing/listing_layout.h"

#include <cstring>

#include "windows/entrylist/entry_row_texts.h"

namespace {

// The attribute bits of the four letters, in their order.
constexpr int32_t kAttributeBits[kListingAttributesWidth] = {0x01, 0x02, 0x04, 0x20};
constexpr char kAttributeLetters[kListingAttributesWidth] = {'R', 'H', 'S', 'A'};
constexpr char kAbsentAttribute = '-';

constexpr int64_t kNoPackedSize = -1;

// The size in plain digits (a negative size as 0).
int32_t SizeDigits(int64_t size, char* digits) {
    // The digits buffer needs kEntrySizeTextMax characters; the result is the number of digits in
    // it.
    return FormatEntrySizeText(size, kNoPackedSize, false, false, digits);
}

int32_t AtLeast(int32_t value, int32_t least) { return value < least ? least : value; }

// The width a column code takes, before its trailing blank.
int32_t ColumnWidth(int32_t code, const ListingWidths& widths) {
    switch (code) {
    case kColumnName: return widths.name;
    case kColumnExtension: return widths.extension;
    case kColumnSize: return widths.size;
    case kColumnAttributes: return kListingAttributesWidth;
    case kColumnCreationDate:
    case kColumnModificationDate:
    case kColumnAccessDate: return kListingDateWidth;
    case kColumnCreationTime:
    case kColumnModificationTime:
    case kColumnAccessTime: return kListingTimeWidth;
    case kColumnPath: return widths.path;
    // A width of 0 makes PlanListingColumns leave the code out of the listing.
    default: return 0;
    }
}

// Writes text (cut to width) into a field of width blanks.
void PutField(const char* text, int32_t length, int32_t width, char* field) {
    memset(field, ' ', size_t(width));
    if (length > width) length = width;
    if (length > 0) memcpy(field, text, size_t(length));
}

// Ends the line after its last non-blank character.
int32_t EndLine(char* line, int32_t length) {
    while (length > 0 && line[length - 1] == ' ') --length;
    // The zero goes after the last kept character, so the line needs one character more than the
    // length passed in.
    line[length] = '\0';
    return length;
}

// Texts of the size column that are not sizes (the directory marker, the
// heading) end where the sizes end, so their character kListingMarkerProbe
// lands at the marker column + kListingMarkerProbe however wide the column.
void PutMarkerAligned(const char* text, int32_t width, char* field) {
    memset(field, ' ', size_t(width));
    // Leaves exactly kListingMarkerLength - 1 characters at the right end, and longer text is cut
    // to them. The width must be at least that, or lead turns negative and the copy starts before
    // the field.
    const int32_t lead = width - (kListingMarkerLength - 1);
    const int32_t length = int32_t(strlen(text));
    const int32_t room = width - lead;
    memcpy(field + lead, text, size_t(length < room ? length : room));
}

void PutSize(const ListingRow& row, int32_t width, const char* directoryMarker, char* field) {
    if (row.isDirectory) {
        PutMarkerAligned(directoryMarker, width, field);
        return;
    }
    memset(field, ' ', size_t(width));
    char digits[kEntrySizeTextMax];
    const int32_t count = SizeDigits(row.size, digits);
    // Sizes are right-aligned: 1234 in a width of 10 starts at offset 6. A number wider than the
    // column leaves it blank instead of showing cut digits.
    if (count <= width) memcpy(field + width - count, digits, size_t(count));
}

// Fills kListingAttributesWidth characters without a terminating zero; attributes 0x21 give
// "R--A".
void PutAttributes(int32_t attributes, char* field) {
    for (int32_t i = 0; i < kListingAttributesWidth; ++i)
        field[i] = (attributes & kAttributeBits[i]) ? kAttributeLetters[i] : kAbsentAttribute;
}

const char* TimeText(const ListingRow& row, int32_t code) {
    // Valid only for the six date and time codes, which have to follow one another in the order of
    // the times array. A missing text is treated as empty.
    const char* text = row.times[code - kColumnCreationDate];
    return text ? text : "";
}

}  // namespace

ListingWidths LeastListingWidths() {
    return {kListingNameWidthMin, kListingExtensionWidthMin, kListingSizeWidthMin, kListingPathWidthMin};
}

// Widths only ever grow, so the rows can be measured in any order.
void MeasureListingRow(const ListingRow& row, bool keepNamesWhole, ListingWidths* widths) {
    const EntryNameParts parts = SplitEntryName(row.name, row.nameLength, row.isDirectory, keepNamesWhole);
    widths->name = AtLeast(widths->name, parts.nameLength);
    // The extension runs from extensionStart to the end of the name: with 10 characters and a
    // start of 7 it needs a width of 3.
    if (parts.extensionStart != kNoExtension)
        widths->extension = AtLeast(widths->extension, row.nameLength - parts.extensionStart);
    // Directories show the marker in place of a size, so their size does not widen the column.
    if (!row.isDirectory) {
        char digits[kEntrySizeTextMax];
        widths->size = AtLeast(widths->size, SizeDigits(row.size, digits));
    }
    widths->path = AtLeast(widths->path, row.pathLength);
}

void PlanListingColumns(const ColumnLayout& layout, const ListingWidths& widths, ListingColumns* columns) {
    *columns = {};
    // These stay at kListingNoColumn for a column that is hidden or not in the layout.
    columns->nameColumn = columns->extensionColumn = columns->markerColumn = kListingNoColumn;
    columns->nameWidth = widths.name;
    columns->extensionWidth = widths.extension;
    int32_t x = 0;
    // Columns follow the window's own order, so the listing matches what the user arranged.
    for (int32_t position = 0; position < layout.positionCount && position < kMaxColumnPositions; ++position) {
        const int32_t code = layout.codes[position];
        if (!layout.visible[position] || code == kNoColumn || code == kColumnIcon) continue;
        const int32_t width = ColumnWidth(code, widths);
        if (width <= 0) continue;
        const int32_t at = columns->count++;
        columns->codes[at] = code;
        columns->starts[at] = x;
        columns->widths[at] = width;
        if (code == kColumnName) columns->nameColumn = x;
        if (code == kColumnExtension) columns->extensionColumn = x;
        // The place where PutMarkerAligned starts its text, counted from the start of the line;
        // the two formulas have to agree.
        if (code == kColumnSize) columns->markerColumn = x + width - (kListingMarkerLength - 1);
        // One blank separates columns. Widths of 12, 3 and 10 start at 0, 13 and 17 and leave x at
        // 28.
        x += width + 1;
    }
    // The extra character is for the terminating zero, so the example needs 29 and a listing with
    // no columns still needs 1.
    columns->lineRoom = x + 1;
}

int32_t WriteListingHeader(const ListingColumns& columns, const ListingHeadings& headings, char* line) {
    int32_t length = 0;
    for (int32_t i = 0; i < columns.count; ++i) {
        const char* heading = headings.texts[columns.codes[i]];
        if (!heading) heading = "";
        // The size heading is placed like the directory marker so that both stand in the same
        // characters of the column.
        if (columns.codes[i] == kColumnSize)
            PutMarkerAligned(heading, columns.widths[i], line + columns.starts[i]);
        else
            PutField(heading, int32_t(strlen(heading)), columns.widths[i], line + columns.starts[i]);
        line[columns.starts[i] + columns.widths[i]] = ' ';
        length = columns.starts[i] + columns.widths[i] + 1;
    }
    // Without columns the length is still 0 and the result is an empty, terminated line.
    return EndLine(line, length);
}

int32_t WriteListingRow(const ListingColumns& columns, const ListingRow& row, bool keepNamesWhole,
                        const char* directoryMarker, char* line) {
    const EntryNameParts parts = SplitEntryName(row.name, row.nameLength, row.isDirectory, keepNamesWhole);
    int32_t length = 0;
    for (int32_t i = 0; i < columns.count; ++i) {
        const int32_t code = columns.codes[i], width = columns.widths[i];
        char* field = line + columns.starts[i];
        switch (code) {
        // Only the name part is written here; the extension appears in its own column, if that is
        // shown.
        case kColumnName: PutField(row.name, parts.nameLength, width, field); break;
        case kColumnExtension:
            if (parts.extensionStart == kNoExtension)
                PutField("", 0, width, field);
            else
                PutField(row.name + parts.extensionStart, row.nameLength - parts.extensionStart, width, field);
            break;
        case kColumnSize: PutSize(row, width, directoryMarker, field); break;
        case kColumnAttributes: PutAttributes(row.attributes, field); break;
        case kColumnPath: PutField(row.path, row.pathLength, width, field); break;
        // Just the date and time codes get here, because PlanListingColumns drops the icon and any
        // code without a width.
        default: {
            const char* text = TimeText(row, code);
            PutField(text, int32_t(strlen(text)), width, field);
            break;
        }
        }
        // Fills the gap before the next column; after the last column EndLine removes it again.
        field[width] = ' ';
        length = columns.starts[i] + width + 1;
    }
    return EndLine(line, length);
}
