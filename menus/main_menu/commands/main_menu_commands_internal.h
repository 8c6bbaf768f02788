#pragma once
#include <cstdint>

#include "menus/main_menu/window/main_menu_window.h"
// What the command files of the main menu window share: the ids of its
// controls and areas, the action codes they report, and small steps on the
// window's cells and the menu tree.

struct MenuNode;

// Action codes of the events.
constexpr int32_t kCodeLeftClick = 1;
constexpr int32_t kCodeToEnd = 2;
constexpr int32_t kCodeHeld = 4;
// The cell areas' drag of the left button, and of the right.
constexpr int32_t kCodeLeftDrag = 4;
constexpr int32_t kCodeRightClick = 8;
constexpr int32_t kCodeRightDrag = 32;
constexpr int32_t kCodeFinalBit = 0x400;

// The drive button index that stands for the extra button, and none.
constexpr int32_t kNoDriveButton = -1;

// The cell list entry at a cell index; kEmptyCell out of range.
int32_t CellEntry(const MainMenuWindow& window, int32_t cell);
// The tree index a cell acts on: the current folder for the root and up
// cells, the entry itself otherwise; -1 for empty cells.
int32_t CellTarget(const MainMenuWindow& window, int32_t cell);
// The cell index of a drop area (one per shown cell, or the space after
// them); -1 when the area is none of them. The space gives the cell count.
int32_t CellOfDropArea(const MainMenuWindow& window, int32_t areaId);
// The drive root ("X:") of a drive button, empty for the extra button or
// none (a new string).
[[nodiscard]] RcString DriveRootOfButton(const MainMenuWindow& window, int32_t button);

// The folder becomes current with its first cell shown; the window is
// laid out again.
void MakeFolderCurrent(MainMenuWindow* window, int32_t folder);
// After a change of the tree: the configuration is marked as changed and
// the window laid out again.
void AfterTreeChange(MainMenuWindow* window);
// The scope of a change of the tree: holds the tree's lock, and keeps the
// current folder current (its index is found again by identity; the root
// when it went).
class TreeChange {
public:
    explicit TreeChange(MainMenuWindow* window);
    ~TreeChange();
    TreeChange(const TreeChange&) = delete;
    TreeChange& operator=(const TreeChange&) = delete;

private:
    MainMenuWindow* window_;
    MenuNode* current_;
};

// Removes an entry with its subtree (the root: its descendants); a current
// folder inside it first hands the current place to the entry's parent.
void RemoveTreeEntry(MainMenuWindow* window, int32_t index);
