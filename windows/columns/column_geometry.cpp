/*
 * Turns a column layout and a set of measured widths into the pixel positions of one row.
 * ComputeColumns resets the geometry, finds the first and last visible positions, then walks left
 * to right and asks ColumnWidth for each width. ColumnWidth reads and writes the same geometry, so
 * the attribute cell width has to be set before the walk. The total width and the grips come last
 * because they need the finished positions.
 */
#include "windows/columns/column_geometry.h"

#include <algorithm>

namespace {

constexpr int32_t kInnerPad = 6;
constexpr int32_t kDateDigits = 8;
constexpr int32_t kTimeDigits = 6;
constexpr int32_t kDateTimeSeparators = 2;

const GripRange kHiddenGrip = {kColumnHidden, kColumnHidden};

int32_t AttributeCellWidth(const ColumnMetrics& metrics) {
    int32_t cell = metrics.absentAttributeWidth;
    for (int32_t width : metrics.attributeLetterWidths) cell = std::max(cell, width);
    return cell;
}

// A column whose content is a number of digits and separators.
int32_t DigitsWidth(const ColumnMetrics& metrics, int32_t digits) {
    // With a gap of 4, digits 7 wide and separators 3 wide, a date takes 4 + 56 + 6 = 66 and a
    // time 4 + 42 + 6 = 52.
    return metrics.gap + digits * metrics.digitWidth + kDateTimeSeparators * metrics.separatorWidth;
}

// An edge at 100 gives the range 99 to 102, which covers pixels 99, 100 and 101.
GripRange GripOverEdge(int32_t edge) { return {edge - kGripWidth / 2, edge - kGripWidth / 2 + kGripWidth}; }

// The width of a visible column (0 for the path); the name and extension
// minimums are noted on the way.
int32_t ColumnWidth(const ColumnMetrics& metrics, int32_t code, int32_t pad, ColumnGeometry* geometry) {
    const int32_t header = pad + metrics.headerWidths[code];
    switch (code) {
    case kColumnIcon: return metrics.smallIconWidth + metrics.gap;
    case kColumnName:
        geometry->nameMinimumWidth = header;
        return std::max(header, metrics.nameWidth + metrics.gap);
    case kColumnExtension: {
        // Room for three digits is kept even when the label is narrower.
        const int32_t minimum = pad + std::max(3 * metrics.digitWidth, metrics.headerWidths[code]);
        geometry->extensionMinimumWidth = minimum;
        return std::max(minimum, metrics.extensionWidth + metrics.gap);
    }
    case kColumnSize: return std::max(header, metrics.sizeColumnWidth + metrics.gap);
    case kColumnAttributes:
        return std::max(header, metrics.gap + kAttributeLetters * geometry->attributeCellWidth);
    case kColumnCreationDate:
    case kColumnModificationDate:
    case kColumnAccessDate: return std::max(header, DigitsWidth(metrics, kDateDigits));
    case kColumnCreationTime:
    case kColumnModificationTime:
    case kColumnAccessTime: return std::max(header, DigitsWidth(metrics, kTimeDigits));
    default: return 0;  // the path
    }
}

}  // namespace

void ComputeColumns(const ColumnMetrics& metrics, const ColumnLayout& layout, ColumnGeometry* geometry) {
    // Each code starts out hidden, so a column the walk skips keeps the marker that gripOf tests.
    for (int32_t code = 0; code < kColumnCodeCount; ++code) {
        geometry->x[code] = kColumnHidden;
        geometry->width[code] = 0;
        geometry->rightOfPath[code] = false;
    }
    geometry->nameMinimumWidth = 0;
    geometry->extensionMinimumWidth = 0;
    geometry->attributeCellWidth = AttributeCellWidth(metrics);
    geometry->pathShown = false;
    geometry->extensionFollowsName = false;

    const int32_t count = std::clamp<int32_t>(layout.positionCount, 0, kMaxColumnPositions);
    int32_t firstVisible = -1, lastVisible = -1;
    for (int32_t p = 0; p < count; ++p) {
        if (!layout.visible[p]) continue;
        if (firstVisible < 0) firstVisible = p;
        lastVisible = p;
    }

    // Halving rounds the gap up: a gap of 5 gives a pad of 3 + 6 = 9.
    const int32_t outerPad = (metrics.gap + 1) / 2 + kInnerPad;
    int32_t runningX = 0;
    int32_t previousCode = kNoColumn;
    for (int32_t p = 0; p < count; ++p) {
        const int32_t code = layout.codes[p];
        if (!layout.visible[p] || code < 0 || code >= kColumnCodeCount) continue;
        const int32_t pad = (p == firstVisible || p == lastVisible) ? outerPad : kInnerPad;
        // previousCode is the last column placed, so hidden positions between name and extension
        // do not break the pairing.
        if (code == kColumnExtension && previousCode == kColumnName) geometry->extensionFollowsName = true;
        geometry->x[code] = runningX;
        // Read before the path sets pathShown below, so the path column is not marked as right of
        // itself.
        geometry->rightOfPath[code] = geometry->pathShown;
        geometry->width[code] = ColumnWidth(metrics, code, pad, geometry);
        if (code == kColumnPath) geometry->pathShown = true;
        runningX += geometry->width[code];
        previousCode = code;
    }
    // With no visible column runningX is 0, and the subtraction alone would go negative.
    geometry->totalWidth = std::max(0, runningX - metrics.gap);

    // A grip's column ends where the next visible column starts, or, for the
    // last one, where the rows end.
    const int32_t lastCode = lastVisible < 0 ? kNoColumn : layout.codes[lastVisible];
    const auto gripOf = [&](int32_t code) {
        if (geometry->x[code] == kColumnHidden) return kHiddenGrip;
        // Here x plus width would still include the trailing gap that totalWidth has dropped.
        if (code == lastCode) return GripOverEdge(geometry->totalWidth);
        return GripOverEdge(geometry->x[code] + geometry->width[code]);
    };
    geometry->nameGrip = gripOf(kColumnName);
    geometry->extensionGrip = gripOf(kColumnExtension);
}
