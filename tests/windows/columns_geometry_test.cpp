// Where a file window's columns lie: the pads, each column's width rule,
// hidden columns, the path column and the grips over the column edges.
#include <gtest/gtest.h>

#include <algorithm>

#include "windows/columns/column_geometry.h"

namespace {

constexpr int32_t H = kColumnHidden;

// A gap of 7 makes the outer pad (7 + 1) / 2 + 6 = 10, which a pad of half
// the gap rounded down would miss.
const ColumnMetrics kMetrics = {
    7,                                             // gap
    16,                                            // small icon
    6,                                             // digit
    3,                                             // separator
    {0, 30, 50, 25, 55, 40, 30, 62, 63, 64, 65, 28},  // headers by code
    {7, 6, 8, 7},                                  // attribute letters
    5,                                             // absent attribute
    100,                                           // name
    20,                                            // extension
    70,                                            // size column
};

// Wide digits and a wide letter: the contents decide the widths.
const ColumnMetrics kWideMetrics = {
    8, 16, 20, 3, {0, 30, 50, 25, 55, 40, 30, 62, 63, 64, 65, 28}, {7, 30, 8, 7}, 5, 100, 20, 70,
};

ColumnGeometry Compute(const ColumnMetrics& metrics, uint32_t firstWord, uint32_t secondWord, int32_t positionCount) {
    ColumnLayout layout;
    DecodeColumnLayout(firstWord, secondWord, positionCount, &layout);
    ColumnGeometry geometry;
    ComputeColumns(metrics, layout, &geometry);
    return geometry;
}

struct GeometryCase {
    const char* name;
    const ColumnMetrics* metrics;
    uint32_t firstWord, secondWord;
    int32_t positionCount;
    int32_t x[kColumnCodeCount];
    int32_t width[kColumnCodeCount];
    const char* rightOfPath;  // one '1' or '0' per code
    int32_t nameMinimum, extensionMinimum;
    bool pathShown, extensionFollowsName;
    int32_t total;
    GripRange nameGrip, extensionGrip;
};

//   code:                icon name ext size attr cdate ctime mdate mtime adate atime path
const GeometryCase kCases[] = {
    // Every column of a multi-directory window, in the default order: the
    // icon has no pad, the path (last) no width.
    {"all visible", &kMetrics, 0x58743210, 0x0000BA96, 12,
     {0, 23, 130, 186, 263, 461, 522, 324, 392, 571, 641, 712},
     {23, 107, 56, 77, 61, 61, 49, 68, 69, 70, 71, 0},
     "000000000000", 36, 56, true, true, 705, {129, 132}, {185, 188}},
    // The name alone, first and last at once, takes the outer pad; the row
    // ends with the name's text, its trailing gap dropped.
    {"name alone", &kMetrics, 0x58743210, 0x0FFDBA96, 12,
     {H, 0, H, H, H, H, H, H, H, H, H, H},
     {0, 107, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     "000000000000", 40, 0, false, false, 100, {99, 102}, {H, H}},
    // The path after the icon: the columns after it start where it starts
    // and are marked to move right; the hidden size is not marked.
    {"path before the name", &kMetrics, 0x654321B0, 0x0FD0A987, 12,
     {0, 23, 130, H, 186, H, H, H, H, H, H, 23},
     {23, 107, 56, 0, 65, 0, 0, 0, 0, 0, 0, 0},
     "011010000000", 36, 56, true, true, 244, {129, 132}, {185, 188}},
    // The extension first (outer pad in its minimum), the name after it,
    // the attributes last (outer pad, header wider than the cells).
    {"extension before the name", &kMetrics, 0x76530412, 0x07F80A98, 11,
     {H, 60, 0, H, 167, H, H, H, H, H, H, H},
     {0, 107, 60, 0, 65, 0, 0, 0, 0, 0, 0, 0},
     "000000000000", 36, 60, false, false, 225, {166, 169}, {59, 62}},
    // A hidden column between them does not part the name and extension.
    {"hidden column between name and extension", &kMetrics, 0x76540231, 0x07FA0A98, 11,
     {H, 0, 107, H, H, H, H, H, H, H, H, H},
     {0, 107, 60, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     "000000000000", 40, 60, false, true, 160, {106, 109}, {159, 162}},
    // A visible column between them does.
    {"visible column between name and extension", &kMetrics, 0x76540231, 0x07F80A98, 11,
     {H, 0, 184, 107, H, H, H, H, H, H, H, H},
     {0, 107, 60, 77, 0, 0, 0, 0, 0, 0, 0, 0},
     "000000000000", 40, 60, false, false, 237, {106, 109}, {236, 239}},
    // Three digits wider than the extension header, attribute cells of the
    // widest letter, dates and times as wide as their digits.
    {"contents wider than headers", &kWideMetrics, 0x53087421, 0x0FE0BA96, 12,
     {H, 0, 108, H, 174, H, H, 302, 476, H, H, H},
     {0, 108, 66, 0, 128, 0, 0, 174, 134, 0, 0, 0},
     "000000000000", 40, 66, false, true, 602, {107, 110}, {173, 176}},
    // Nothing visible: no width at all.
    {"nothing visible", &kMetrics, 0x58743210, 0x0FFFBA96, 12,
     {H, H, H, H, H, H, H, H, H, H, H, H},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     "000000000000", 0, 0, false, false, 0, {H, H}, {H, H}},
};

TEST(ComputeColumns, PlacesEveryVisibleColumnByItsWidthRule) {
    for (const GeometryCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const ColumnGeometry geometry = Compute(*c.metrics, c.firstWord, c.secondWord, c.positionCount);
        for (int32_t code = 0; code < kColumnCodeCount; ++code) {
            EXPECT_EQ(c.x[code], geometry.x[code]) << ColumnName(code) << " x";
            EXPECT_EQ(c.width[code], geometry.width[code]) << ColumnName(code) << " width";
            EXPECT_EQ(c.rightOfPath[code] == '1', geometry.rightOfPath[code]) << ColumnName(code) << " right of path";
        }
        EXPECT_EQ(c.nameMinimum, geometry.nameMinimumWidth);
        EXPECT_EQ(c.extensionMinimum, geometry.extensionMinimumWidth);
        EXPECT_EQ(c.pathShown, geometry.pathShown);
        EXPECT_EQ(c.extensionFollowsName, geometry.extensionFollowsName);
        EXPECT_EQ(c.total, geometry.totalWidth);
        EXPECT_EQ(c.nameGrip.left, geometry.nameGrip.left);
        EXPECT_EQ(c.nameGrip.right, geometry.nameGrip.right);
        EXPECT_EQ(c.extensionGrip.left, geometry.extensionGrip.left);
        EXPECT_EQ(c.extensionGrip.right, geometry.extensionGrip.right);
    }
}

TEST(ComputeColumns, RowsOfTheNameAloneAreAsWideAsTheNameColumn) {
    // The column holds the name's text and its gap, at least its minimum
    // (outer pad 10 + header 30); the row ends where the text ends.
    const struct {
        int32_t nameWidth;
        int32_t columnWidth, total;
    } cases[] = {
        {1, 40, 33},
        {33, 40, 33},
        {34, 41, 34},
        {100, 107, 100},
        {400, 407, 400},
    };
    for (const auto& c : cases) {
        ColumnMetrics metrics = kMetrics;
        metrics.nameWidth = c.nameWidth;
        const ColumnGeometry geometry = Compute(metrics, 0x58743210, 0x07FD0A96, kDirectoryLayoutPositions);
        EXPECT_EQ(0, geometry.x[kColumnName]) << c.nameWidth;
        EXPECT_EQ(c.columnWidth, geometry.width[kColumnName]) << c.nameWidth;
        EXPECT_EQ(c.total, geometry.totalWidth) << c.nameWidth;
        EXPECT_EQ(c.total - 1, geometry.nameGrip.left) << "the grip stands on the row's end";
    }
}

TEST(ComputeColumns, AttributeCellsAreAsWideAsTheWidestLetterOrTheAbsentText) {
    // Between other columns the header needs pad 6 + 55 = 61; four cells
    // and the gap of 7 pass it from cells of 14 on.
    const struct {
        int32_t letters[kAttributeLetters];
        int32_t absent;
        int32_t cell, columnWidth;
    } cases[] = {
        {{7, 6, 8, 7}, 5, 8, 61},
        {{7, 6, 8, 13}, 5, 13, 61},
        {{7, 6, 8, 7}, 14, 14, 63},
        {{20, 6, 8, 7}, 5, 20, 87},
    };
    for (const auto& c : cases) {
        ColumnMetrics metrics = kMetrics;
        std::copy(c.letters, c.letters + kAttributeLetters, metrics.attributeLetterWidths);
        metrics.absentAttributeWidth = c.absent;
        const ColumnGeometry geometry = Compute(metrics, 0x58743210, 0x00000A96, kDirectoryLayoutPositions);
        EXPECT_EQ(c.cell, geometry.attributeCellWidth) << c.cell;
        EXPECT_EQ(c.columnWidth, geometry.width[kColumnAttributes]) << c.cell;
    }
}

}  // namespace
