/*
 * Adds up the width of the whole wide line and compares the pane with it, so both labels switch
 * together and wide and short ones do not mix.
 */
#include "windows/status/status_labels.h"

namespace {

constexpr int32_t kLineDigits = 15;
constexpr int32_t kLineGaps = 6;
constexpr int32_t kSpare = 10;

}  // namespace

int32_t WideStatusLineWidth(const StatusLineMetrics& metrics) {
    return metrics.directoriesLabelWidth + metrics.filesLabelWidth + kLineDigits * metrics.digitWidth +
           kLineGaps * metrics.gap + metrics.leftInset + metrics.rightInset + metrics.sizeUnitWidth +
           metrics.ratioWidth + kSpare;
}

StatusLabels ChooseStatusLabels(const StatusLineMetrics& metrics, int32_t paneWidth) {
    // A pane exactly as wide as the line still gets the wide labels.
    if (paneWidth >= WideStatusLineWidth(metrics)) return {kTextStatusDirectoriesWide, kTextStatusFilesWide};
    return {kTextStatusDirectoriesShort, kTextStatusFilesShort};
}
