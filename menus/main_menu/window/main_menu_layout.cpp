/*
 * Places the drive buttons and menu cells in the client area and paints them. Layout settles which
 * folder is on show, has the geometry code divide the width, and passes each strip to LayoutDrives
 * or LayoutCells. Those two create the controls, tool tips and drop areas, and store the strip's
 * left edge, visible count and first item. The drawing methods, CellAtColumn and ShowCaptionFor
 * work from these stored values, so their answers describe the last layout. Drawing never changes
 * the stored values, which lets a press repaint one button without a new layout.
 */
#include <algorithm>

#include "app/commands/command.h"
#include "app/icons/icon_store.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_texts.h"
#include "menus/main_menu/tree/main_menu_tree.h"
#include "menus/main_menu/window/main_menu_controls.h"
#include "menus/main_menu/window/main_menu_geometry.h"
#include "menus/main_menu/window/main_menu_window.h"
#include "menus/trees/menu_node.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/drop_rules.h"

// The layout of the main menu window's strips and the drawing of its drive
// buttons and cells.

namespace {

constexpr int kTextTitle = 1669;
constexpr int kTextOtherDrives = 1674;
constexpr int kTextNameGap = 23;
constexpr int32_t kFolderCellIcon = 9045;
constexpr int32_t kDrivesIcon = kSharedDrivesIconId;
constexpr int32_t kButtonExtraHeight = 3;
// Inside a drive button: the bevel, the gap between icon and letter and
// between the glyphs of the small bitmap font.
constexpr int32_t kButtonInset = 2;
constexpr int32_t kIconLabelGap = 2;
constexpr int32_t kGlyphGap = 1;
constexpr int32_t kFreeSpaceAboveBottom = 13;

// The options area and the space after the cells answer right clicks only.
constexpr uint32_t kRightClickAction = kActionClick << kRightActionShift;
constexpr uint32_t kRightClickOnly = kRightClickAction | (kRightClickAction << kPostFirstShift);
constexpr uint32_t kDriveStripKinds = kDropFile | kDropDirectory | kDropBareCommand | kDropFileList;
constexpr uint32_t kFolderCellKinds = kDropFile | kDropDirectory | kDropCommands;
constexpr uint32_t kOpenCellKinds = kDropFile | kDropDirectory | kDropCommands | kDropFileList;

// Adds up the glyph widths with one gap between neighbours, so glyphs of 5 and 6 pixels give 5 + 1
// + 6 = 12. A character without a glyph adds neither width nor gap, and an empty text gives 0,
// which DrawDriveButton takes as "no label".
int32_t GlyphTextWidth(const char* text) {
    int32_t width = 0;
    for (const char* c = text; *c; ++c) {
        // The cast matters because char can be signed: a character above 127 would otherwise
        // become a negative index.
        const BitmapCell* glyph = g_BitmapFont[static_cast<uint8_t>(*c)];
        if (!glyph) continue;
        width += glyph->width + (width ? kGlyphGap : 0);
    }
    return width;
}

// Skips the same characters and uses the same gap as GlyphTextWidth. Keep the two in step, or text
// centred by the measured width will stand off centre.
void DrawGlyphText(WindowBase* window, int32_t x, int32_t y, const char* text) {
    for (const char* c = text; *c; ++c) {
        const BitmapCell* glyph = g_BitmapFont[static_cast<uint8_t>(*c)];
        if (!glyph) continue;
        window->DrawBitmapCell(x, y, glyph, kPaneWindow, kDrawMaskAndImage);
        x += glyph->width + kGlyphGap;
    }
}

// A drive button's or cell's face and bevel, drawn afresh (a press draws it
// again sunken); answers how far the contents move down and right.
int32_t DrawButtonFace(WindowBase* window, int32_t left, int32_t top, int32_t right, int32_t bottom, bool pressed) {
    window->RemoveRecordsInside(left, top, right, bottom, kPaneWindow);
    window->SetColors(kColourButtonFace, kColourButtonFace, kPaneWindow);
    window->FillRect(left, top, right, bottom, kPaneWindow);
    window->SetColors(kColourButtonFace, kColourWindowText, kPaneWindow);
    // The same 0 or 1 selects the sunken bevel here and is returned as the shift for the contents.
    window->DrawBevel(left, top, right, bottom, pressed ? 1 : 0, kPaneWindow);
    return pressed ? 1 : 0;
}

// The icon a command cell shows: its own, else its kind's.
int32_t CommandIcon(const Command& command) {
    return command.iconId > 0 ? command.iconId : PlainCommandIcon(command.kind);
}

}  // namespace

