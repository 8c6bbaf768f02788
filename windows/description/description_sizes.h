#pragma once
#include <cstdint>
// The sizes of the file windows in pixels: their minimum and default client
// sizes and the split of a tree-with-directory window between its two panes.
// The measures they are made of (character width, frames, menu bars,
// columns) belong to the window framework; it fills a DescriptionMetrics,
// and the rules here work on that alone.

// The kinds of file window. Tree windows and folder trees share the tree's
// measures; the others show a directory list.
enum WindowType : int32_t {
    kDirectoryWindow = 1,
    kMultiDirectoryWindow = 2,
    kTreeWindow = 3,
    kFolderTreeWindow = 4,
    kTreeDirectoryWindow = 5,
    kSearchResultWindow = 6,
};
constexpr int32_t kFirstWindowKind = kDirectoryWindow;
constexpr int32_t kLastWindowKind = kSearchResultWindow;

// Whether the type shows a directory list (and so keeps column widths and a
// filter): every type but the tree window and the folder tree.
bool ShowsDirectoryList(int32_t type);

struct DescriptionMetrics {
    int32_t charWidth;                // average character width of the dialog font (cw)
    int32_t frameWidth;               // one frame beside a list or tree
    int32_t directoryMenuBarWidth;    // the directory windows' menu bar
    int32_t treeMenuBarWidth;         // the tree windows' menu bar
    int32_t minimumListWidth;
    int32_t minimumTreeWidth;
    int32_t minimumExtensionWidth;
    int32_t columnGapWidth;           // the space after each column
    // The size column by the filter's two display flags:
    // [sizes in larger units][digit grouping].
    int32_t sizeColumnWidths[2][2];
    int32_t dateColumnWidth;
    int32_t timeColumnWidth;
    int32_t attributeColumnWidth;
    int32_t folderTreeColumnsWidth;   // the folder tree's fixed columns
    int32_t folderTreeHeight;
    int32_t directoryMinimumHeight;
    int32_t treeMinimumHeight;
    int32_t directoryDefaultHeight;
    int32_t treeDefaultHeight;
};

// Fills in the measures. The window framework installs its own when it
// starts; until then every measure is 0.
extern void (*g_FillDescriptionMetrics)(DescriptionMetrics* metrics);
void ResetDescriptionMetricsSource();
DescriptionMetrics CurrentDescriptionMetrics();

// Name and extension columns of a new window, in average character widths.
constexpr int32_t kDefaultNameChars = 8;
constexpr int32_t kDefaultExtensionChars = 3;
// No stored column is wider than this many average character widths.
constexpr int32_t kMaxColumnChars = 255;

struct WindowSize {
    int32_t width;
    int32_t height;
};

int32_t SizeColumnWidth(const DescriptionMetrics& m, bool largerUnits, bool digitGrouping);
// The extension column of a new window: 3 cw, or the minimum extension width
// when that is larger.
int32_t DefaultExtensionWidth(const DescriptionMetrics& m);
WindowSize MinimumWindowSize(const DescriptionMetrics& m, int32_t type);
// The size a window of the type opens with when nothing was stored; the size
// column as the display flags choose it.
WindowSize DefaultWindowSize(const DescriptionMetrics& m, int32_t type, int32_t sizeColumnWidth);
// The tree pane of a new tree-with-directory window.
int32_t DefaultTreeWidth(const DescriptionMetrics& m);

// A total client width shared out between a tree pane and a directory pane
// with name and extension columns.
struct PaneSplit {
    int32_t treeWidth;
    int32_t nameWidth;
    int32_t extWidth;
};
PaneSplit SplitPaneWidth(const DescriptionMetrics& m, int32_t total, int32_t sizeColumnWidth);
