#pragma once
#include <cstdint>
// Which labels the status lines of a file window carry: the wide ones when
// the pane has room for the whole wide line, else the short ones. Free of
// windows: the widths come from the window font's measures.

// Text ids of the labels before the directory count and the file count.
constexpr int32_t kTextStatusDirectoriesWide = 466;
constexpr int32_t kTextStatusFilesWide = 467;
constexpr int32_t kTextStatusDirectoriesShort = 460;
constexpr int32_t kTextStatusFilesShort = 570;

// Pixel widths in the window font.
struct StatusLineMetrics {
    int32_t directoriesLabelWidth;  // the wide label texts
    int32_t filesLabelWidth;
    int32_t digitWidth;
    int32_t gap;  // between the fields of a line
    int32_t leftInset, rightInset;
    int32_t sizeUnitWidth;  // "KB "
    int32_t ratioWidth;     // "99%"
};

// The wide line: its two labels, 15 digit widths for the counts and the
// size, the size unit, the ratio, 6 gaps, the two insets and 10 pixels to
// spare.
int32_t WideStatusLineWidth(const StatusLineMetrics& metrics);

struct StatusLabels {
    int32_t directoriesText;
    int32_t filesText;
};

StatusLabels ChooseStatusLabels(const StatusLineMetrics& metrics, int32_t paneWidth);