// Fills cells_ with the root or up cell first and then the direct children of the current folder
// as tree indices. For node depths 0, 1, 2, 1 and folder 0 the list is kRootCell, 1, 3, as node 2
// lies one level too deep. A current folder that is no longer a folder in the tree falls back to
// the root. Without a tree just the first cell remains, so cellCount_ is at least 1.
void MainMenuWindow::BuildCellList() {
    const int32_t folder = EntryAt(currentFolder_) && EntryAt(currentFolder_)->IsFolder() ? currentFolder_ : 0;
    currentFolder_ = folder;
    // Starts at 1 for the root or up cell. The counting loop and the filling loop must keep the
    // same condition, since the array is allocated to exactly this count.
    int32_t count = 1;
    const int32_t end = g_MainMenuTree ? SubtreeEnd(g_MainMenuTree->nodes, folder) : 0;
    const MenuNode* top = EntryAt(folder);
    for (int32_t i = folder + 1; top && i < end; ++i)
        if (EntryAt(i)->depth == top->depth + 1) ++count;
    delete[] cells_;
    cells_ = new int32_t[count];
    cellCount_ = 0;
    cells_[cellCount_++] = folder == 0 ? kRootCell : kUpCell;
    for (int32_t i = folder + 1; top && i < end; ++i)
        if (EntryAt(i)->depth == top->depth + 1) cells_[cellCount_++] = i;
}

// Applies the folder and first cell from the saved state once; setting both to -1 at the end makes
// later calls return at once. The saved folder is an index into a tree that may look different
// now, so it counts only if it still names a folder.
void MainMenuWindow::TakeSavedFolder() {
    if (savedFolder_ < 0 && savedFirstCell_ < 0) return;
    const MenuNode* saved = EntryAt(savedFolder_);
    if (saved && saved->IsFolder()) {
        currentFolder_ = savedFolder_;
        BuildCellList();
        // Only keeps the position inside the list: a saved 9 with 4 cells becomes 3. LayoutCells
        // clamps again once it knows how many cells are visible.
        firstCell_ = std::max<int32_t>(0, std::min(savedFirstCell_, cellCount_ - 1));
    } else {
        currentFolder_ = 0;
        BuildCellList();
    }
    savedFolder_ = savedFirstCell_ = -1;
}

// Turns a visible column into a cells_ value: with firstCell_ at 3, column 2 reads cells_[5]. A
// column outside the visible strip or past the list gives kEmptyCell.
int32_t MainMenuWindow::CellAtColumn(int32_t column) const {
    const int32_t cell = firstCell_ + column;
    return column >= 0 && column < cellsShown_ && cell < cellCount_ ? cells_[cell] : kEmptyCell;
}

// The height serves just the options area; the strips take theirs from RowHeight. The cell list
// has to be built before the strips are placed, because its count decides how much room the cells
// need and whether they scroll.
void MainMenuWindow::Layout(int32_t width, int32_t height) {
    if (savedFolder_ >= 0 || savedFirstCell_ >= 0) TakeSavedFolder();
    BuildCellList();
    SetColors(kColourButtonFace, kColourWindowText, kPaneWindow);
    // The whole client; the strips' controls have lower ids and come first
    // where they lie, so only the rest answers with the options menu.
    new CellArea(0, 0, width, height, this, kOptionsAreaId, width, height, kRightClickOnly, kNoHelpContext);
    const MainMenuStrips strips =
        PlaceMainMenuStrips(options_, width, RowHeight(), DriveButtonCount(), cellCount_, cellWidth_);
    // A strip that is switched off is not laid out below, so its count must be 0. Otherwise hit
    // tests and redraws would go on using the positions of an earlier layout.
    drivesShown_ = cellsShown_ = 0;
    if (strips.hasDrives) LayoutDrives(strips.drives.left, kStripTop, strips.drives.shown, strips.drives.scrolls);
    if (strips.hasCells)
        LayoutCells(strips.cells.left, strips.cellsTop, strips.cells.shown, strips.cells.scrolls, width);
}

