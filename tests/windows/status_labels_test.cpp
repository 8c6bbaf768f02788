// The choice between the wide and the short labels of a file window's
// status lines: the wide ones only when the whole wide line fits the pane.
#include <gtest/gtest.h>

#include <cstdint>

#include "windows/status/status_labels.h"

namespace {

// Labels 50 and 30, digits 7, gaps 4, insets 3 and 2, unit 21, ratio 20:
// 80 + 15 * 7 + 6 * 4 + 5 + 21 + 20 + 10 = 265.
const StatusLineMetrics kMetrics = {50, 30, 7, 4, 3, 2, 21, 20};
constexpr int32_t kWideWidth = 265;

struct PaneCase {
    int32_t paneWidth;
    bool wide;
};

const PaneCase kPanes[] = {{kWideWidth, true}, {kWideWidth - 1, false}, {1000, true}, {0, false}};

TEST(StatusLabels, WideLabelsOnlyWhenTheWholeWideLineFits) {
    EXPECT_EQ(kWideWidth, WideStatusLineWidth(kMetrics));
    for (const PaneCase& c : kPanes) {
        SCOPED_TRACE(c.paneWidth);
        const StatusLabels labels = ChooseStatusLabels(kMetrics, c.paneWidth);
        EXPECT_EQ(c.wide ? 466 : 460, labels.directoriesText);
        EXPECT_EQ(c.wide ? 467 : 570, labels.filesText);
    }
}

struct MeasureCase {
    const char* name;
    int32_t StatusLineMetrics::*measure;
    int32_t times;  // how often the line holds it
};

const MeasureCase kMeasures[] = {
    {"directories label", &StatusLineMetrics::directoriesLabelWidth, 1},
    {"files label", &StatusLineMetrics::filesLabelWidth, 1},
    {"digit", &StatusLineMetrics::digitWidth, 15},
    {"gap", &StatusLineMetrics::gap, 6},
    {"left inset", &StatusLineMetrics::leftInset, 1},
    {"right inset", &StatusLineMetrics::rightInset, 1},
    {"size unit", &StatusLineMetrics::sizeUnitWidth, 1},
    {"ratio", &StatusLineMetrics::ratioWidth, 1},
};

TEST(StatusLabels, EveryMeasureOfTheLineCountsAsOftenAsTheLineHoldsIt) {
    for (const MeasureCase& c : kMeasures) {
        SCOPED_TRACE(c.name);
        StatusLineMetrics metrics = kMetrics;
        metrics.*c.measure += 1;
        EXPECT_EQ(kWideWidth + c.times, WideStatusLineWidth(metrics));
        EXPECT_EQ(460, ChooseStatusLabels(metrics, kWideWidth).directoriesText) << "no longer fits";
    }
}

}  // namespace
