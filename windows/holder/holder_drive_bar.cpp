// The directory holder's drive bar: the tabs it lays out for the present
// drives and the pane's width, and what a tab, a drive key or a drop on a
// tab does.
#include "foundation/config/numeric_settings.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_table.h"
#include "fs/recent_directories.h"
#include "ui/controls/drive_tool_tip.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/startup/dialog_metrics.h"
#include "ui/window/window_base.h"
#include "windows/holder/directory_holder.h"
#include "windows/holder/drive_bar.h"
#include "windows/holder/drive_bar_services.h"
#include "windows/holder/drive_keys.h"
#include "windows/holder/drive_tabs.h"

namespace {

// The overflow tab's label, and the one it gets when the pane is too
// narrow for every drive.
constexpr int kTextOverflowTab = 480;
constexpr int kTextNarrowOverflowTab = 481;
// Settings word 0: tool tips without their hint texts, which leaves the
// overflow tab none.
constexpr int kPlainToolTipsWord = 0;
constexpr uint32_t kPlainToolTipsBit = 0x200000;
constexpr uint32_t kDriveBarDropKinds = kDropFile | kDropDirectory | kDropBareCommand | kDropNormalizedFileList;

// "\bX:": the letter is the tab's accelerator.
RcString DriveTabLabel(int32_t drive) {
    const char label[] = {'\b', char('A' + drive), ':', 0};
    RcString text;
    text.InitCStr(label);
    return text;
}

// Subtracting the total of the empty text leaves what the label itself adds. MeasureDriveTabs
// stores that same total as the strip's own width, so the plan counts it once however many tabs
// there are.
int32_t TabWidthOf(const RcString& label) { return TabWidthTotal(label) - TabWidthTotal(SharedEmptyText()); }

DriveTabWidths MeasureDriveTabs() {
    DriveTabWidths widths = {};
    for (int32_t drive = 0; drive < kDriveTabDrives; ++drive) {
        AutoString label(DriveTabLabel(drive));
        widths.drive[drive] = TabWidthOf(label);
    }
    widths.overflowTab = TabWidthOf(GetText(kTextOverflowTab));
    widths.narrowOverflowTab = TabWidthOf(GetText(kTextNarrowOverflowTab));
    widths.strip = TabWidthTotal(SharedEmptyText());
    return widths;
}

// One line per tab, the overflow tab last.
RcString DriveTabNames(const DriveTabPlan& plan) {
    RcString names;
    // Starting from an empty text lets the IsEmpty tests below put a line break between names but
    // none before the first. The order of the lines must match the indexes DriveOfTab resolves,
    // lowest drive first.
    names.InitBlanks(0);
    for (int32_t drive = 0; drive < kDriveTabDrives; ++drive) {
        if (!(plan.shownMask & (uint32_t(1) << drive))) continue;
        if (!names.IsEmpty()) AppendCStr(names, "\n");
        AppendOwned(names, DriveTabLabel(drive));
    }
    if (plan.overflow) {
        if (!names.IsEmpty()) AppendCStr(names, "\n");
        AppendStr(names, GetText(plan.narrowOverflow ? kTextNarrowOverflowTab : kTextOverflowTab));
    }
    return names;
}

// The tab's tool tip: drive tabs ask for the drive's name when shown.
void AddDriveTabToolTip(WindowBase* owner, const DriveBar& bar, int32_t tab, int32_t drive) {
    const bool overflowTab = drive == kOverflowTabDrive;
    if (overflowTab && (uint32_t(g_NumericSettings[kPlainToolTipsWord]) & kPlainToolTipsBit)) return;
    // Drive tips use the letter's code, 65 to 90, and the overflow tip uses 26, so the ids cannot
    // collide.
    const uintptr_t toolId = kDriveToolTipBase + (overflowTab ? uintptr_t(kOverflowTabDrive) : uintptr_t('A' + drive));
    const int32_t left = bar.TabLeft(tab);
    // The right edge is the tab's last column: left 40 and width 30 give 69.
    owner->AddCallbackToolTip(toolId, left, bar.GetTop(), left + bar.TabWidth(tab) - 1, bar.GetBottom(), kPaneWindow);
}

// The drive chosen from a menu of the drives, or -1.
int32_t ChooseDriveOf(uint32_t drives) {
    AutoString menu(BuildDriveMenuText(drives));
    // The answer is decoded with the same mask the menu was built from; another mask could turn
    // the chosen line into a different drive.
    return DecodeDriveMenuAnswer(drives, g_DriveMenuServices.trackTextPopupMenu(menu, 0));
}

}  // namespace