// Lays out the visible part of the drive strip. DrawDriveButton reads firstDrive_, drivesLeft_ and
// drivesShown_, so these are set before the loop draws.
void MainMenuWindow::LayoutDrives(int32_t left, int32_t top, int32_t shown, bool scrolls) {
    const int32_t buttons = DriveButtonCount();
    const int32_t height = RowHeight() + kButtonExtraHeight;
    // The highest first button that still fills the strip: 9 buttons with 5 shown give 4. The
    // forward scroll button compares firstDrive_ with it to know that the end is reached.
    driveScrollLimit_ = std::max<int32_t>(0, buttons - shown);
    firstDrive_ = ClampFirstItem(firstDrive_, buttons, shown);
    drivesLeft_ = scrolls ? left + kScrollButtonWidth : left;
    drivesShown_ = shown;
    if (scrolls) {
        new MainMenuScrollButton(left, top, height, this, kDriveScrollBackId, true, firstDrive_ == 0);
        new MainMenuScrollButton(drivesLeft_ + shown * kDriveButtonWidth, top, height, this, kDriveScrollForwardId,
                                 false, firstDrive_ >= driveScrollLimit_);
    }
    if (shown <= 0) return;
    // Right and bottom edges are inclusive for drop areas, tool tips and drawing, hence the - 1,
    // while controls take a width and height. Three buttons from 16 end at 16 + 180 - 1 = 195.
    const int32_t right = drivesLeft_ + shown * kDriveButtonWidth - 1;
    // One control covers the whole strip and is told the size of a single button, so there is no
    // control per drive.
    new MainMenuCellArea(drivesLeft_, top, shown * kDriveButtonWidth, height, this, kDriveCellsId,
                         kDriveButtonWidth, height);
    AddDropArea(kDriveCellsId, kDriveStripKinds, drivesLeft_, top, right, top + height - 1);
    for (int32_t column = 0; column < shown; ++column) {
        const int32_t button = firstDrive_ + column;
        DrawDriveButton(button, false);
        const int32_t buttonLeft = drivesLeft_ + column * kDriveButtonWidth;
        const RcString* name = DriveNameAt(button);
        // The first character of a display name is its kind character, so the tip starts at the
        // second. A name with nothing after it gets no tip, and a null name marks the extra button
        // for the other drives.
        if (name && name->GetLength() > 1) {
            AutoString tip(name->Mid(1, name->GetLength() - 1));
            AddToolTip(kFirstDriveTipId + column, tip, buttonLeft, top, buttonLeft + kDriveButtonWidth - 1,
                       top + height - 1, kPaneWindow);
        } else if (!name) {
            AddToolTip(kFirstDriveTipId + column, GetText(kTextOtherDrives), buttonLeft, top,
                       buttonLeft + kDriveButtonWidth - 1, top + height - 1, kPaneWindow);
        }
    }
}

// Lays out the visible cells and gives whatever is left of the row to the space after them. The
// loop reads cells_ without a bounds check of its own, so it relies on the clamped firstCell_ and
// on shown being no larger than cellCount_.
void MainMenuWindow::LayoutCells(int32_t left, int32_t top, int32_t shown, bool scrolls, int32_t clientWidth) {
    const int32_t height = RowHeight() + kButtonExtraHeight;
    cellScrollLimit_ = std::max<int32_t>(0, cellCount_ - shown);
    firstCell_ = ClampFirstItem(firstCell_, cellCount_, shown);
    cellsLeft_ = scrolls ? left + kScrollButtonWidth : left;
    cellsTop_ = top;
    cellsShown_ = shown;
    // The first free x to the right of the cells: five cells of 25 from 16 end at 141, and a
    // forward scroll button moves this on to 155.
    int32_t after = cellsLeft_ + shown * cellWidth_;
    if (scrolls) {
        new MainMenuScrollButton(left, top, height, this, kCellScrollBackId, true, firstCell_ == 0);
        new MainMenuScrollButton(after, top, height, this, kCellScrollForwardId, false,
                                 firstCell_ >= cellScrollLimit_);
        after += kScrollButtonWidth;
    }
    if (shown > 0)
        new MainMenuCellArea(cellsLeft_, top, shown * cellWidth_, height, this, kMenuCellsId, cellWidth_, height);
    // Tool tips and drop areas share one id counter.
    int32_t nextId = kFirstCellTipId;
    for (int32_t column = 0; column < shown; ++column) {
        const int32_t cell = firstCell_ + column;
        DrawCell(cell, false);
        const int32_t cellLeft = cellsLeft_ + column * cellWidth_;
        const int32_t cellRight = cellLeft + cellWidth_ - 1;
        const int32_t entry = cells_[cell];
        const bool openCell = entry == kRootCell || entry == kUpCell;
        // The root or up cell stands for the folder on show, so its tip carries that folder's
        // name.
        const MenuNode* node = EntryAt(openCell ? currentFolder_ : entry);
        if (node) {
            AutoString name(RcString{});
            name->InitCopy(node->IsFolder() ? *node->name : node->command->name);
            name->AccelMarkToAmpersand();
            // A cell with a node uses two ids, tip first and drop area second; one without a node
            // uses a single id. An id therefore can't be worked out from the column alone.
            AddToolTip(nextId++, name, cellLeft, top, cellRight, top + height - 1, kPaneWindow);
        }
        // The root or up cell keeps this value. A command cell takes what its kind accepts and
        // commands besides; the remaining cells take the folder kinds, which leave out file lists.
        uint32_t kinds = kOpenCellKinds;
        if (!openCell && node && !node->IsFolder())
            kinds = Command::AcceptedDropKinds(node->command->kind) | kDropCommands;
        else if (!openCell)
            kinds = kFolderCellKinds;
        AddDropArea(nextId++, kinds, cellLeft, top, cellRight, top + height - 1);
    }
    // When the strip reaches the right edge there is no space left, and a control of zero or
    // negative width must not be made.
    if (after < clientWidth) {
        new CellArea(after, top, clientWidth - after, height, this, kSpaceAfterCellsId, clientWidth - after, height,
                     kRightClickOnly, kNoHelpContext);
        AddDropArea(kSpaceAfterCellsId, kOpenCellKinds, after, top, clientWidth - 1, top + height - 1);
    }
}

