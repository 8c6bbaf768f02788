/*
 * Turns the current font measures and the program's own texts into the sizes that window
 * descriptions, list columns and the status line are laid out with. Number and date columns
 * multiply a widest character by a character count; labels and letters are measured as text. The
 * functions keep no results, so sizes after a font change come only from calling them again.
 */
#include "windows/filewindow/file_window_metrics.h"

#include "foundation/text/text_table.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/menus/menu_build.h"
#include "ui/startup/dialog_metrics.h"
#include "ui/window/window_base.h"
#include "windows/columns/column_layout.h"
#include "windows/description/window_description.h"

namespace {

constexpr int32_t kFrameWidth = 2;
constexpr int32_t kSmallIconWidth = 16;
constexpr int32_t kStatusInset = 4;
constexpr int32_t kMinimumListRows = 4;
constexpr int32_t kDefaultListRows = 16;
constexpr int32_t kSizeDigits = 10;
constexpr int32_t kLargerUnitDigits = 7;
constexpr int32_t kDateCharacters = 8;
constexpr int32_t kTimeCharacters = 5;
// The menu bars of the directory and tree windows, as definitions whose
// top items are measured: no window is narrower than its menu bar.
constexpr int kDirectoryMenuBarText = 1962;
constexpr int kTreeMenuBarText = 1965;

// The text is copied into a counted string first, since GetTextBlockWidth measures that type.
int32_t WidthOf(const char* text) {
    AutoString measured(RcString{});
    measured->InitCStr(text);
    return GetTextBlockWidth(measured);
}

}  // namespace

int32_t TextLineHeight() { return g_FontMetrics.lineHeight; }

// Everything is reset before filling, so a field not set below is zero.
void FillFileWindowDescriptionMetrics(DescriptionMetrics* m) {
    const UiFontMetrics& f = g_FontMetrics;
    *m = DescriptionMetrics{};
    m->charWidth = f.widestDigit;
    m->frameWidth = kFrameWidth;
    m->directoryMenuBarWidth = MeasureMenuBarWidth(GetText(kDirectoryMenuBarText));
    m->treeMenuBarWidth = MeasureMenuBarWidth(GetText(kTreeMenuBarText));
    m->minimumListWidth = g_MinListWidth;
    m->minimumTreeWidth = g_MinListWidth;
    m->minimumExtensionWidth = WidthOf(ColumnName(kColumnExtension));
    m->columnGapWidth = f.blankWidth;
    // The four widths are 10 and 13 characters for plain and grouped sizes, 7 and 10 in the larger
    // unit; grouping adds room for three separators. At 8 pixels a character that is 80, 104, 56
    // and 80.
    for (int larger = 0; larger < 2; ++larger)
        for (int grouped = 0; grouped < 2; ++grouped)
            m->sizeColumnWidths[larger][grouped] =
                f.widestNumberChar * ((larger ? kLargerUnitDigits : kSizeDigits) + (grouped ? 3 : 0));
    m->dateColumnWidth = f.widestNumberChar * kDateCharacters;
    m->timeColumnWidth = f.widestNumberChar * kTimeCharacters;
    m->attributeColumnWidth = f.widestChar * kAttributeLetters;
    m->folderTreeColumnsWidth = m->dateColumnWidth + m->timeColumnWidth;
    // A list row is a text line plus 2 pixels, and four more text lines are added for the rest of
    // the window. With a line height of 16 the pitch is 18, the minimum 4 * 18 + 64 = 136 and the
    // default 16 * 18 + 64 = 352.
    const int32_t pitch = f.lineHeight + 2;
    m->directoryMinimumHeight = pitch * kMinimumListRows + 4 * f.lineHeight;
    m->treeMinimumHeight = m->directoryMinimumHeight;
    m->directoryDefaultHeight = pitch * kDefaultListRows + 4 * f.lineHeight;
    m->treeDefaultHeight = m->directoryDefaultHeight;
    m->folderTreeHeight = m->directoryDefaultHeight;
}

// Name and extension widths are the window's own, taken from its description; the rest follows
// from the fonts.
void FillColumnMetrics(const WindowDescription& description, ColumnMetrics* metrics) {
    const UiFontMetrics& f = g_FontMetrics;
    *metrics = ColumnMetrics{};
    metrics->gap = f.blankWidth;
    metrics->smallIconWidth = kSmallIconWidth;
    metrics->digitWidth = f.widestDigit;
    metrics->separatorWidth = WidthOf(":");
    for (int32_t code = 0; code < kColumnCodeCount; ++code) metrics->headerWidths[code] = WidthOf(ColumnName(code));
    const char* const letters[kAttributeLetters] = {"R", "H", "S", "A"};
    // Each letter is measured alone because letters differ in width in a proportional font.
    for (int32_t i = 0; i < kAttributeLetters; ++i) metrics->attributeLetterWidths[i] = WidthOf(letters[i]);
    metrics->absentAttributeWidth = WidthOf("-");
    metrics->nameWidth = description.nameWidth;
    metrics->extensionWidth = description.extWidth;
    metrics->sizeColumnWidth = description.SizeColumnWidth(CurrentDescriptionMetrics());
}

StatusLineMetrics MeasureStatusLine() {
    StatusLineMetrics m = {};
    m.directoriesLabelWidth = GetTextBlockWidth(GetText(kTextStatusDirectoriesWide));
    m.filesLabelWidth = GetTextBlockWidth(GetText(kTextStatusFilesWide));
    m.digitWidth = g_FontMetrics.widestDigit;
    m.gap = g_FontMetrics.blankWidth;
    m.leftInset = kStatusInset;
    m.rightInset = kStatusInset;
    // The measured unit includes its trailing blank, so the gap behind it is part of the width.
    m.sizeUnitWidth = WidthOf("KB ");
    // The ratio gets room for two digits and the percent sign.
    m.ratioWidth = WidthOf("99%");
    return m;
}
