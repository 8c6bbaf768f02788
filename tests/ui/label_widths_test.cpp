// Label widths: each entry is the widest of its group's texts in the
// window font, and every label has wording.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "foundation/memory/memory_manager.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "ui/startup/label_widths.h"

namespace {

class LabelWidthsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        InitMemory();
        BuildTextTable();
    }
    void SetUp() override {
        dc_ = CreateCompatibleDC(nullptr);
        // A proportional face, so that different texts differ in width.
        SelectObject(dc_, GetStockObject(DEFAULT_GUI_FONT));
        ClearMissingTexts();
        MeasureLabelWidths(dc_);
    }
    void TearDown() override { DeleteDC(dc_); }
    int32_t Width(int id) { return TextWidth(GetText(id), dc_); }

    HDC dc_ = nullptr;
};

struct Group {
    int index;
    std::vector<int> ids;
};

// Groups of several texts, some in both orders.
const Group kSeveralTexts[] = {
    {17, {95, 18}},          {24, {568, 569}},    {44, {1606, 1607}},          {46, {1606, 1423}},
    {57, {1830, 1831}},      {59, {1831, 1830}},  {72, {1317, 2, 1570}},       {77, {1150, 1155}},
    {82, {1523, 2}},         {93, {315, 331}},    {123, {336, 338, 339, 340}}, {126, {133, 1580}},
};

TEST_F(LabelWidthsTest, AGroupOfSeveralTextsTakesTheWidest) {
    int widestNotFirst = 0;
    for (const Group& group : kSeveralTexts) {
        std::vector<int32_t> widths;
        for (int id : group.ids) widths.push_back(Width(id));
        const int32_t widest = *std::max_element(widths.begin(), widths.end());
        EXPECT_EQ(g_LabelWidths[group.index], widest) << "group " << group.index;
        if (widest > widths.front()) ++widestNotFirst;
    }
    // The table tells "widest" from "first" and "last" only when some
    // groups have their widest text elsewhere.
    EXPECT_GE(widestNotFirst, 3);
    EXPECT_EQ(g_LabelWidths[57], g_LabelWidths[59]);
}

TEST_F(LabelWidthsTest, SingleTextGroupsTakeThatText) {
    const Group kSingle[] = {{0, {161}}, {6, {9}}, {9, {104}}, {74, {1454}}, {133, {1872}}};
    for (const Group& group : kSingle)
        EXPECT_EQ(g_LabelWidths[group.index], Width(group.ids.front())) << "group " << group.index;
}

TEST_F(LabelWidthsTest, EveryLabelHasWording) {
    EXPECT_EQ(MissingTextCount(), 0) << "text " << FirstMissingTextId() << " has no wording";
    for (int32_t k = 0; k < kLabelWidthCount; ++k) EXPECT_GT(g_LabelWidths[k], 0) << "group " << k;
}

}  // namespace
