// The tree list of the tree windows: the boxes its rows show and the text
// of its caption band.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/listing/dir_entry.h"
#include "tests/support/string_helpers.h"
#include "ui/lists/tree_list.h"
#include "windows/tree/list/tree_list_control.h"
#include "windows/tree/list/tree_row_box.h"

namespace {

struct BoxCase {
    const char* what;
    TreeRowFacts facts;
    int32_t box;
};

const BoxCase kBoxCases[] = {
    {"a tree of its root alone", {true, true, 1, 0, kSubdirsNone}, kTreeNoChildren},
    {"the root with rows below it", {true, true, 4, 3, kSubdirsNone}, kTreeExpanded},
    {"the root of a collapsed tree", {true, true, 3, 2, kSubdirsNone}, kTreeExpanded},
    {"an open node with children", {false, true, 5, 2, kSubdirsPresent}, kTreeExpanded},
    {"an open node without children", {false, true, 5, 0, kSubdirsPresent}, kTreeNoChildren},
    {"a closed node with subdirectories", {false, false, 5, 0, kSubdirsPresent}, kTreeCollapsed},
    {"a closed node without subdirectories", {false, false, 5, 0, kSubdirsNone}, kTreeNoChildren},
    {"a closed node not yet checked", {false, false, 5, 0, kSubdirsUnknown}, kTreeNoChildren},
    {"a container that could not be opened", {false, false, 5, 0, kSubdirsUnopenable}, kTreeUnknown},
};

class TreeRowBoxes : public testing::TestWithParam<BoxCase> {};

TEST_P(TreeRowBoxes, FollowTheNodeAndItsSubdirectoryState) {
    const BoxCase& c = GetParam();
    EXPECT_EQ(TreeRowBoxKind(c.facts), c.box) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Rows, TreeRowBoxes, testing::ValuesIn(kBoxCases));

class CaptionBandText : public testing::Test {
protected:
    static void SetUpTestSuite() { BuildTextTable(); }
};

TEST_F(CaptionBandText, ShowsTheLabelOnlyWhenThereIsRoom) {
    const std::string label = Str(GetText(kTextTreeFreeSpaceLabel));
    ASSERT_FALSE(label.empty());
    const Text freeSpace("1,234,567 KB");
    const int32_t both = TextWidth(AutoString(ConcatStr(GetText(kTextTreeFreeSpaceLabel), freeSpace.s)));
    struct {
        const char* what;
        const char* freeSpace;
        int32_t width;
        std::string text;
    } const cases[] = {
        {"no free-space text", "", 400, ""},
        {"room for both", "1,234,567 KB", both + 6, label + "1,234,567 KB"},
        {"one pixel too narrow for both", "1,234,567 KB", both + 5, "1,234,567 KB"},
        {"far too narrow", "1,234,567 KB", 10, "1,234,567 KB"},
    };
    for (const auto& c : cases) {
        AutoString text(TreeListControl::CaptionText(Text(c.freeSpace), c.width));
        EXPECT_EQ(Str(text), c.text) << c.what;
    }
}

}  // namespace
