/*
 * Creates, restores and saves the single main menu window and connects it to the rest of the
 * program. InstallMainMenuWindow stores function pointers through which other modules reach the
 * window. CreateMainMenuWindow reads the saved state, corrects a position off the screen and runs
 * the constructor, which publishes the window in g_MainMenuWindow. The installed functions look
 * the window up there when called and cope with null, as they can run before it is made or after
 * it is gone. The destructor writes the state back for the next start.
 */
#include "menus/main_menu/window/main_menu_window.h"

#include <algorithm>

#include "app/startup/start_entries.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "menus/editor/menu_editor_neighbours.h"
#include "menus/main_menu/tree/main_menu_tree.h"
#include "menus/main_menu/window/main_menu_geometry.h"
#include "menus/main_menu/window/main_menu_menu_ids.h"
#include "ui/menus/settings_menu.h"
#include "foundation/tasks/upcalls.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_list.h"

// Set by the constructor and cleared by the destructor. Code that needs the window to stay alive
// during longer work locks it by its serial id.
MainMenuWindow* g_MainMenuWindow = nullptr;

namespace {

constexpr int kTextTitle = 1669;
constexpr int kTextSection = 1664;
constexpr int kTextLeftKey = 453;
constexpr int kTextTopKey = 454;
constexpr int kTextWidthKey = 455;
constexpr int kTextHeightKey = 456;
constexpr int kTextMinimisedKey = 73;
constexpr int kTextOptionsKey = 1665;
constexpr int kTextFolderKey = 1666;
constexpr int kTextFirstCellKey = 1667;
constexpr int kTextReadError = 1668;
constexpr int kTextOk = 1;
// The restore section's keys: the window's restore type and its desktop.
constexpr int kTextTypeKey = 76;
constexpr int kTextDesktopKey = 567;
constexpr int32_t kRestoreTypeMainMenu = 7;
constexpr int32_t kAllDesktops = -1;

constexpr int32_t kHelpContext = static_cast<int32_t>(0xc69c3485u);
constexpr uint32_t kFormStyle = kStyleAllDesktops | kStyleMainProgram | kStyleHelpItem | kStyleCreatedHidden |
                                kStyleWidthResizable | kStyleHeightResizable;
constexpr int32_t kNoSavedIndex = -1;
// The menu row's own spacing above and below the menu font.
constexpr int32_t kRowPadding = 6;

uint32_t StyleFor(uint32_t options) {
    return options & kMainMenuNoMenuBar ? kFormStyle : kFormStyle | kStyleMenuBar;
}

// Sizes of 0 make the constructor work out a preferred width, and the two -1 indices mean that
// there is no folder or cell to return to.
MainMenuSavedState DefaultState() {
    return MainMenuSavedState{0, 0, 0, 0, false, kMainMenuDefaultOptions, kNoSavedIndex, kNoSavedIndex};
}

// The saved state's values that are there; false when one of them is
// damaged (the caller reports it and takes the defaults).
bool ReadSavedState(const RcString& section, MainMenuSavedState* state) {
    // Reads the numbers through a table of key, target and permitted range. A missing key leaves
    // the target's default alone, so a partly filled section is still sound. Another error marks
    // the state as damaged, but reading goes on through the remaining keys.
    struct NumberKey {
        int text;
        int32_t* value;
        int32_t low, high;
    };
    // The configuration stores signed numbers, so the option bits pass through a signed local.
    // They are normalised at the end even when the key is missing.
    int32_t options = static_cast<int32_t>(state->options);
    const NumberKey keys[] = {
        {kTextLeftKey, &state->x, INT32_MIN, INT32_MAX},
        {kTextTopKey, &state->y, INT32_MIN, INT32_MAX},
        {kTextWidthKey, &state->width, 0, INT32_MAX},
        {kTextHeightKey, &state->height, 0, INT32_MAX},
        {kTextOptionsKey, &options, INT32_MIN, INT32_MAX},
        {kTextFolderKey, &state->folder, -1, INT32_MAX},
        {kTextFirstCellKey, &state->firstCell, -1, INT32_MAX},
    };
    bool sound = true;
    for (const NumberKey& key : keys) {
        const int32_t value = ReadConfigInt(section, GetText(key.text), key.low, key.high);
        // The error is taken after each read, so that one key's failure isn't counted against the
        // next.
        const int32_t error = TakeTaskError(1);
        if (error == 0)
            *key.value = value;
        else if (error != ErrConfigMissing)
            sound = false;
    }
    const int minimised = ReadConfigBool(section, GetText(kTextMinimisedKey));
    const int32_t error = TakeTaskError(1);
    if (error == 0)
        state->minimised = minimised != 0;
    else if (error != ErrConfigMissing)
        sound = false;
    state->options = NormalizeMainMenuOptions(static_cast<uint32_t>(options));
    return sound;
}

// Returns a usable state in every case: the stored one, or the defaults when the configuration is
// not to be used or is damaged.
MainMenuSavedState LoadSavedState() {
    MainMenuSavedState state = DefaultState();
    // The marker tells a missing coordinate from a stored 0. If either one is still the marker
    // after reading, both become 0, so a half-stored position is not used.
    state.x = state.y = kCentredPosition;
    if (g_StartWithoutConfig) return DefaultState();
    LockConfig();
    const bool sound = ReadSavedState(GetText(kTextSection), &state);
    UnlockConfig();
    // The error box comes after the unlock, so the configuration isn't held while the message is
    // up.
    if (!sound) {
        g_Upcalls.showErrorBox1(kTextReadError, kTextOk);
        return DefaultState();
    }
    if (state.x == kCentredPosition || state.y == kCentredPosition) state.x = state.y = 0;
    return state;
}

WindowBase* MainMenuWindowEntry() { return g_MainMenuWindow; }
// Without the window (before it is made, after it is gone) the program
// counts as shown, as the framework's default has it.
bool MainMenuShownEntry() { return !g_MainMenuWindow || g_MainMenuWindow->GetShowState() == kShowNormal; }
// Shown in one of its places (floating or at an edge): restoring the
// program brings it back with the other windows. Hidden by its options it
// stays away.
bool MainMenuPlacedEntry() {
    return g_MainMenuWindow && (g_MainMenuWindow->options_ & kMainMenuPlacementGroup) != 0;
}
// Registered with the shell, or waiting to be (made before the program
// shows itself, or undocked while the program is minimised): restoring the
// program docks it.
bool MainMenuAppBarEntry() {
    return g_MainMenuWindow && (g_MainMenuWindow->docked_ || g_MainMenuWindow->dockingPending_);
}
// Resets just the two flags; nothing is told to the shell here.
void ClearAppBarEntry() {
    if (!g_MainMenuWindow) return;
    g_MainMenuWindow->docked_ = false;
    g_MainMenuWindow->dockingPending_ = false;
}

constexpr int kTextMenuBarMenu = 1263;

// The menu bar's items: its fixed ones, the program's settings items and
// the entries of the Control Window menu (a copy of the entry's Command
// runs).
bool MenuBarCommand(UINT id) {
    // Answers true when the id has been dealt with, including an entry id whose index holds no
    // command, and false when the id belongs to someone else.
    MainMenuWindow* window = g_MainMenuWindow;
    if (!window) return false;
    switch (id) {
    case kMenuMenus:
        RunNewCommand(kCommandMenus, GetText(kTextMenuBarMenu), kNoMode, SharedEmptyText());
        return true;
    case kMenuExit:
        g_UiUpcalls.runExitCommand();
        return true;
    case kMenuHelpContents:
    case kMenuHelpSearch:
    case kMenuHelpUsing:
        g_UiUpcalls.showHelpContext(window->GetHelpContext());
        return true;
    case kMenuInfoAbout:
        return true;
    default:
        break;
    }
    if (id >= kSysCommandSettings && id <= kSysCommandLastProgramItem) return g_UiUpcalls.systemMenuCommand(id);
    // Ids that are none of the fixed ones or the settings items are tried as entries: 20004 gives
    // index 3.
    const int32_t index = EntryIndexOfMenuId(kMenuBarEntryIds, id);
    if (index < 0) return false;
    // The copy lets the command go on running even if BuildMenus frees the entry list in the
    // meantime.
    if (const Command* command = window->MenuBarEntryCommand(index)) StartCommand(Command::NewCopy(*command));
    return true;
}

// Activating a program window makes all of them topmost through their
// owner; the docked bar that is always on top goes back above them.
void KeepOnTop() {
    MainMenuWindow* window = g_MainMenuWindow;
    if (!window || !window->docked_ || !(window->options_ & kMainMenuAlwaysOnTop)) return;
    const HWND handle = window->GetHandle();
    // A hidden bar is left alone. The flags limit the call to the stacking order: position and
    // size are kept, and the window isn't activated.
    if (handle && IsWindowVisible(handle))
        SetWindowPos(handle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CaptionMenu() {
    if (g_MainMenuWindow) g_MainMenuWindow->ShowOptionsMenu();
}

// The caller receives a copy of its own, or null when there is no window or the entry is not a
// command.
Command* TaskbarEntryCopy(int32_t entry) {
    const Command* command = g_MainMenuWindow ? g_MainMenuWindow->TaskbarEntryCommand(entry) : nullptr;
    return command ? Command::NewCopy(*command) : nullptr;
}

// After the menu editor's OK the menus show the edited definitions.
void RebuildMenus() {
    if (!g_MainMenuWindow) return;
    // The lock by serial id gives null if the window has gone meanwhile. The work is done through
    // the pointer that the lock returned, and the unlock must follow.
    const WindowSerialId id = g_MainMenuWindow->GetId();
    auto* window = static_cast<MainMenuWindow*>(LockWindowBySerial(id));
    if (!window) return;
    window->BuildMenus();
    UnlockWindowBySerial(id);
}

}  // namespace

// Must run inside a no-switch region, as CreateMainMenuWindow arranges. The size given to the base
// is provisional, computed with a row height of 0; the Resize further down sets the real height
// from the menu font.
MainMenuWindow::MainMenuWindow(const MainMenuSavedState& saved)
    : WindowBase(saved.x, saved.y, std::max(saved.width, kMinimumDrivesOnlyWidth),
                 std::max(saved.height, MainMenuClientHeight(saved.options, 0)), &GetText(kTextTitle),
                 StyleFor(saved.options) | (saved.minimised ? uint32_t(kStyleCreatedMinimized) : 0u), kIconMainWindow,
                 kHelpContext, kAllDesktops) {
    options_ = saved.options;
    for (int32_t form = 0; form < kMainMenuFormCount; ++form) {
        forms_[form] = nullptr;
        formDcs_[form] = nullptr;
    }
    // The base has already made one window. It is entered as the form that matches the options,
    // and CreateOtherForms comes later.
    currentForm_ = options_ & kMainMenuNoMenuBar ? kFormWithoutMenuBar : kFormWithMenuBar;
    forms_[currentForm_] = GetHandle();
    formDcs_[currentForm_] = GetDc();
    // The right and bottom fields hold width and height here, not edges. SaveToConfig reads them
    // the same way.
    rememberedRect_ = {saved.x, saved.y, saved.width, saved.height};
    docked_ = false;
    dockingPending_ = false;
    behindFullScreen_ = false;
    ownMove_ = false;
    autoHideOffset_ = 0;
    lastAutoHideStep_ = 0;
    autoHideTimer_ = false;
    driveNames_.Init();
    extraDriveButton_ = false;
    driveIcons_ = nullptr;
    firstDrive_ = 0;
    driveScrollLimit_ = 0;
    cells_ = nullptr;
    cellCount_ = 0;
    firstCell_ = 0;
    cellScrollLimit_ = 0;
    currentFolder_ = 0;
    // The saved position is only noted here; the next Layout applies it through TakeSavedFolder.
    // Until then the cell list shows the root folder.
    savedFolder_ = saved.folder;
    savedFirstCell_ = saved.firstCell;
    draggedCell_ = kEmptyCell;
    pressedItem_ = -1;
    menuBarEntries_ = nullptr;
    taskbarEntries_ = nullptr;
    stripBrush_ = nullptr;
    driveTaskRunning_ = false;
    drivesLeft_ = drivesShown_ = 0;
    cellsLeft_ = cellsTop_ = cellsShown_ = 0;
    // RowHeight plus 3 is also the height of a cell in LayoutCells, so the cells are square.
    cellWidth_ = RowHeight() + 3;
    // Still inside the constructor's no-switch region: the framework finds
    // the window from here on.
    g_MainMenuWindow = this;

    // The order counts: BuildMenus attaches the bar to the form with a menu bar, which may be one
    // of the others, so the forms come first. The drive list and the cell list must be there
    // before GetPreferredSize asks for their counts.
    CreateOtherForms();
    BuildMenus();
    RefreshDrives(true);
    BuildCellList();
    int32_t width = saved.width, height = MainMenuClientHeight(options_, RowHeight());
    // No stored width: the work area's width goes in as the upper limit, and GetPreferredSize
    // replaces it with what the strips need.
    if (width <= 0) {
        width = g_WorkArea.width;
        GetPreferredSize(&width, &height);
    }
    Resize(std::max(width, kMinimumDrivesOnlyWidth), height, kResizeMoveTo | kResizeEvenUnchanged);
    if (MainMenuIsDockedBy(options_)) {
        // Before the program shows itself the shell is told once, when the
        // program's restore docks it (a second registration is refused).
        if (saved.minimised || !g_ProgramShown)
            dockingPending_ = true;
        else
            DockAppBar();
    } else if (options_ & kMainMenuAlwaysOnTop) {
        SetWindowPos(GetHandle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    StartDriveWatch();
    FinishConstruction();
}

// The watch is stopped before anything it could touch is freed, and the state is saved while the
// forms, lists and options still exist. The forms go last.
MainMenuWindow::~MainMenuWindow() {
    StopDriveWatch();
    SaveToConfig();
    EnterNoSwitch();
    // The global is cleared only if it still points to this window, inside a no-switch region so
    // that no other task reads it halfway.
    if (g_MainMenuWindow == this) g_MainMenuWindow = nullptr;
    LeaveNoSwitch();
    FreeMenus();
    FreeDriveList();
    delete[] cells_;
    cells_ = nullptr;
    for (int32_t form = 0; form < kMainMenuFormCount; ++form) {
        // The form that is the current handle belongs to the base class and is left to it.
        if (!forms_[form] || forms_[form] == GetHandle()) continue;
        if (formDcs_[form]) ReleaseDC(forms_[form], formDcs_[form]);
        // DestroyWindow still sends messages to the form, so the value stored with the window is
        // zeroed first and those messages find nothing there.
        SetWindowLongPtrA(forms_[form], 0, 0);
        DestroyWindow(forms_[form]);
    }
    if (stripBrush_) DeleteObject(stripBrush_);
}

// A menu item height of 19 gives a row of 25. The strips, the client height and the cell width all
// derive from this value.
int32_t MainMenuWindow::RowHeight() const { return g_UiUpcalls.menuItemHeight() + kRowPadding; }

int32_t MainMenuWindow::BandHeight() const { return MainMenuBandHeight(options_, RowHeight()); }

// The extra button comes after the named drives, so its index equals driveNames_.Count(). Callers
// recognise it by the null name from DriveNameAt.
int32_t MainMenuWindow::DriveButtonCount() const { return driveNames_.Count() + (extraDriveButton_ ? 1 : 0); }

const RcString* MainMenuWindow::DriveNameAt(int32_t button) const {
    return static_cast<const RcString*>(driveNames_.GetAt(button));
}

// Gives null for a negative index, an index past the end or a missing tree. Saved and remembered
// indices can therefore be tested simply by looking them up.
MenuNode* MainMenuWindow::EntryAt(int32_t index) const {
    return g_MainMenuTree && index >= 0 && index < g_MainMenuTree->Count() ? g_MainMenuTree->At(index) : nullptr;
}

// The width stays as asked, but the height is always the one that the band of rows needs.
void MainMenuWindow::AdjustClientSize(int32_t* width, int32_t* height) {
    (void)width;
    *height = MainMenuClientHeight(options_, RowHeight());
}

// On entry *width is the upper limit for the answer, so the caller has to set it. A minimised
// window answers -1 for both.
void MainMenuWindow::GetPreferredSize(int32_t* width, int32_t* height) {
    if (GetShowState() == kShowMinimized) {
        *width = *height = -1;
        return;
    }
    *width = MainMenuPreferredWidth(options_, DriveButtonCount(), cellCount_, cellWidth_, *width);
    *height = MainMenuClientHeight(options_, RowHeight());
}

void MainMenuWindow::GetMinimumSize(int32_t* width, int32_t* height) {
    *width = MainMenuMinimumWidth(options_, cellWidth_);
    *height = MainMenuClientHeight(options_, RowHeight());
}

// Writes the window's entry in a restore section: type, state and desktop. Position, options and
// folder are not part of it; SaveToConfig keeps those in the window's own section.
int MainMenuWindow::SaveState(const RcString& section) {
    LockConfig();
    // Change tracking is off during these writes and then returns to its previous value, all under
    // the configuration lock.
    const int32_t tracking = g_ConfigTrackChanges;
    g_ConfigTrackChanges = 0;
    if (ConfigSectionExists(section))
        ClearConfigSection(section);
    else
        CreateConfigSection(section);
    WriteConfigInt(section, GetText(kTextTypeKey), kRestoreTypeMainMenu);
    // Here any state but normal counts as minimised, whereas SaveToConfig tests for the minimised
    // state itself.
    WriteConfigBool(section, GetText(kTextMinimisedKey), GetShowState() != kShowNormal);
    WriteConfigInt(section, GetText(kTextDesktopKey), kAllDesktops);
    g_ConfigTrackChanges = tracking;
    UnlockConfig();
    return 1;
}

void MainMenuWindow::SaveToConfig() {
    // While docked the remembered rectangle is the normal one.
    RECT frame = {0, 0, 0, 0};
    int32_t x, y, width, height;
    // A remembered width of 0 means that no normal rectangle is known, and the current frame is
    // saved instead.
    if (docked_ && rememberedRect_.right != 0) {
        // Docking remembers the normal form's frame; the section keeps its
        // client size, as the next start makes the window from it.
        const HWND normal = forms_[options_ & kMainMenuNoMenuBar ? kFormWithoutMenuBar : kFormWithMenuBar];
        // Adjusting an empty rectangle yields the thickness of the frame. If it comes out from -4
        // to 4, the extra width is 8, and a remembered frame width of 308 is stored as 300.
        RECT extra = {0, 0, 0, 0};
        if (normal)
            AdjustWindowRectEx(&extra, static_cast<DWORD>(GetWindowLongA(normal, GWL_STYLE)),
                               GetMenu(normal) != nullptr, static_cast<DWORD>(GetWindowLongA(normal, GWL_EXSTYLE)));
        x = rememberedRect_.left, y = rememberedRect_.top;
        width = rememberedRect_.right - (extra.right - extra.left);
        height = rememberedRect_.bottom - (extra.bottom - extra.top);
    } else {
        GetFrameRect(&frame);
        x = frame.left, y = frame.top;
        width = GetClientWidth(), height = GetClientHeight();
    }
    const RcString& section = GetText(kTextSection);
    LockConfig();
    // An existing section is kept and its keys are overwritten, unlike in SaveState, which clears
    // it first.
    if (!ConfigSectionExists(section)) CreateConfigSection(section);
    WriteConfigInt(section, GetText(kTextLeftKey), x);
    WriteConfigInt(section, GetText(kTextTopKey), y);
    WriteConfigInt(section, GetText(kTextWidthKey), width);
    WriteConfigInt(section, GetText(kTextHeightKey), height);
    WriteConfigBool(section, GetText(kTextMinimisedKey), GetShowState() == kShowMinimized);
    WriteConfigInt(section, GetText(kTextOptionsKey), static_cast<int32_t>(options_));
    WriteConfigInt(section, GetText(kTextFolderKey), currentFolder_);
    WriteConfigInt(section, GetText(kTextFirstCellKey), firstCell_);
    UnlockConfig();
}

// A second call while the window exists does nothing.
void CreateMainMenuWindow() {
    if (g_MainMenuWindow) return;
    MainMenuSavedState state = LoadSavedState();
    // The sizes are raised to a minimum for the screen test alone, because a state without stored
    // sizes has width and height 0.
    const int32_t frameWidth = std::max(state.width, kMinimumDrivesOnlyWidth);
    const int32_t frameHeight = std::max<int32_t>(state.height, 1);
    if (!RectMeetsScreen(state.x, state.y, frameWidth, frameHeight, GetSystemMetrics(SM_CXSCREEN),
                         GetSystemMetrics(SM_CYSCREEN)))
        state.x = state.y = 0;
    // No other task can run until the serial id has been read. Afterwards the window might close
    // at any moment, so the minimising below finds it again by that id.
    EnterNoSwitch();
    auto* window = new MainMenuWindow(state);
    const WindowSerialId id = window->GetId();
    LeaveNoSwitch();
    if (!state.minimised) return;
    if (WindowBase* made = LockWindowBySerial(id)) {
        made->Minimize(0);
        UnlockWindowBySerial(id);
    }
}

void RestoreMainMenuWindow() {
    MainMenuWindow* window = g_MainMenuWindow;
    if (!window) return;
    const WindowSerialId id = window->GetId();
    if (!LockWindowBySerial(id)) return;
    // A minimised main menu is left as it is.
    if (window->GetShowState() != kShowMinimized) window->Restore();
    UnlockWindowBySerial(id);
}

// Stores function pointers and creates nothing. It has to run before the program's start uses the
// create and restore entries.
void InstallMainMenuWindow() {
    g_UiUpcalls.mainMenuWindow = MainMenuWindowEntry;
    g_UiUpcalls.mainMenuWindowShown = MainMenuShownEntry;
    // This answers whether the window is shown in any of its places, floating included.
    // Registration as a shell bar is the separate mainMenuIsAppBar.
    g_UiUpcalls.mainMenuIsDocked = MainMenuPlacedEntry;
    g_UiUpcalls.mainMenuIsAppBar = MainMenuAppBarEntry;
    g_UiUpcalls.clearMainMenuAppBar = ClearAppBarEntry;
    g_UiUpcalls.mainMenuCommand = MenuBarCommand;
    g_UiUpcalls.mainMenuCaptionMenu = CaptionMenu;
    g_UiUpcalls.keepMainMenuOnTop = KeepOnTop;
    g_AppStartEntries.createMainMenuWindow = CreateMainMenuWindow;
    g_AppStartEntries.restoreMainMenuWindow = RestoreMainMenuWindow;
    g_CommandTargets.taskbarMenuEntryCommand = TaskbarEntryCopy;
    g_MenuEditorNeighbours.rebuildMainMenu = RebuildMenus;
}
