// Message and confirm box geometry: sizes from the text's measures, the
// margins and the spacing of text, icon and buttons, button ids, and the corner of a box placed at a centre. Windows-free:
// runs natively under the sanitizers and under Wine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

#include "ui/boxes/box_layout.h"

namespace {

// Line 16, blank 4, button 24 high and 60 wide, icon 32, check-box row 20,
// confirm minimum 150 and extra height 16 + 2 * 8 + 20 + 24 + 6.
const BoxMetrics kMetrics = {16, 4, 24, 60, 32, 32, 20, 150, 82};

// The spacing rules every box keeps, whatever its text and buttons.
void ExpectSpacedRow(const BoxButtonPlace* buttons, int32_t count, int32_t width, int32_t height) {
    const int32_t spacing = BoxButtonSpacing(kMetrics);
    EXPECT_GE(buttons[0].x, spacing) << "the first button keeps off the frame";
    EXPECT_LE(buttons[count - 1].x + buttons[count - 1].width, width - spacing) << "so does the last";
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_EQ(height - spacing - kMetrics.buttonHeight, buttons[i].y) << i << ": off the bottom";
        if (i > 0) EXPECT_GE(buttons[i].x - (buttons[i - 1].x + buttons[i - 1].width), spacing) << i;
    }
}

struct MessageBoxCase {
    const char* name;
    BoxText text;
    int32_t count;
    int32_t labelWidth;
    bool icon;
    int32_t width, height;
};

const MessageBoxCase kMessageBoxCases[] = {
    // The text and the icon decide the width; one button sits in the middle.
    {"one button", {100, 1, 0}, 1, 60, true, 16 + 32 + 8 + 100 + 16, 16 + 32 + 16 + 24 + 8},
    // An empty line is half a line: three lines with one empty are 2.5 high.
    {"half line", {100, 3, 1}, 2, 60, true, 172, 16 + 40 + 16 + 24 + 8},
    // Without an icon the text keeps only the margin.
    {"no icon", {100, 1, 0}, 1, 60, false, 16 + 100 + 16, 16 + 16 + 16 + 24 + 8},
    // Five buttons decide the width: five of 72 and four gaps of 8 and the margins.
    {"five buttons", {100, 1, 0}, 5, 60, true, 5 * 72 + 4 * 8 + 2 * 8, 96},
    {"wide labels", {40, 2, 0}, 3, 100, true, 3 * 112 + 2 * 8 + 2 * 8, 96},
};

TEST(BoxLayout, MessageBoxesKeepTheirPartsApartAndOffTheFrame) {
    for (const MessageBoxCase& c : kMessageBoxCases) {
        SCOPED_TRACE(c.name);
        BoxMetrics metrics = kMetrics;
        if (!c.icon) metrics.iconWidth = metrics.iconHeight = 0;
        MessageBoxLayout layout;
        LayOutMessageBox(metrics, c.text, c.count, c.labelWidth, &layout);
        EXPECT_EQ(c.width, layout.width);
        EXPECT_EQ(c.height, layout.height);
        ASSERT_EQ(c.count, layout.count);
        ExpectSpacedRow(layout.buttons, layout.count, layout.width, layout.height);
        const int32_t rowLeft = layout.buttons[0].x;
        const int32_t rowRight = layout.buttons[c.count - 1].x + layout.buttons[c.count - 1].width;
        EXPECT_LE(std::abs(rowLeft - (layout.width - rowRight)), 1) << "the row is centred";
        for (int32_t i = 0; i < layout.count; ++i) {
            EXPECT_EQ(c.labelWidth + 12, layout.buttons[i].width);
            EXPECT_EQ(i + 1, ButtonNumberOfId(layout.buttons[i].id, c.count)) << "the last one's id is 0";
        }
        EXPECT_EQ(c.icon ? 16 + 32 + 8 : 16, layout.textX) << "no room for an icon that is not there";
        EXPECT_EQ(16, layout.iconX);
        EXPECT_LE(layout.textX + c.text.width, layout.width - 16) << "the text keeps off the right edge";
        const int32_t textBottom = layout.textY + c.text.lines * 16 - c.text.emptyLines * 8;
        const int32_t iconBottom = c.icon ? layout.iconY + 32 : 0;
        EXPECT_LE(std::max(textBottom, iconBottom), layout.buttons[0].y - 16) << "a line above the buttons";
    }
}

TEST(BoxLayout, ConfirmBoxPlacesTheTickBelowTheQuestionAndYesAndNoAtTheSides) {
    ConfirmBoxLayout layout;
    LayOutConfirmBox(kMetrics, BoxText{200, 2, 0}, &layout);
    EXPECT_EQ(16 + 32 + 8 + 200 + 16, layout.width);
    EXPECT_EQ(56, layout.textX);
    EXPECT_EQ(layout.textX, layout.checkX) << "the tick stands under the question";
    EXPECT_EQ(16 + 32 + 8, layout.checkY) << "half a line below the question";
    EXPECT_EQ(layout.checkY + 20 + 8, layout.yes.y);
    EXPECT_EQ(layout.height - 8 - 24, layout.yes.y);
    EXPECT_EQ(8, layout.yes.x);
    EXPECT_EQ(2, layout.yes.id);
    EXPECT_EQ(layout.width - 8 - 60, layout.no.x);
    EXPECT_EQ(layout.yes.y, layout.no.y);
    EXPECT_EQ(0, layout.no.id);

    LayOutConfirmBox(kMetrics, BoxText{20, 1, 0}, &layout);
    EXPECT_EQ(56 + 150 + 8, layout.width) << "the do-not-ask label sets the least width";
    EXPECT_EQ(16, layout.iconY) << "the icon sets the least height";
    EXPECT_EQ(16 + 8, layout.textY) << "the line is centred on the icon";
}

struct CornerCase {
    int32_t centreX, centreY, x, y;
};

TEST(BoxLayout, ACornerIsHalfTheBoxOffTheCentreUnlessTheCentreIsTheDefault) {
    const CornerCase cases[] = {
        {500, 400, 410, 363},
        {-100, -50, -190, -87},
        {kBoxDefaultCentre, kBoxDefaultCentre, kBoxDefaultCentre, kBoxDefaultCentre},
        {kBoxDefaultCentre, 400, kBoxDefaultCentre, kBoxDefaultCentre},
        {500, kBoxDefaultCentre, kBoxDefaultCentre, kBoxDefaultCentre},
    };
    for (const CornerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.centreX << "," << c.centreY);
        int32_t x = 0, y = 0;
        BoxCorner(c.centreX, c.centreY, 180, 74, &x, &y);
        EXPECT_EQ(c.x, x);
        EXPECT_EQ(c.y, y);
    }
}

TEST(BoxLayout, EmptyLinesAreCounted) {
    const struct {
        const char* text;
        int32_t empty;
    } cases[] = {{"", 1}, {"one", 0}, {"one\n\ntwo", 1}, {"one\n", 1}, {"\n\n", 3}, {"a\n\n\nb", 2}};
    for (const auto& c : cases) {
        std::vector<char> exact(c.text, c.text + strlen(c.text));
        EXPECT_EQ(c.empty, CountEmptyLines(exact.data(), exact.size())) << c.text;
    }
}

}  // namespace
