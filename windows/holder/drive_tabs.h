#pragma once
#include <cstdint>
// Which drives get a tab of their own in a drive bar and which wait behind
// its overflow tab, from the widths of the tabs and the room the pane
// gives; and what a tab index stands for. Free of windows.

constexpr int32_t kDriveTabDrives = 26;
// What DriveOfTab answers for the overflow tab and for an index beyond the
// tabs.
constexpr int32_t kOverflowTabDrive = 26;
constexpr int32_t kNoTabDrive = -1;
// The current drive's tab index when that drive has no tab: the strip
// then selects its last tab.
constexpr int32_t kCurrentDriveWithoutTab = 25;
// The strip keeps this many pixels of the pane free.
constexpr int32_t kDriveBarPaneMargin = 4;

// Pixel widths as the tab strip measures them.
struct DriveTabWidths {
    int32_t drive[kDriveTabDrives];  // the tab of each drive
    int32_t overflowTab;             // the overflow tab of present drives left out by the settings
    int32_t narrowOverflowTab;       // the overflow tab made because the pane is too narrow
    int32_t strip;                   // the strip's own width beyond its tabs
};

struct DriveTabPlan {
    uint32_t shownMask;    // drives with a tab, bit 0 = A
    bool overflow;         // an overflow tab follows the drive tabs
    bool narrowOverflow;   // it was made because the pane is too narrow
    int32_t currentTab;    // the current drive's tab before any was removed, or kCurrentDriveWithoutTab
    int32_t width;         // the whole strip
};

// Tabs for the present drives the settings put in the bar (barMask), then
// an overflow tab when a present drive is left out; while the strip is
// wider than the pane less kDriveBarPaneMargin the highest drive tab goes
// behind the overflow tab (which is made then if there was none).
DriveTabPlan PlanDriveTabs(uint32_t presentMask, uint32_t barMask, int32_t currentDrive, const DriveTabWidths& widths,
                           int32_t paneWidth);

// The tabs of the strip, the overflow tab included.
int32_t DriveTabCount(const DriveTabPlan& plan);
// The tab the strip selects: the current drive's, at most the last.
int32_t SelectedDriveTab(const DriveTabPlan& plan);
// The drive 0-25 of a tab, kOverflowTabDrive for the overflow tab, or
// kNoTabDrive for an index that names no tab.
int32_t DriveOfTab(uint32_t shownMask, bool overflow, int32_t tab);
// The tab of a drive, or -1 when it has none.
int32_t TabOfDrive(uint32_t shownMask, int32_t drive);
// The present drives that the overflow tab offers: those without a tab.
inline uint32_t DrivesBehindOverflow(uint32_t presentMask, uint32_t shownMask) { return presentMask & ~shownMask; }
