#include "windows/description/description_sizes.h"

#include <algorithm>

namespace {

// A new tree pane (and tree window) is this fraction of the tree's minimum.
constexpr int32_t kTreeGrowthNumerator = 8;
constexpr int32_t kTreeGrowthDenominator = 5;
// Room beside the default columns of a new directory window.
constexpr int32_t kDefaultColumnsSlack = 10;
// The split of a tree-with-directory window: the extension column's padding,
// the room beside the fixed columns, the tree's extra room, and the name
// column's share of the rest (two fifths, in even steps).
constexpr int32_t kSplitExtensionPadding = 6;
constexpr int32_t kSplitFixedSlack = 20;
constexpr int32_t kSplitTreeSlack = 10;
constexpr int32_t kSplitNameShares = 2;
constexpr int32_t kSplitShareCount = 5;
// Name, extension, size, date, time and attributes, each followed by a gap.
constexpr int32_t kSplitColumnGaps = 6;

void NoMetrics(DescriptionMetrics* metrics) { *metrics = DescriptionMetrics(); }

int32_t GrownTreeWidth(const DescriptionMetrics& m) {
    return kTreeGrowthNumerator * m.minimumTreeWidth / kTreeGrowthDenominator;
}

int32_t TwoFrames(const DescriptionMetrics& m) { return 2 * m.frameWidth; }

// Name 8 cw, the extension, size, date, time and attribute columns, the
// frames and some room.
int32_t DefaultColumnsWidth(const DescriptionMetrics& m, int32_t sizeColumnWidth) {
    return kDefaultNameChars * m.charWidth + DefaultExtensionWidth(m) + sizeColumnWidth + m.dateColumnWidth +
           m.timeColumnWidth + m.attributeColumnWidth + TwoFrames(m) + kDefaultColumnsSlack;
}

int32_t MinimumListPaneWidth(const DescriptionMetrics& m) { return m.minimumListWidth + TwoFrames(m); }

}  // namespace

void (*g_FillDescriptionMetrics)(DescriptionMetrics* metrics) = NoMetrics;

void ResetDescriptionMetricsSource() { g_FillDescriptionMetrics = NoMetrics; }

DescriptionMetrics CurrentDescriptionMetrics() {
    DescriptionMetrics metrics = DescriptionMetrics();
    g_FillDescriptionMetrics(&metrics);
    return metrics;
}

bool ShowsDirectoryList(int32_t type) { return type != kTreeWindow && type != kFolderTreeWindow; }

int32_t SizeColumnWidth(const DescriptionMetrics& m, bool largerUnits, bool digitGrouping) {
    return m.sizeColumnWidths[largerUnits ? 1 : 0][digitGrouping ? 1 : 0];
}

int32_t DefaultExtensionWidth(const DescriptionMetrics& m) {
    return std::max(kDefaultExtensionChars * m.charWidth, m.minimumExtensionWidth);
}

WindowSize MinimumWindowSize(const DescriptionMetrics& m, int32_t type) {
    if (ShowsDirectoryList(type))
        return {std::max(m.directoryMenuBarWidth, MinimumListPaneWidth(m)), m.directoryMinimumHeight};
    return {std::max(m.treeMenuBarWidth, m.minimumTreeWidth + TwoFrames(m)), m.treeMinimumHeight};
}

WindowSize DefaultWindowSize(const DescriptionMetrics& m, int32_t type, int32_t sizeColumnWidth) {
    const int32_t columns = DefaultColumnsWidth(m, sizeColumnWidth);
    switch (type) {
    case kTreeWindow:
        return {GrownTreeWidth(m), m.treeDefaultHeight};
    case kFolderTreeWindow:
        return {std::max(m.minimumTreeWidth, m.folderTreeColumnsWidth), m.folderTreeHeight};
    case kTreeDirectoryWindow:
        // The panes share one frame between them.
        return {GrownTreeWidth(m) + std::max(MinimumListPaneWidth(m), columns) - TwoFrames(m),
                m.directoryDefaultHeight};
    default:
        return {std::max(MinimumWindowSize(m, type).width, columns), m.directoryDefaultHeight};
    }
}

int32_t DefaultTreeWidth(const DescriptionMetrics& m) { return GrownTreeWidth(m); }

PaneSplit SplitPaneWidth(const DescriptionMetrics& m, int32_t total, int32_t sizeColumnWidth) {
    PaneSplit split;
    split.extWidth = (DefaultExtensionWidth(m) + kSplitExtensionPadding - (m.columnGapWidth + 1)) / 2;
    const int32_t fixedColumns = kSplitColumnGaps * m.columnGapWidth + sizeColumnWidth + m.dateColumnWidth +
                                 m.timeColumnWidth + m.attributeColumnWidth + kSplitFixedSlack;
    const int32_t rest = total - fixedColumns;
    split.nameWidth = kSplitNameShares * ((rest - split.extWidth) / kSplitShareCount);
    split.treeWidth = rest - split.nameWidth - split.extWidth + kSplitTreeSlack;
    return split;
}
