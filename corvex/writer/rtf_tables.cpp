/*
 * Converts one table row of a topic to RTF. The column layout is read completely before anything
 * is written, so a record cut short there leaves no half-open group. Then the row definition goes
 * out, and the cells follow as paragraphs that WriteParagraph takes from the same text and format
 * cursors.
 */
#include "corvex/writer/rtf_tables.h"

namespace {

constexpr uint32_t kRelativeScale = 0x7FFF;
// A cell starts with its column and four more bytes.
constexpr uint32_t kCellHeader = 5;
// Fewer format bytes than a cell header and the least paragraph end the row.
constexpr uint32_t kLeastCell = 13;
constexpr uint8_t kMaxColumns = 64;

struct Column {
    long width;
    long gap;
};

// The column pairs, relative ones scaled to the table width.
bool ReadColumns(ByteCursor* format, uint8_t count, uint8_t type, uint16_t tableWidth, Column* columns) {
    for (uint8_t i = 0; i < count; ++i) {
        uint16_t width, gap;
        if (!format->TakeU16(&width) || !format->TakeU16(&gap))
            return false;
        columns[i].width = width;
        columns[i].gap = gap;
        if (type == kTableRelative) {
            // Relative sizes are fractions of the table width, with 0x7FFF as the whole: a width
            // of 16383 in a table of 9000 gives 4499, rounded down.
            columns[i].width = static_cast<long>(width) * tableWidth / kRelativeScale;
            columns[i].gap = static_cast<long>(gap) * tableWidth / kRelativeScale;
        }
    }
    return true;
}

void WriteRowDefinition(TopicPass* pass, const Column* columns, uint8_t count, uint8_t type) {
    RtfOutput* out = pass->out;
    out->Raw("{\\pard\\trowd\\intbl");
    if (type == kTableRelative)
        out->Raw("\\trqc");
    long gap = count > 1 ? columns[1].gap : 0;
    out->Control("\\trgaph", gap);
    // The digit appended to the number multiplies it by ten: a gap of 12 becomes \trgaph120.
    out->Raw("0");
    // In a relative table with gaps 20 and 40 and a first width of 100, the edge starts at 0,
    // \trleft gets -200 and the first \cellx 1400.
    long edge = columns[0].gap - gap / 2;
    out->Control("\\trleft", edge - gap / 2);
    out->Raw("0");
    for (uint8_t i = 0; i < count; ++i) {
        edge += columns[i].width + gap;
        if (type == kTableRelative) {
            out->Control("\\cellx", edge);
            out->Raw("0");
        } else {
            out->Control("\\cellx", type == kTableAbsolute ? edge * 10 : edge);
        }
    }
    out->Raw(" ");
}

}  // namespace

void WriteTableRow(TopicPass* pass, TextCursor* text, ByteCursor* format, bool nonScrolling) {
    uint8_t count, type;
    uint16_t tableWidth = 0;
    if (!format->TakeU8(&count) || !format->TakeU8(&type))
        return;
    if (type != kTableRelative && type != kTableAbsolute && type != kTableAbsoluteFine) {
        pass->Warn(kMessageTableFormat);
        return;
    }
    Column columns[kMaxColumns];
    if (count == 0 || count > kMaxColumns || (type == kTableRelative && !format->TakeU16(&tableWidth)) ||
        !ReadColumns(format, count, type, tableWidth, columns))
        return;
    WriteRowDefinition(pass, columns, count, type);
    int column = -1;
    // The length test comes first because it covers the reads at offsets 0 and 5. A column number
    // outside the row ends the loop as well.
    while (format->left >= kLeastCell && format->at[0] < count && format->at[kCellHeader] != kCodeEnd &&
           !pass->failed) {
        // A cell is closed only when the column changes, so successive paragraphs of one column
        // share it. Columns 0, 0, 1 give one \cell here, and the last cell is closed after the
        // loop.
        if (column >= 0 && format->at[0] != column)
            pass->out->Raw("\\cell ");
        column = format->at[0];
        format->Skip(kCellHeader);
        WriteParagraph(pass, text, format, nonScrolling, true);
    }
    pass->out->Raw("\\cell\\row\\pard}\n");
}
