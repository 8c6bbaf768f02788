/*
 * Turns drive masks and measured pixel widths into a tab plan, and translates between drive
 * numbers and tab indexes. PlanDriveTabs comes first; the tab count and the selected tab are read
 * from its result. An index counts the set bits of the shown mask from the lowest drive up, with
 * the overflow tab after them, so the mask and overflow flag passed to DriveOfTab must come from
 * the same plan as the tabs.
 */
#include "windows/holder/drive_tabs.h"

namespace {

constexpr uint32_t kAllDrives = (uint32_t(1) << kDriveTabDrives) - 1;

uint32_t DriveBit(int32_t drive) { return uint32_t(1) << drive; }

int32_t StripWidth(const DriveTabPlan& plan, const DriveTabWidths& widths) {
    int32_t total = widths.strip;
    for (int32_t drive = 0; drive < kDriveTabDrives; ++drive)
        if (plan.shownMask & DriveBit(drive)) total += widths.drive[drive];
    if (plan.overflow) total += plan.narrowOverflow ? widths.narrowOverflowTab : widths.overflowTab;
    return total;
}

int32_t HighestDrive(uint32_t mask) {
    for (int32_t drive = kDriveTabDrives - 1; drive >= 0; --drive)
        if (mask & DriveBit(drive)) return drive;
    return kNoTabDrive;
}

}  // namespace

DriveTabPlan PlanDriveTabs(uint32_t presentMask, uint32_t barMask, int32_t currentDrive, const DriveTabWidths& widths,
                           int32_t paneWidth) {
    DriveTabPlan plan = {};
    presentMask &= kAllDrives;
    plan.shownMask = presentMask & barMask;
    plan.overflow = (presentMask & ~barMask) != 0;
    plan.currentTab = kCurrentDriveWithoutTab;
    if (currentDrive >= 0 && currentDrive < kDriveTabDrives && (plan.shownMask & DriveBit(currentDrive)))
        plan.currentTab = TabOfDrive(plan.shownMask, currentDrive);
    plan.width = StripWidth(plan, widths);
    // Every pass clears one bit, so the loop ends even if the empty strip is still too wide. With
    // a strip of 10, tabs of 20 for A, B and C, a narrow overflow tab of 15 and a pane of 60, the
    // limit is 56: 70 becomes 65 without C, then 45 without B.
    while (plan.width > paneWidth - kDriveBarPaneMargin && plan.shownMask != 0) {
        plan.shownMask &= ~DriveBit(HighestDrive(plan.shownMask));
        if (!plan.overflow) plan.overflow = plan.narrowOverflow = true;
        plan.width = StripWidth(plan, widths);
    }
    return plan;
}

int32_t DriveTabCount(const DriveTabPlan& plan) {
    int32_t count = plan.overflow ? 1 : 0;
    for (int32_t drive = 0; drive < kDriveTabDrives; ++drive)
        if (plan.shownMask & DriveBit(drive)) ++count;
    return count;
}

int32_t SelectedDriveTab(const DriveTabPlan& plan) {
    const int32_t last = DriveTabCount(plan) - 1;
    if (last < 0) return 0;
    // There are at most 26 tabs, so last is at most 25 and kCurrentDriveWithoutTab always ends on
    // it.
    return plan.currentTab < last ? plan.currentTab : last;
}

int32_t DriveOfTab(uint32_t shownMask, bool overflow, int32_t tab) {
    if (tab < 0) return kNoTabDrive;
    int32_t index = 0;
    for (int32_t drive = 0; drive < kDriveTabDrives; ++drive) {
        if (!(shownMask & DriveBit(drive))) continue;
        // With C and E shown, tab 0 gives 2, tab 1 gives 4, and index 2 is left for the overflow
        // tab.
        if (index++ == tab) return drive;
    }
    return overflow && tab == index ? kOverflowTabDrive : kNoTabDrive;
}

int32_t TabOfDrive(uint32_t shownMask, int32_t drive) {
    if (drive < 0 || drive >= kDriveTabDrives || !(shownMask & DriveBit(drive))) return -1;
    int32_t index = 0;
    for (int32_t lower = 0; lower < drive; ++lower)
        if (shownMask & DriveBit(lower)) ++index;
    return index;
}
