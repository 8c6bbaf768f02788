/*
 * Draws the main menu strips' arrow buttons and passes the drawing of drive buttons and menu cells
 * on to the window. An arrow button paints itself from two flags fixed at construction, so a
 * changed scroll position needs a new button. A cell area keeps no items of its own: it turns a
 * part number into an item index with the window's current scroll offsets.
 */
#include "menus/main_menu/window/main_menu_controls.h"

#include "foundation/config/numeric_settings.h"
#include "menus/main_menu/window/main_menu_geometry.h"
#include "menus/main_menu/window/main_menu_window.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/input/click_interpreter.h"

namespace {

// Settings word 8: scroll buttons also take clicks and double clicks.
constexpr int kScrollSettingsWord = 8;
constexpr int32_t kScrollClicksBit = 0x200;
constexpr uint32_t kHeldOnly = kActionDrag;
constexpr uint32_t kHeldAndClicks = kActionClick | kActionDoubleClick | kActionDrag | kAcceptLeftClickOnPress;
constexpr int32_t kPartColumnMask = 0xFF;
constexpr uint32_t kRightClick = kActionClick << kRightActionShift;

}  // namespace

uint32_t MainMenuScrollActions() {
    // Asked when a button is constructed, so a changed setting reaches only buttons made after it.
    return g_NumericSettings[kScrollSettingsWord] & kScrollClicksBit ? kHeldAndClicks : kHeldOnly;
}

uint32_t MainMenuCellActions() {
    return kActionClick | kActionDrag | kRightClick | (kRightClick << kPostFirstShift);
}

MainMenuScrollButton::MainMenuScrollButton(int32_t x, int32_t y, int32_t height, MainMenuWindow* owner, int32_t id,
                                           bool back, bool atEnd)
    : PushButton(x, y, kScrollButtonWidth, height, owner, id, MainMenuScrollActions(), kNoHelpContext),
      back_(back),
      atEnd_(atEnd) {
    // Both flags are set by now, and DrawState needs them to choose the arrow.
    DrawState(kControlDrawnUp, 0);
}

void MainMenuScrollButton::DrawState(int32_t state, int32_t) {
    WindowBase* owner = GetOwner();
    const int32_t left = GetLeft(), top = GetTop(), right = GetRight(), bottom = GetBottom();
    // The old drawing records go first; otherwise each change of state would add another set over
    // the same place.
    owner->RemoveRecordsInside(left, top, right, bottom, kPaneWindow);
    const bool pressed = state == kControlDrawnPressed;
    owner->DrawBevel(left, top, right, bottom, pressed ? 1 : 0, kPaneWindow);
    const StripCell which = back_ ? (atEnd_ ? kCellScrollBackDimmed : kCellScrollBackActive)
                                  : (atEnd_ ? kCellScrollForwardDimmed : kCellScrollForwardActive);
    const BitmapCell* cell = g_StripCells[which];
    if (!cell) return;
    const int32_t width = cell->width, height = cell->height;
    const int32_t shift = pressed ? 1 : 0;
    // Centres the arrow, with right and bottom counted as inside. From 100 to 115 an arrow 8 wide
    // starts at 100 + (16 - 8) / 2 = 104, or at 105 when pressed.
    owner->DrawBitmapCell(left + (right - left + 1 - width) / 2 + shift, top + (bottom - top + 1 - height) / 2 + shift,
                          cell, kPaneWindow, kDrawMaskAndImage);
}

MainMenuCellArea::MainMenuCellArea(int32_t x, int32_t y, int32_t width, int32_t height, MainMenuWindow* owner,
                                   int32_t id, int32_t cellWidth, int32_t cellHeight)
    : CellArea(x, y, width, height, owner, id, cellWidth, cellHeight, MainMenuCellActions(), kNoHelpContext),
      menu_(owner) {
    SetDrawsPressed(true);
}

void MainMenuCellArea::DrawState(int32_t state, int32_t part) {
    // The column counts from the first item shown: with firstDrive_ at 3, column 2 draws drive
    // button 5.
    const int32_t column = part & kPartColumnMask;
    const bool pressed = state == kControlDrawnPressed;
    if (GetId() == kDriveCellsId)
        menu_->DrawDriveButton(menu_->firstDrive_ + column, pressed);
    else
        menu_->DrawCell(menu_->firstCell_ + column, pressed);
}
