#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/containers/counted_list.h"
#include "menus/main_menu/main_menu_options.h"
#include "ui/window/window_base.h"
// The main menu window: a thin bar with a strip of drive buttons and a strip
// of menu cells (the entries of the current folder of the main menu tree).
// It floats as a normal window, docks at the top or bottom screen edge as an
// application bar with optional auto-hide, or is hidden. It owns three
// system windows (a normal form with menu bar, one without, and the docked
// form) and shows one of them at a time. There is at most one.

struct DragItem;
struct MenuNode;
struct Command;

// What the configuration holds for the window (and the defaults of a first
// start): the normal rectangle (client size), minimised, options, current
// folder and first visible cell.
struct MainMenuSavedState {
    int32_t x, y, width, height;
    bool minimised;
    uint32_t options;
    int32_t folder;
    int32_t firstCell;
};

// Cell list entries that are not entry indexes.
constexpr int32_t kRootCell = 9043;
constexpr int32_t kUpCell = 9044;
constexpr int32_t kEmptyCell = -1;

// Control, area and tool-tip ids of the window: the drive strip (scroll
// buttons around its cell area), the menu strip likewise, the space after
// the last cell, and the invisible area over the whole client.
constexpr int32_t kDriveScrollBackId = 0;
constexpr int32_t kDriveCellsId = 1;
constexpr int32_t kDriveScrollForwardId = 2;
constexpr int32_t kCellScrollBackId = 3;
constexpr int32_t kMenuCellsId = 4;
constexpr int32_t kCellScrollForwardId = 5;
constexpr int32_t kSpaceAfterCellsId = 6;
constexpr int32_t kOptionsAreaId = 7;
// Tool tips of drive buttons (plus the shown button's index) and of cells;
// the cells' drop areas take ids from the same counter.
constexpr int32_t kFirstDriveTipId = 70;
constexpr int32_t kFirstCellTipId = 100;

// The three system windows.
enum MainMenuForm : int32_t {
    kFormWithMenuBar = 0,
    kFormWithoutMenuBar = 1,
    kFormDocked = 2,
    kMainMenuFormCount = 3,
};

class MainMenuWindow : public WindowBase {
public:
    explicit MainMenuWindow(const MainMenuSavedState& saved);
    ~MainMenuWindow() override;

    // Window base slots.
    void AdjustClientSize(int32_t* width, int32_t* height) override;
    void GetPreferredSize(int32_t* width, int32_t* height) override;
    void GetMinimumSize(int32_t* width, int32_t* height) override;
    void Layout(int32_t width, int32_t height) override;
    int SaveState(const RcString& section) override;
    void OnDrop(DragItem* item) override;
    int OnEvent(const ControlEvent& event) override;
    int DockAppBar() override;
    void UndockAppBar(intptr_t unused, intptr_t keepHidden) override;
    void UpdateAppBar() override;

    // --- the window, its menus, drives and layout ---
    // The menu bar from the main menu definition and the hidden main
    // window's system menu from the Taskbar menu and the drives.
    void BuildMenus();
    void RefreshDrives(bool firstBuild);
    // One row is the menu row height plus 6; the band of one or two rows.
    int32_t RowHeight() const;
    int32_t BandHeight() const;
    // Makes one of the three system windows the window's own.
    void SwitchForm(MainMenuForm form);
    // The caption names what lies under a screen point.
    void ShowCaptionFor(int32_t screenX, int32_t screenY);
    // The command of a menu-bar entry (id - 20001) or a Taskbar-menu entry
    // of the system menu; null when the entry has none.
    const Command* MenuBarEntryCommand(int32_t index) const;
    const Command* TaskbarEntryCommand(int32_t index) const;
    // Writes the normal rectangle, options, folder and first cell.
    void SaveToConfig();

    // --- docking and auto-hide ---
    void StepAutoHide();
    void OnCursorMove(int32_t screenX, int32_t screenY);
    void OnAppBarNotice(WPARAM notice, LPARAM flag);
    // Slid away at its edge by auto-hide (for the frame rectangle and the
    // non-client painting).
    bool IsSlidAway() const;

