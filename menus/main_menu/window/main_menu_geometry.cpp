/*
 * Computes the sizes of the main menu window and where its drive and cell strips go, from the
 * option bits, item counts and widths passed in. The width functions answer how wide the window
 * should be; PlaceMainMenuStrips then divides a given width, placing the drives first because in
 * one row the cells start where the drives end. Both strips go through PlaceStrip, which decides
 * whether scroll buttons are needed. Nothing here keeps state.
 */
#include "menus/main_menu/window/main_menu_geometry.h"

#include <algorithm>

#include "menus/main_menu/main_menu_options.h"

namespace {

constexpr int32_t kTwoRowsGap = 10;
constexpr int32_t kButtonExtraHeight = 3;
constexpr int32_t kBottomMargin = 1;
constexpr int32_t kOneRowMargins = 10;
constexpr int32_t kBothEndsMargins = 4;
constexpr int32_t kMostCellsBesideDrives = 5;
constexpr int32_t kCellsShareSlack = 28;

}  // namespace

int32_t MainMenuBandHeight(uint32_t options, int32_t rowHeight) {
    // Two rows of height 20 give 2 * 20 + 10 = 50.
    return options & kMainMenuTwoRows ? 2 * rowHeight + kTwoRowsGap : rowHeight;
}

int32_t MainMenuClientHeight(uint32_t options, int32_t rowHeight) {
    return kStripTop + MainMenuBandHeight(options, rowHeight) + kButtonExtraHeight + kBottomMargin;
}

int32_t MainMenuMinimumWidth(uint32_t options, int32_t cellWidth) {
    if (options & kMainMenuDrivesOnly) return kMinimumDrivesOnlyWidth;
    const int32_t fiveCells = kMostCellsBesideDrives * cellWidth + kMinimumCellsSlack;
    if (options & kMainMenuNoDriveButtons) return fiveCells;
    if (options & kMainMenuTwoRows) return std::max(kMinimumTwoRowsWidth, fiveCells);
    return 2 * cellWidth + kMinimumOneRowSlack;
}

int32_t MainMenuPreferredWidth(uint32_t options, int32_t buttons, int32_t cells, int32_t cellWidth,
                               int32_t passedWidth) {
    int32_t wanted;
    if (options & kMainMenuDrivesOnly)
        wanted = buttons * kDriveButtonWidth + kBothEndsMargins;
    else if (options & kMainMenuNoDriveButtons)
        wanted = cells * cellWidth + kBothEndsMargins;
    else if (options & kMainMenuTwoRows)
        wanted = std::max(cells * cellWidth, buttons * kDriveButtonWidth) + kBothEndsMargins;
    else
        wanted = buttons * kDriveButtonWidth + cells * cellWidth + kOneRowMargins;
    wanted = std::min(wanted, passedWidth);
    // The minimum is applied last, so it wins even over a smaller passedWidth.
    return std::max(wanted, MainMenuMinimumWidth(options, cellWidth));
}

StripPlacement PlaceStrip(int32_t left, int32_t room, int32_t items, int32_t itemWidth) {
    StripPlacement strip = {left, items * itemWidth, items, false};
    if (items * itemWidth <= room) return strip;
    strip.scrolls = true;
    // Ten items of width 20 in a room of 150 need 200 and scroll; with scroll buttons 15 wide,
    // (150 - 30) / 20 = 6 are shown. At least one is shown even if the strip then exceeds its
    // room.
    strip.shown = std::max<int32_t>(1, (room - 2 * kScrollButtonWidth) / itemWidth);
    // Matters for an empty strip in a negative room, where the lower bound of one would show an
    // item that does not exist.
    strip.shown = std::min(strip.shown, items);
    strip.width = strip.shown * itemWidth + 2 * kScrollButtonWidth;
    return strip;
}

int32_t MainMenuDriveRoom(uint32_t options, int32_t clientWidth, int32_t cells, int32_t cellWidth) {
    if (options & (kMainMenuTwoRows | kMainMenuDrivesOnly)) return clientWidth - kBothEndsMargins;
    const int32_t cellsShare = std::min(cells * cellWidth, kMostCellsBesideDrives * cellWidth + kCellsShareSlack);
    const int32_t room = clientWidth - cellsShare - kOneRowMargins;
    // The drives get at least half the row. A width of 600 with 8 cells of 60 reserves 5 * 60 + 28
    // = 328 for the cells and leaves 262, so the half, 295, is taken unless kLeastDriveRoom is
    // larger.
    return std::max(room, std::max(kLeastDriveRoom, (clientWidth - kOneRowMargins) / 2));
}

MainMenuStrips PlaceMainMenuStrips(uint32_t options, int32_t clientWidth, int32_t rowHeight, int32_t buttons,
                                   int32_t cells, int32_t cellWidth) {
    MainMenuStrips strips = {};
    strips.hasDrives = !(options & kMainMenuNoDriveButtons);
    strips.hasCells = !(options & kMainMenuDrivesOnly);
    int32_t cellsLeft = kStripLeft;
    strips.cellsTop = kStripTop;
    if (strips.hasDrives) {
        strips.drives = PlaceStrip(kStripLeft, MainMenuDriveRoom(options, clientWidth, cells, cellWidth), buttons,
                                   kDriveButtonWidth);
        if (options & kMainMenuTwoRows)
            strips.cellsTop = rowHeight + kStripGap;
        else
            cellsLeft = strips.drives.left + strips.drives.width + kStripGap;
    }
    if (strips.hasCells) {
        // The one-row width formula leaves the cells the rest of the row.
        const int32_t room = std::max<int32_t>(0, clientWidth - cellsLeft - (strips.hasDrives ? 0 : kStripLeft));
        strips.cells = PlaceStrip(cellsLeft, room, cells, cellWidth);
    }
    return strips;
}

int32_t ClampFirstItem(int32_t first, int32_t items, int32_t shown) {
    // With 10 items and 6 shown, a first item of 7 becomes 4, so the strip ends full. The outer
    // bound keeps the result from going negative.
    return std::max<int32_t>(0, std::min(first, items - shown));
}

bool RectMeetsScreen(int32_t x, int32_t y, int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight) {
    // 64-bit sums: a hand-edited position near the limits must not wrap.
    const int64_t right = int64_t(x) + width;
    const int64_t bottom = int64_t(y) + height;
    // Touching an edge is not enough: x = -100 with width 100 gives right = 0 and counts as off
    // the screen.
    return width > 0 && height > 0 && right > 0 && bottom > 0 && x < screenWidth && y < screenHeight;
}
