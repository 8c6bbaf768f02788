#pragma once
#include <cstdint>
// The main menu window's sizes and strip arithmetic, free of the window
// system so that tests check the formulas directly: the minimum and the
// preferred width, the band of rows, and how the drive buttons and the
// menu cells share one row.

// A drive button's width, a scroll button's width, and the gaps around the
// strips.
constexpr int32_t kDriveButtonWidth = 60;
constexpr int32_t kScrollButtonWidth = 14;
constexpr int32_t kStripLeft = 2;
constexpr int32_t kStripTop = 4;
constexpr int32_t kStripGap = 8;
// Minimum widths: drive buttons only; with cells, the fixed part beside
// five or two cells.
constexpr int32_t kMinimumDrivesOnlyWidth = 212;
constexpr int32_t kMinimumTwoRowsWidth = 152;
constexpr int32_t kMinimumCellsSlack = 32;
constexpr int32_t kMinimumOneRowSlack = 186;
// The drive strip's least room beside the cells.
constexpr int32_t kLeastDriveRoom = 148;

// A band of one row is the row; two rows are twice the row and 10.
int32_t MainMenuBandHeight(uint32_t options, int32_t rowHeight);
// The client height of a band: the strips' top margin, the buttons' 3
// extra pixels and a margin below.
int32_t MainMenuClientHeight(uint32_t options, int32_t rowHeight);
int32_t MainMenuMinimumWidth(uint32_t options, int32_t cellWidth);
// buttons: drive buttons with the extra button; cells: with the root or up
// cell. Limited to at most the width passed in and at least the minimum.
int32_t MainMenuPreferredWidth(uint32_t options, int32_t buttons, int32_t cells, int32_t cellWidth,
                               int32_t passedWidth);

// Where one strip of equal items stands: its left edge, how many items are
// visible, and whether scroll buttons stand at both ends (the items then
// start one scroll button in).
struct StripPlacement {
    int32_t left;
    int32_t width;  // the whole strip with its scroll buttons
    int32_t shown;
    bool scrolls;
};
// Items of one size in a room starting at left: all of them when they fit,
// else scroll buttons at both ends and as many as fit between them (at
// least one).
StripPlacement PlaceStrip(int32_t left, int32_t room, int32_t items, int32_t itemWidth);

// The drive strip's room in a client width: the whole width less the
// margins with two rows or drive buttons only, else the width less the
// cells' share (at most five cells and 28) and 10, but at least 148 and at
// least half of the width less 10.
int32_t MainMenuDriveRoom(uint32_t options, int32_t clientWidth, int32_t cells, int32_t cellWidth);

// Both strips of a client width: drives (unless switched off) and cells
// (unless drive buttons only) with the menu strip's top.
struct MainMenuStrips {
    bool hasDrives;
    bool hasCells;
    StripPlacement drives;
    StripPlacement cells;
    int32_t cellsTop;
};
MainMenuStrips PlaceMainMenuStrips(uint32_t options, int32_t clientWidth, int32_t rowHeight, int32_t buttons,
                                   int32_t cells, int32_t cellWidth);

// The first visible item clamped so that the strip stays filled.
int32_t ClampFirstItem(int32_t first, int32_t items, int32_t shown);

// Whether a stored rectangle (left, top, width, height) meets the screen
// at all; one that does not (saved on a larger screen) takes the default
// position.
bool RectMeetsScreen(int32_t x, int32_t y, int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight);
