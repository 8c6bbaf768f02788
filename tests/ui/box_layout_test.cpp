// Message and confirm box geometry: sizes from the text's measures, button
// places and ids, and the corner of a box placed at a centre. Windows-free:
// runs natively under the sanitizers and under Wine.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ui/boxes/box_layout.h"

namespace {

// Line 16, blank 4, button 24 high and 60 wide, icon 32, check-box row 20,
// confirm minimum 150 and extra height 16 + 2 * 8 + 20 + 24 + 6.
const BoxMetrics kMetrics = {16, 4, 24, 60, 32, 32, 20, 150, 82};

struct ButtonRow {
    int32_t x, id;
};

struct MessageBoxCase {
    const char* name;
    BoxText text;
    int32_t count;
    int32_t labelWidth;
    int32_t width, height;
    std::vector<ButtonRow> buttons;  // all at y = height - 26, 72 (label + 12) wide unless said
};

const MessageBoxCase kMessageBoxCases[] = {
    // The text decides the width; one button sits in the middle.
    {"one button", {100, 1, 0}, 1, 60, 180, 74, {{54, 0}}},
    // An empty line is half a line: three lines with one empty are 2.5 high.
    {"half line", {100, 3, 1}, 2, 60, 180, 98, {{2, 1}, {106, 0}}},
    // A narrow text still leaves room for two buttons.
    {"narrow text", {10, 1, 0}, 1, 60, 150, 74, {{39, 0}}},
    // Five buttons decide the width; the ids run 1 to 4, then 0.
    {"five buttons", {100, 1, 0}, 5, 60, 372, 74, {{2, 1}, {76, 2}, {150, 3}, {224, 4}, {298, 0}}},
    {"wide labels", {40, 2, 0}, 3, 100, 344, 90, {{2, 1}, {116, 2}, {230, 0}}},
};

TEST(BoxLayout, MessageBoxSizesAndButtons) {
    for (const MessageBoxCase& c : kMessageBoxCases) {
        SCOPED_TRACE(c.name);
        MessageBoxLayout layout;
        LayOutMessageBox(kMetrics, c.text, c.count, c.labelWidth, &layout);
        EXPECT_EQ(c.width, layout.width);
        EXPECT_EQ(c.height, layout.height);
        ASSERT_EQ(int32_t(c.buttons.size()), layout.count);
        for (int32_t i = 0; i < layout.count; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(c.buttons[i].x, layout.buttons[i].x);
            EXPECT_EQ(c.buttons[i].id, layout.buttons[i].id);
            EXPECT_EQ(c.height - 26, layout.buttons[i].y);
            EXPECT_EQ(c.labelWidth + 12, layout.buttons[i].width);
            EXPECT_EQ(24, layout.buttons[i].height);
            EXPECT_EQ(i + 1, ButtonNumberOfId(layout.buttons[i].id, c.count));
        }
        EXPECT_LE(layout.buttons[layout.count - 1].x + layout.buttons[layout.count - 1].width, layout.width - 2);
    }
}

TEST(BoxLayout, ConfirmBoxPlacesTheTickAboveYesAndNo) {
    ConfirmBoxLayout layout;
    LayOutConfirmBox(kMetrics, BoxText{100, 2, 0}, &layout);
    EXPECT_EQ(168, layout.width);
    EXPECT_EQ(114, layout.height);
    EXPECT_EQ(58, layout.checkY);
    EXPECT_EQ(64, layout.checkX);
    EXPECT_EQ(16, layout.iconY);
    EXPECT_EQ(2, layout.yes.x);
    EXPECT_EQ(88, layout.yes.y);
    EXPECT_EQ(2, layout.yes.id);
    EXPECT_EQ(106, layout.no.x);
    EXPECT_EQ(88, layout.no.y);
    EXPECT_EQ(0, layout.no.id);

    LayOutConfirmBox(kMetrics, BoxText{20, 1, 0}, &layout);
    EXPECT_EQ(150, layout.width) << "the do-not-ask label sets the least width";
    EXPECT_EQ(114, layout.height) << "the icon sets the least height";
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