    // --- what the user does with it ---
    void DragEntry(int32_t index);
    void InsertNodesAt(int32_t cell, CountedList* nodes);
    void ShowEntryMenu(int32_t cell);
    void ShowOptionsMenu();
    // Applies a changed options word (asking first when it hides the
    // window); true when applied.
    bool ApplyOptions(uint32_t newOptions);

    // State (read by the three parts above; each part writes its own).
    uint32_t options_;
    HWND forms_[kMainMenuFormCount];
    HDC formDcs_[kMainMenuFormCount];
    MainMenuForm currentForm_;
    RECT rememberedRect_;  // left, top, width, height; width 0 = none
    bool docked_;
    bool dockingPending_;
    bool behindFullScreen_;
    bool ownMove_;  // the program is moving its own system window
    int32_t autoHideOffset_;
    DWORD lastAutoHideStep_;
    bool autoHideTimer_;
    CountedList driveNames_;  // display names of the drives with buttons
    bool extraDriveButton_;
    int32_t* driveIcons_;  // per shown drive button
    int32_t firstDrive_;
    int32_t driveScrollLimit_;
    int32_t* cells_;  // entry indexes, kRootCell, kUpCell or kEmptyCell
    int32_t cellCount_;
    int32_t firstCell_;
    int32_t cellScrollLimit_;
    int32_t currentFolder_;
    int32_t savedFolder_;     // taken at the first layout, then -1
    int32_t savedFirstCell_;  // likewise
    int32_t draggedCell_;
    int32_t pressedItem_;  // the drive button or cell drawn sunken, -1
    CountedList* menuBarEntries_;
    CountedList* taskbarEntries_;
    HBRUSH stripBrush_;
    volatile bool driveTaskRunning_;

    // Where the last layout put the strips (client coordinates): the first
    // shown drive button and cell, how many are shown, and the rows' tops.
    int32_t drivesLeft_;
    int32_t drivesShown_;
    int32_t cellsLeft_;
    int32_t cellsTop_;
    int32_t cellsShown_;
    int32_t cellWidth_;
    // Drive buttons including the extra button.
    int32_t DriveButtonCount() const;
    // The display name of a drive button (null for the extra button).
    const RcString* DriveNameAt(int32_t button) const;
    // The entry index shown by a visible cell column, kEmptyCell past them.
    int32_t CellAtColumn(int32_t column) const;
    // Draws one drive button or cell (by its index in the drive or cell
    // list) raised or sunken; nothing when it is not visible.
    void DrawDriveButton(int32_t button, bool pressed);
    void DrawCell(int32_t cell, bool pressed);
    // Fills the cell list from the current folder.
    void BuildCellList();
    // The current folder as the saved folder allows, once.
    void TakeSavedFolder();
    // The main menu tree's node at an index, null without one.
    MenuNode* EntryAt(int32_t index) const;

private:
    void CreateOtherForms();
    // The background task that refreshes the drive buttons whenever the
    // drive table changes; stopping waits until it has ended.
    void StartDriveWatch();
    void StopDriveWatch();
    friend void MainMenuDriveWatchTask(void* window);
    volatile bool driveTaskStop_;
    void LayoutDrives(int32_t left, int32_t top, int32_t shown, bool scrolls);
    void LayoutCells(int32_t left, int32_t top, int32_t shown, bool scrolls, int32_t clientWidth);
    void DrawCellIcon(int32_t entry, int32_t left, int32_t top);
    void FreeDriveList();
    // Frees the menu bar's and system menu's item data and node lists.
    void FreeMenus();
    // The Taskbar menu, with ids 0x7430 + 16 x index.
    void BuildSystemMenuEntries(HMENU menu);
};

// The one main menu window, null while there is none.
extern MainMenuWindow* g_MainMenuWindow;

// Makes the window from the saved section (or the defaults on a first
// start) and shows or minimises it.
void CreateMainMenuWindow();
// Shows it unless minimised.
void RestoreMainMenuWindow();
// Fills the framework's and start-up's entries for the main menu window.
void InstallMainMenuWindow();
