// The drive bar's choice of tabs: which drives get a tab of their own for
// the settings, the present drives and the pane's width, which wait behind
// the overflow tab, and what each tab index stands for.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "windows/holder/drive_tabs.h"

namespace {

// The low 26 bits, one for each drive, with bit 0 for A and bit 25 for Z.
constexpr uint32_t kAll = (uint32_t(1) << 26) - 1;

// Takes capital letters only, as each one is turned into a shift. ACD gives 1 + 4 + 8 = 13.
uint32_t Drives(const char* letters) {
    uint32_t mask = 0;
    for (const char* c = letters; *c; ++c) mask |= uint32_t(1) << (*c - 'A');
    return mask;
}

// Lists the drives in the order of their tabs and passes over bits above Z.
std::string Letters(uint32_t mask) {
    std::string letters;
    for (int32_t drive = 0; drive < 26; ++drive)
        if (mask & (uint32_t(1) << drive)) letters += char('A' + drive);
    return letters;
}

// Every drive tab 30 pixels, the overflow tabs 20 and 25, the strip 6.
DriveTabWidths EvenWidths() {
    DriveTabWidths widths = {};
    for (int32_t& width : widths.drive) width = 30;
    widths.overflowTab = 20;
    widths.narrowOverflowTab = 25;
    widths.strip = 6;
    return widths;
}

TEST(DriveTabPlan, TabsFollowTheSettingsThePresentDrivesAndThePaneWidth) {
    // The strip, the drive tabs and any overflow tab must fit into the pane less 4. All 26 need 26
    // * 30 + 6 = 786, so a pane of 790 is enough and 789 is not. The overflow tab and the strip
    // are kept even when they do not fit, as the pane of 10 shows with a width of 31.
    const struct Case {
        const char* name;
        uint32_t present;
        uint32_t bar;
        int32_t pane;
        const char* shown;
        bool overflow;
        bool narrow;
        int32_t width;
    } cases[] = {
        {"all 26 exactly fit the pane less 4", kAll, kAll, 26 * 30 + 6 + 4, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", false, false,
         786},
        {"one pixel less: Z goes behind the overflow tab", kAll, kAll, 26 * 30 + 6 + 3, "ABCDEFGHIJKLMNOPQRSTUVWXY",
         true, true, 25 * 30 + 6 + 25},
        {"a narrow pane keeps the first drives", kAll, kAll, 200, "ABCDE", true, true, 5 * 30 + 6 + 25},
        {"configured but absent drives get no tab", Drives("ACZ"), kAll, 800, "ACZ", false, false, 96},
        {"a present drive the settings leave out makes the overflow tab", Drives("ACD"), Drives("AD"), 800, "AD", true,
         false, 2 * 30 + 6 + 20},
        {"that overflow tab counts in the width", Drives("ACD"), Drives("AD"), 2 * 30 + 6 + 20 + 3, "A", true, false,
         30 + 6 + 20},
        {"no room at all leaves only the overflow tab", Drives("CD"), kAll, 10, "", true, true, 6 + 25},
        {"nothing present: an empty strip", 0, kAll, 800, "", false, false, 6},
        {"bits above Z are no drives", kAll | 0xFC000000u, kAll, 26 * 30 + 10, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", false,
         false, 786},
    };
    // The narrow overflow tab of 25 appears when only the pane pushes drives out. If the settings
    // already call for an overflow tab, it stays the ordinary one of 20, even when the pane then
    // hides more: in the case with pane 89, D goes and the width is 30 + 6 + 20 = 56.
    const DriveTabWidths widths = EvenWidths();
    for (const Case& c : cases) {
        const DriveTabPlan plan = PlanDriveTabs(c.present, c.bar, 0, widths, c.pane);
        EXPECT_EQ(Letters(plan.shownMask), c.shown) << c.name;
        EXPECT_EQ(plan.overflow, c.overflow) << c.name;
        EXPECT_EQ(plan.narrowOverflow, c.narrow) << c.name;
        EXPECT_EQ(plan.width, c.width) << c.name;
        EXPECT_EQ(DriveTabCount(plan), int32_t(Letters(plan.shownMask).size()) + (c.overflow ? 1 : 0)) << c.name;
    }
}

// The overflow tab can be wider than the drive tab it replaces: the check
// is made again with it, and more drives go.
TEST(DriveTabPlan, AWiderOverflowTabPushesFurtherDrivesOut) {
    // Five tabs of 10 and the strip make 56, which fits a pane of 60. At 59 there is room for 55:
    // the overflow tab brings the fixed part to 31, so only two drives remain, at 51, and C, D and
    // E go together.
    DriveTabWidths widths = EvenWidths();
    for (int32_t& width : widths.drive) width = 10;
    widths.narrowOverflowTab = 25;
    const struct Case {
        int32_t pane;
        const char* shown;
    } cases[] = {{60, "ABCDE"}, {59, "AB"}, {55, "AB"}, {49, "A"}, {39, ""}};
    for (const Case& c : cases) {
        const DriveTabPlan plan = PlanDriveTabs(Drives("ABCDE"), kAll, 0, widths, c.pane);
        EXPECT_EQ(Letters(plan.shownMask), c.shown) << "pane " << c.pane;
        EXPECT_LE(plan.width, c.pane - 4) << "pane " << c.pane;
    }
}

// Narrowing the pane a pixel at a time takes the drives away from the last
// one, each exactly once, and the overflow tab offers exactly the drives
// without a tab.
TEST(DriveTabPlan, NarrowingThePaneHidesTheLastDrivesOneByOne) {
    const DriveTabWidths widths = EvenWidths();
    int32_t lastCount = 26;
    // Starts at 790, the smallest pane that shows every drive. With these widths the overflow tab
    // is narrower than a drive tab, so one pixel can cost no more than one drive.
    for (int32_t pane = 26 * 30 + 10; pane >= 0; --pane) {
        const DriveTabPlan plan = PlanDriveTabs(kAll, kAll, 0, widths, pane);
        const std::string shown = Letters(plan.shownMask);
        const int32_t count = int32_t(shown.size());
        EXPECT_EQ(shown, std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ").substr(0, count)) << "pane " << pane;
        EXPECT_TRUE(count == lastCount || count == lastCount - 1) << "pane " << pane << ": " << lastCount << " to "
                                                                  << count;
        EXPECT_EQ(plan.overflow, count < 26) << "pane " << pane;
        EXPECT_EQ(DrivesBehindOverflow(kAll, plan.shownMask), kAll & ~plan.shownMask) << "pane " << pane;
        EXPECT_EQ(Letters(DrivesBehindOverflow(kAll, plan.shownMask)),
                  std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ").substr(count))
            << "pane " << pane;
        lastCount = count;
    }
    EXPECT_EQ(lastCount, 0);
}

TEST(DriveTabPlan, TheCurrentDrivesTabIsSelectedAndAtMostTheLast) {
    // currentTab is 25 for a drive that has no tab and was not pushed out, and SelectedDriveTab
    // lowers it to the last tab. A pane of 125 leaves A, C and D, so W, drive 22, counts as tab 3,
    // which is the overflow tab. With no tabs the selection is 0 and not -1.
    const struct Case {
        const char* name;
        uint32_t present;
        int32_t pane;
        int32_t current;
        int32_t currentTab;
        int32_t selected;
    } cases[] = {
        {"the current drive's own tab", Drives("ACDW"), 800, 3, 2, 2},
        {"the first drive", Drives("ACDW"), 800, 0, 0, 0},
        {"a drive without tab selects the last tab", Drives("ACDW"), 800, 5, 25, 3},
        {"a drive out of range selects the last tab", Drives("ACDW"), 800, -1, 25, 3},
        {"a drive gone behind the overflow tab selects it", Drives("ACDW"), 3 * 30 + 6 + 25 + 4, 22, 3, 3},
        {"a drive before the overflow tab keeps its tab", Drives("ACDW"), 2 * 30 + 6 + 25 + 4, 2, 1, 1},
        {"no tabs at all: tab 0", 0, 800, 2, 25, 0},
    };
    const DriveTabWidths widths = EvenWidths();
    for (const Case& c : cases) {
        const DriveTabPlan plan = PlanDriveTabs(c.present, kAll, c.current, widths, c.pane);
        EXPECT_EQ(plan.currentTab, c.currentTab) << c.name;
        EXPECT_EQ(SelectedDriveTab(plan), c.selected) << c.name;
    }
}

TEST(DriveTabIndex, TabsStandForTheirDrivesAndTheLastForTheOverflow) {
    // Drives are counted from 0 and tabs follow the shown ones: tabs 0, 1 and 2 are drives 0, 2
    // and 25. Tab 3 exists only with an overflow tab.
    const uint32_t shown = Drives("ACZ");
    const struct Case {
        bool overflow;
        int32_t tab;
        int32_t drive;
    } cases[] = {
        {true, 0, 0},   {true, 1, 2},   {true, 2, 25},   {true, 3, kOverflowTabDrive}, {true, 4, kNoTabDrive},
        {true, -1, kNoTabDrive}, {false, 2, 25}, {false, 3, kNoTabDrive},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DriveOfTab(shown, c.overflow, c.tab), c.drive) << "tab " << c.tab << " overflow " << c.overflow;
        // The way back is checked for real drives only, as the two special values of DriveOfTab
        // are no drive numbers.
        if (c.drive >= 0 && c.drive < 26) EXPECT_EQ(TabOfDrive(shown, c.drive), c.tab) << "drive " << c.drive;
    }
    // Drives without a tab and numbers outside 0 to 25 both give -1, so a caller can pass either
    // without checking first.
    const int32_t withoutTab[] = {1, 3, 24, -1, 26};
    for (int32_t drive : withoutTab) EXPECT_EQ(TabOfDrive(shown, drive), -1) << "drive " << drive;
}

}  // namespace
