/*
 * Works out how wide each dialog label column must be. The texts of kLabelGroupTexts are read in
 * one pass, and every kEnd closes a group and stores its widest text at the next index of
 * g_LabelWidths. A group's position in the table is therefore its index, so inserting or moving
 * one shifts the entries that dialogs read.
 */
#include "ui/startup/label_widths.h"

#include "foundation/text/rc_string.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "ui/drawing/ui_fonts.h"

int32_t g_LabelWidths[kLabelWidthCount];

namespace {

// Cannot clash with a text number, as those in the table are all positive.
constexpr int16_t kEnd = -1;

// The label groups in order, each ended by kEnd: a dialog's label column
// takes the widest of its group's texts.
constexpr int16_t kLabelGroupTexts[] = {
    161, kEnd, 163, kEnd, 322, kEnd, 343, kEnd, 359, kEnd, 494, kEnd, 9, kEnd, 369, kEnd,  // 0-7
    503, kEnd, 104, kEnd, 495, kEnd, 336, kEnd, 340, kEnd, 339, kEnd, 338, kEnd, 337, kEnd,  // 8-15
    496, kEnd, 95, 18, kEnd, 497, kEnd, 505, kEnd, 498, kEnd, 499, kEnd, 466, kEnd, 467, kEnd,  // 16-23
    568, 569, kEnd, 89, kEnd, 460, kEnd, 570, kEnd, 575, kEnd, 930, kEnd, 931, kEnd, 932, kEnd,  // 24-31
    1190, kEnd, 1192, kEnd, 1207, kEnd, 1216, kEnd, 1299, kEnd, 480, kEnd, 1426, kEnd, 2, kEnd,  // 32-39
    1573, kEnd, 1595, kEnd, 1149, kEnd, 1581, kEnd, 1606, 1607, kEnd, 1611, kEnd, 1606, 1423, kEnd, 1622, kEnd,  // 40-47
    1626, kEnd, 1629, kEnd, 1630, kEnd, 1631, kEnd, 1635, kEnd, 1773, kEnd, 1774, kEnd, 1775, kEnd,  // 48-55
    1829, kEnd, 1830, 1831, kEnd, 1854, kEnd, 1831, 1830, kEnd, 1855, kEnd, 1861, kEnd, 1862, kEnd, 1863, kEnd,  // 56-63
    1864, kEnd, 1865, kEnd, 762, kEnd, 1866, kEnd, 1867, kEnd, 1101, kEnd, 1949, kEnd, 1102, kEnd,  // 64-71
    1317, 2, 1570, kEnd, 1319, kEnd, 1454, kEnd, 238, kEnd, 1653, kEnd, 1150, 1155, kEnd, 1223, 1225, kEnd, 1771, kEnd,  // 72-79
    1950, kEnd, 314, kEnd, 1523, 2, kEnd, 191, kEnd, 1951, kEnd, 187, kEnd, 1952, kEnd, 883, kEnd,  // 80-87
    183, kEnd, 288, kEnd, 190, kEnd, 313, kEnd, 315, kEnd, 315, 331, kEnd, 344, kEnd, 349, kEnd,  // 88-95
    889, kEnd, 892, kEnd, 908, kEnd, 1953, kEnd, 954, kEnd, 1380, kEnd, 380, kEnd, 399, kEnd,  // 96-103
    1954, kEnd, 411, kEnd, 1955, kEnd, 1398, kEnd, 1360, kEnd, 1379, kEnd, 1399, kEnd, 1956, kEnd,  // 104-111
    133, 610, kEnd, 1017, kEnd, 1957, kEnd, 292, kEnd, 1341, kEnd, 1958, kEnd, 1361, kEnd, 1959, kEnd,  // 112-119
    1960, kEnd, 1961, kEnd, 1963, 1964, kEnd, 336, 338, 339, 340, kEnd, 620, kEnd, 610, kEnd, 133, 1580, kEnd, 1743, kEnd,  // 120-127
    1745, kEnd, 1885, kEnd, 1759, kEnd, 1967, kEnd, 1969, kEnd, 1872, kEnd,  // 128-133
};

constexpr int32_t CountGroups() {
    int32_t groups = 0;
    for (int16_t id : kLabelGroupTexts) groups += id == kEnd ? 1 : 0;
    return groups;
}
// Keeps the writes to g_LabelWidths in bounds. A group without its kEnd or one group too many
// fails the build, but two swapped groups would pass unnoticed.
static_assert(CountGroups() == kLabelWidthCount, "one group for each label width");

}  // namespace

void MeasureLabelWidths(HDC dc) {
    // Without a window font the texts are measured in whatever font dc already holds.
    HGDIOBJ previous = g_WindowFont ? SelectObject(dc, g_WindowFont) : nullptr;
    int32_t group = 0;
    int32_t widest = 0;
    for (int16_t id : kLabelGroupTexts) {
        if (id != kEnd) {
            const int32_t width = TextWidth(GetText(id), dc);
            if (width > widest) widest = width;
            continue;
        }
        // Group 17 holds texts 95 and 18: at widths of 60 and 82 its entry becomes 82, and widest
        // restarts at 0 for group 18.
        g_LabelWidths[group++] = widest;
        widest = 0;
    }
    if (previous) SelectObject(dc, previous);
}