// Draws icon and drive letter centred side by side, with the free space centred below. A button
// that is scrolled out of view is ignored, so a caller need not check first.
void MainMenuWindow::DrawDriveButton(int32_t button, bool pressed) {
    if (button < firstDrive_ || button >= firstDrive_ + drivesShown_) return;
    const int32_t left = drivesLeft_ + (button - firstDrive_) * kDriveButtonWidth;
    const int32_t top = kStripTop;
    const int32_t bottom = top + RowHeight() + kButtonExtraHeight - 1;
    const int32_t shift = DrawButtonFace(this, left, top, left + kDriveButtonWidth - 1, bottom, pressed);
    const RcString* name = DriveNameAt(button);
    char letter[3] = {0, 0, 0};
    // Index 1 skips the kind character. The zeroed array ends the text, and without a letter it
    // stays empty.
    if (name && name->GetLength() > 1) letter[0] = name->CStr()[1];
    // driveIcons_ runs parallel to the drive names. It is read only when there is a name, because
    // the extra button's index lies past the names.
    const int32_t iconId = name ? (driveIcons_ ? driveIcons_[button] : kDefaultDriveIconId) : kDrivesIcon;
    // The icon shrinks when the row leaves too little room above the free
    // space.
    const int32_t freeTop = bottom - kFreeSpaceAboveBottom + 1;
    // With a row height of 24 the button spans 4 to 30 and freeTop is 18, which leaves 18 - 4 - 2
    // - 1 = 11, so a 16 pixel icon is drawn at 11. The size never falls below 8, even if the icon
    // then reaches into the free space line.
    const int32_t iconSize =
        std::max<int32_t>(8, std::min<int32_t>(g_SmallIconHeight, freeTop - top - kButtonInset - 1));
    const int32_t labelWidth = GlyphTextWidth(letter);
    const int32_t contentWidth = iconSize + (labelWidth ? kIconLabelGap + labelWidth : 0);
    const int32_t inner = kDriveButtonWidth - 2 * kButtonInset;
    // Inside the bevels 56 pixels remain. An icon of 16, the gap of 2 and a letter of 6 make 24,
    // so the contents start (56 - 24) / 2 = 16 past the inset.
    const int32_t contentLeft = left + kButtonInset + (inner - contentWidth) / 2 + shift;
    const int32_t iconTop = top + kButtonInset + shift;
    DrawIconById(contentLeft, iconTop, iconSize, iconSize, iconId, kPaneWindow);
    if (labelWidth)
        DrawGlyphText(this, contentLeft + iconSize + kIconLabelGap,
                      iconTop + (iconSize - kBitmapFontHeight) / 2, letter);
    if (!name) return;
    AutoString space(GetFreeSpaceText(*name, 0));
    const int32_t spaceWidth = GlyphTextWidth(space->CStr());
    DrawGlyphText(this, left + kButtonInset + (inner - spaceWidth) / 2 + shift, freeTop + shift, space->CStr());
}