void DirectoryHolder::CreateDriveBar(int32_t paneWidth, int32_t currentDrive, int32_t paneLeft) {
    // The drive keys need the present drives also where no bar is shown.
    presentDriveMask = g_DriveBarServices.getDriveMask();
    // alwaysShow overrides the setting that hides the bars, and neverShow overrides both.
    showBar = !(SettingsHideDriveBars() && !alwaysShow) && !neverShow;
    if (!showBar) {
        // The tab state is cleared along with the insets: with an empty mask and no overflow,
        // DriveOfTab answers kNoTabDrive for every index, so a tab code or a drop that still
        // arrives does nothing.
        leftInset = topInset = bottomInset = 0;
        shownDriveMask = 0;
        overflow = false;
        return;
    }
    const DriveBarInsets insets = GetDriveBarInsets();
    leftInset = insets.left;
    topInset = insets.top;
    bottomInset = insets.bottom;

    const DriveTabPlan plan =
        PlanDriveTabs(presentDriveMask, barDriveMask, currentDrive, MeasureDriveTabs(), paneWidth);
    // Only the mask and the overflow flag outlive the plan. OnDriveTab and DropOnDriveTab work out
    // the drive behind an index from them, so they must keep describing the tabs of the bar
    // created below.
    shownDriveMask = plan.shownMask;
    overflow = plan.overflow;
    AutoString names(DriveTabNames(plan));
    const int32_t pageRight = paneLeft + paneWidth - kDriveBarPageEdge;
    const int32_t pageBottom = owner->GetClientHeight() - paneTop - kDriveBarPageEdge;
    auto* bar = new DriveBar(paneLeft + kDriveBarX, kDriveBarY, pageRight, pageBottom, owner, names,
                             SelectedDriveTab(plan), this);
    const int32_t tabs = DriveTabCount(plan);
    // The tips take their rectangles from the bar's own tabs, so the bar has to exist before this
    // loop.
    for (int32_t tab = 0; tab < tabs; ++tab)
        AddDriveTabToolTip(owner, *bar, tab, DriveOfTab(shownDriveMask, overflow, tab));
    owner->AddControlDropArea(kDriveBarControlId, kDriveBarDropKinds, kDriveBarControlId);
}

// The result tells whether the key was taken, not whether the pane moved: a cancelled menu or an
// empty latest directory still gives true.
bool DirectoryHolder::HandleDriveKey(int32_t key) {
    if (!IsPresentDriveKey(key)) return false;
    const int32_t drive = DriveOfDriveKey(key);
    AutoString root(DriveRootOf(drive));
    // The mask with a single bit limits the menu to the drive of the key.
    AutoString target(IsAltShiftLetterKey(key) ? ChooseRecentDirectoryFromMenu(uint32_t(1) << drive)
                                               : RecentDirectories::GetLatest(root));
    if (!target->IsEmpty()) navigator->GoToPath(target);
    return true;
}

void DirectoryHolder::OnDriveTab(int32_t tab) {
    // The gesture arrives as an offset added to the tab index. The drag offset is tested first, so
    // a drag code is not also read as a right click; with the offset taken off, the plain index
    // goes to DriveOfTab.
    const bool drag = tab >= kDriveTabDrag;
    const bool rightClick = !drag && tab >= kDriveTabRightClick;
    if (drag) tab -= kDriveTabDrag;
    if (rightClick) tab -= kDriveTabRightClick;
    const int32_t drive = DriveOfTab(shownDriveMask, overflow, tab);
    if (drive == kNoTabDrive) return;
    AutoString target;
    if (drive == kOverflowTabDrive) {
        // The overflow tab stands for several drives, so there is no single root to drag.
        if (drag) return;
        // This covers both the drives the settings leave out and those moved away for lack of
        // room. With A, C and D present (0xD) and only A shown (0x1), the menus get 0xC, which is
        // C and D.
        const uint32_t others = DrivesBehindOverflow(presentDriveMask, shownDriveMask);
        target.Reset(rightClick ? ChooseRecentDirectoryFromMenu(others) : ChooseDriveFromMenu(others));
    } else {
        AutoString root(DriveRootOf(drive));
        if (drag) {
            g_DriveBarServices.startDrag(root, kDragDirectory, kPathIsDriveRoot);
            return;
        }
        // A right click offers the recent directories of this drive alone, while a plain click
        // goes straight to the latest one.
        target.Reset(rightClick ? ChooseRecentDirectoryFromMenu(uint32_t(1) << drive)
                                : RecentDirectories::GetLatest(root));
    }
    // A cancelled menu chose nothing.
    if (!target->IsEmpty()) navigator->GoToPath(target);
}

void DirectoryHolder::OnDriveBarDrop(DragItem* item) {
    // Without a bar the drop has no effect.
    if (driveBar) driveBar->OnDrop(item);
}

void DirectoryHolder::DropOnDriveTab(int32_t tab, DragItem* item) {
    int32_t drive = DriveOfTab(shownDriveMask, overflow, tab);
    // A drop on the overflow tab must first be given one drive, so the user picks it from a menu.
    // A cancelled menu and an index without a tab both leave a negative drive, which the next test
    // catches before a root is built from it.
    if (drive == kOverflowTabDrive) drive = ChooseDriveOf(DrivesBehindOverflow(presentDriveMask, shownDriveMask));
    if (drive < 0) return;
    AutoString root(DriveRootOf(drive));
    // Commands are run on the drive's root, while files, directories and file lists are handed to
    // the copy with the root as target. Any other kind is ignored.
    switch (item->kind) {
    case kDragCommands:
    case kDragForeignCommands:
        g_DriveBarServices.runDroppedCommandOnPath(item, root, kDragDirectory, kPathIsDriveRoot);
        break;
    case kDragFile:
    case kDragDirectory:
    case kDragFileList:
        g_DriveBarServices.runCopyForDrop(item, root);
        break;
    default:
        break;
    }
}