// A command shows its own icon. A folder shows the folder icon with a smaller one over its lower
// right quarter; an index without a node gets the plain folder icon.
void MainMenuWindow::DrawCellIcon(int32_t entry, int32_t left, int32_t top) {
    const int32_t size = g_SmallIconWidth;
    const MenuNode* node = EntryAt(entry);
    if (!node) {
        DrawIconById(left, top, size, size, kFolderCellIcon, kPaneWindow);
        return;
    }
    if (!node->IsFolder()) {
        DrawIconById(left, top, size, size, CommandIcon(*node->command), kPaneWindow);
        return;
    }
    DrawIconById(left, top, size, size, kFolderCellIcon, kPaneWindow);
    // The folder's own icon, or its first child's, small on the folder.
    int32_t own = node->iconId;
    // Without an own icon the folder borrows its first child's. The next node is a child only if
    // it lies exactly one level deeper; otherwise the folder is empty and the closed folder icon
    // is used.
    if (own == kNoNodeIcon) {
        const MenuNode* first = EntryAt(entry + 1);
        own = first && first->depth == node->depth + 1
                  ? (first->IsFolder() ? (first->iconId != kNoNodeIcon ? first->iconId : kClosedFolderIconId)
                                       : CommandIcon(*first->command))
                  : kClosedFolderIconId;
    }
    // Placing the small icon at size - half keeps it flush with the corner for odd sizes too: 17
    // gives a half of 8 at offset 9.
    const int32_t half = size / 2;
    DrawIconById(left + size - half, top + size - half, half, half, own, kPaneWindow);
}

void MainMenuWindow::DrawCell(int32_t cell, bool pressed) {
    // BuildCellList can shorten the list while cellsShown_ still comes from the last layout, so
    // the test against cellCount_ keeps the read of cells_ in bounds.
    if (cell < firstCell_ || cell >= firstCell_ + cellsShown_ || cell >= cellCount_) return;
    const int32_t left = cellsLeft_ + (cell - firstCell_) * cellWidth_;
    const int32_t top = cellsTop_;
    const int32_t bottom = top + RowHeight() + kButtonExtraHeight - 1;
    const int32_t shift = DrawButtonFace(this, left, top, left + cellWidth_ - 1, bottom, pressed);
    const int32_t iconLeft = left + (cellWidth_ - g_SmallIconWidth) / 2 + shift;
    const int32_t iconTop = top + (bottom - top + 1 - g_SmallIconHeight) / 2 + shift;
    const int32_t entry = cells_[cell];
    if (entry == kRootCell || entry == kUpCell) {
        // The two special cell values serve directly as icon ids.
        const int32_t icon = entry == kRootCell ? kRootCell : kUpCell;
        DrawIconById(iconLeft, iconTop, g_SmallIconWidth, g_SmallIconHeight, icon, kPaneWindow);
        return;
    }
    DrawCellIcon(entry, iconLeft, iconTop);
}

// Sets the window caption to the name of the item under a screen point. The program's title stays
// when the point meets neither strip or a cell without a node. The strips are tested without their
// scroll buttons.
void MainMenuWindow::ShowCaptionFor(int32_t screenX, int32_t screenY) {
    POINT point = {screenX, screenY};
    if (!GetHandle() || !ScreenToClient(GetHandle(), &point)) return;
    AutoString caption(RcString{});
    caption->InitCopy(GetText(kTextTitle));
    const int32_t height = RowHeight() + kButtonExtraHeight;
    if (drivesShown_ > 0 && point.y >= kStripTop && point.y < kStripTop + height && point.x >= drivesLeft_ &&
        point.x < drivesLeft_ + drivesShown_ * kDriveButtonWidth) {
        // The division gives the visible column: x = 140 with drivesLeft_ at 16 gives 124 / 60 =
        // 2, the third button on show.
        const RcString* name = DriveNameAt(firstDrive_ + (point.x - drivesLeft_) / kDriveButtonWidth);
        if (name)
            caption.Reset(name->Mid(1, name->GetLength() - 1));
        else
            caption->Assign(GetText(kTextOtherDrives));
    } else if (cellsShown_ > 0 && point.y >= cellsTop_ && point.y < cellsTop_ + height && point.x >= cellsLeft_ &&
               point.x < cellsLeft_ + cellsShown_ * cellWidth_) {
        const int32_t entry = CellAtColumn((point.x - cellsLeft_) / cellWidth_);
        const MenuNode* node = EntryAt(entry == kRootCell || entry == kUpCell ? currentFolder_ : entry);
        if (node) {
            caption->Assign(node->IsFolder() ? *node->name : node->command->name);
            caption->AccelMarkToAmpersand();
            // A caption shows ampersands literally, unlike a menu or a tool tip text with
            // accelerator marks, so they are taken out.
            caption->RemoveAmpersands();
            AppendStr(caption.Get(), GetText(kTextNameGap));
        }
    }
    char shown[512];
    // The text is set only when it differs, so repeated calls over the same item leave the caption
    // alone.
    if (GetWindowTextA(GetHandle(), shown, sizeof(shown)) >= 0 && lstrcmpA(shown, caption->CStr()) != 0)
        SetWindowTextA(GetHandle(), caption->CStr());
}
