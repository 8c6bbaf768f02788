/*
 * Turns mouse messages from the taskbar icons into program actions. OnTaskbarIconMouse drops ids
 * whose icon is not shown; a press leaves its icon in g_Press, and a release acts when it matches
 * that press. Many actions then travel as a code, with the latest press serial, in a heap
 * TaskbarAction that TaskbarActionTask copies, frees and carries out as a task. A right press on a
 * drive or entry starts its drag task at once; that task waits on g_Press, which a quick release
 * marks as consumed. Calls that leave these functions for the rest of the program go largely
 * through g_TaskbarActionServices.
 */
#include "app/tray/taskbar_actions.h"

#include "app/tray/taskbar_icons.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/ticks.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_table.h"
#include "fs/recent_directories.h"
#include "ui/boxes/error_box.h"
#include "ui/menus/popup_menu.h"
#include "ui/startup/shell_hook_library.h"
#include "ui/startup/window_services.h"
#include "ui/ui_upcalls.h"
#include "ui/window/desktops/desktops.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"
#include "ui/window/window_lookup.h"
#include "foundation/tasks/tasks.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"

namespace {

constexpr int kTextOk = 1;
constexpr int kTextTaskbarMenuName = 1186;
// Floor for the hold time: 5 ticks of 64 ms are 320 ms, however short the user's double-click time
// is.
constexpr uint32_t kMinimumHoldTicks = 5;
constexpr uint32_t kMillisecondsPerTick = 64;
// Entries dragged out of the taskbar come from no program window.
constexpr int32_t kNoSourceWindow = -1;
constexpr const char* kNoDropOnMainText =
    "You cannot drag an item onto the V.E.L. icon on the Taskbar.\n\nHowever, if you do this without releasing the "
    "mouse button, the\nV.E.L. windows are activated and you can then drag the item into\none of the windows.";
constexpr const char* kNoDropOnDesktopText =
    "You cannot drag an item onto a desktop icon on the Taskbar.\n\nHowever, if you do this without releasing the "
    "mouse button, the\ncorresponding desktop is activated and you can then drag the item into\na window on the "
    "desktop.";

// Shared by the mouse handlers and the waiting drag tasks, which read it again after every yield.
struct PressState {
    // -1 while no press is pending; a release takes the value and puts -1 back.
    int32_t lastPressedIcon;
    uint32_t pressTime;  // milliseconds
    // Set by a right release that came in time to count as a click; it tells the drag task to give
    // up.
    bool pressConsumed;
    // Counts the right presses that may become drags; the latest one's.
    uint32_t pressSerial;
};
PressState g_Press = {-1, 0, false, 0};

RcString TextOf(const char* characters) {
    RcString text;
    text.InitCStr(characters);
    return text;
}

// The task receives the address of the code, which is also the address of the whole TaskbarAction
// because the code is its first member.
void CreateActionTask(int32_t* code) { CreateTask(TaskbarActionTask, code, kTaskOrdinary); }
void NoCommand(int32_t, const RcString&, int32_t, const RcString&) {}
void NoEntry(int32_t) {}
void NoPopup(const RcString&) {}
RcString Latest(const RcString& drive) { return RecentDirectories::GetLatest(drive); }
// The drag cursors the library keeps with the request; it shows images of
// its own, so a table without handles serves where the drag cursors are
// not loaded.
constexpr int32_t kDragCursorCount = 12;
const HCURSOR kNoDragCursors[kDragCursorCount] = {};
const HCURSOR* NoDragCursors() { return kNoDragCursors; }

// The shell-hook library captures the mouse in the taskbar's thread; the
// window under the right button's release comes back as DesktopDropMessage.
// The exempt windows, the program's windows on all desktops among them,
// are no targets.
void StartDesktopCapture(int32_t desktop) {
    // Runs before the capture call, which hands over the exempt window array and its count.
    CollectDesktopExemptWindows(true);
    g_ShellHookLibrary.desktopDragDrop(g_MainWindow, desktop, g_TaskbarActionServices.dragCursors(),
                                       g_DesktopExemptWindows, g_DesktopExemptCount);
}
int32_t TrackSystemMenu(HMENU menu) { return TrackProgramPopupMenu(menu, true); }
int32_t UnsetWindowType() { return -1; }
CountedList* NothingToDrag(int32_t, int32_t*) { return nullptr; }

// The entries are positional and must follow the field order of TaskbarActionServices. Neighbours
// of one type, such as the two choosers, could be swapped without a compile error.
const TaskbarActionServices kDefaultServices = {
    CreateActionTask, NoCommand, NoEntry, NoEntry, NoPopup, Latest, ChooseDriveFromMenu,
    ChooseRecentDirectoryFromMenu, StartDesktopCapture, TrackSystemMenu, UnsetWindowType, GetDriveMask,
    SwitchDesktopAndIcons, NothingToDrag, NoDragCursors,
};

// Each drive has two ids, an even one for the drive icon and the next odd one for the letter icon;
// 4 and 5 both give index 2, drive C.
int32_t LetterIndex(int32_t driveIcon) { return driveIcon / 2; }
int32_t DesktopOf(int32_t id) { return id - kFirstDesktopTaskbarIcon; }
int32_t EntryOf(int32_t id) { return id - kEntryTaskbarIconBase; }

void BringMainWindowForward() {
    if (g_MainWindow) SetForegroundWindow(g_MainWindow);
}

void RunNewCommand(int32_t kind, const char* path, int32_t mode, const char* arguments) {
    BringMainWindowForward();
    AutoString pathText(TextOf(path));
    AutoString argumentText(TextOf(arguments));
    g_TaskbarActionServices.runNewCommand(kind, pathText, mode, argumentText);
}

// Milliseconds, not coarse ticks: the coarse counter wraps at 26 bits, where
// an unsigned difference of it would read as a very long hold.
bool HeldPastThreshold() {
    // The unsigned difference stays right across a wrap of the counter. Whole ticks must exceed
    // the threshold: with a threshold of 7, 500 ms gives 7 and is still a click, 512 ms gives 8
    // and is a hold.
    return uint32_t(CurrentTicks() - g_Press.pressTime) / kMillisecondsPerTick > TaskbarHoldThreshold();
}

void OnLeftRelease(int32_t id) {
    const int32_t pressed = g_Press.lastPressedIcon;
    // Forgotten before anything runs, so one press cannot serve two releases.
    g_Press.lastPressedIcon = -1;
    if (IsDriveTaskbarIcon(id)) {
        // Drives match by letter, not by id: a press on icon 4 released on icon 5 is still a click
        // on C.
        if (IsDriveTaskbarIcon(pressed) && LetterIndex(pressed) == LetterIndex(id))
            StartTaskbarAction(kActionOpenDrive + LetterIndex(id));
    } else if (id != pressed) {
        return;
    } else if (IsDesktopTaskbarIcon(id)) {
        StartTaskbarAction(kActionSwitchDesktop + DesktopOf(id));
    } else if (id == kMainTaskbarIcon) {
        HWND front = GetProgramFrontWindow();
        SetForegroundWindow(front);
        // Bringing a minimised window to the front does not restore it, so the main window, when
        // it is the one chosen, is also told to restore.
        if (front == g_MainWindow && IsIconic(front)) SendMessageA(front, WM_SYSCOMMAND, SC_RESTORE, 0);
    } else if (id == kOtherDrivesTaskbarIcon) {
        StartTaskbarAction(kActionChooseOtherDrive);
    } else if (g_TaskbarIconServices.menuNodeIsSubmenu(EntryOf(id))) {
        // What is left here is a menu entry, since IsShownTaskbarIcon let through no other kinds
        // of id than those tested above.
        g_TaskbarActionServices.showEntrySubmenu(EntryOf(id));
    } else {
        BringMainWindowForward();
        g_TaskbarActionServices.runEntryCommand(EntryOf(id));
    }
}

void OnRightPress(int32_t id) {
    g_Press.lastPressedIcon = id;
    if (IsDriveTaskbarIcon(id) || IsEntryTaskbarIcon(id)) {
        // The drag that a held press becomes waits on these.
        g_Press.pressTime = CurrentTicks();
        g_Press.pressConsumed = false;
        // Raised before the task starts, because StartTaskbarAction copies the serial into the
        // action. A drag task still waiting on an older press sees the change and ends.
        ++g_Press.pressSerial;
        // The task starts at the press and does the waiting itself in WaitForHeldPress. Icon 4 or
        // 5 gives code 26 + 2 = 28, and entry n gives 89 + n.
        StartTaskbarAction(IsDriveTaskbarIcon(id) ? kActionDragDrive + LetterIndex(id) : kActionDragEntry + EntryOf(id));
    } else if (IsDesktopTaskbarIcon(id) && DesktopOf(id) != g_CurrentDesktop) {
        // The capture takes over from here, so the press is dropped and its release matches
        // nothing. A press on the current desktop's icon stays pending for OnRightRelease.
        g_Press.lastPressedIcon = -1;
        g_TaskbarActionServices.startDesktopCapture(DesktopOf(id));
    }
}

void OnRightRelease(int32_t id) {
    const int32_t pressed = g_Press.lastPressedIcon;
    g_Press.lastPressedIcon = -1;
    if (id == pressed && id == kMainTaskbarIcon) {
        StartTaskbarAction(kActionSystemMenu);
    } else if (id == pressed && id == kOtherDrivesTaskbarIcon) {
        StartTaskbarAction(kActionChooseOtherRecent);
    } else if (id == pressed && IsDesktopTaskbarIcon(id)) {
        // Compared again at the release, as the current desktop can have changed since the press.
        if (DesktopOf(id) == g_CurrentDesktop) RunNewCommand(kCommandSettings, "", kSettingsCommandMode, "");
    } else if (IsDriveTaskbarIcon(id) && IsDriveTaskbarIcon(pressed) && LetterIndex(id) == LetterIndex(pressed)) {
        // After a long hold the release belongs to the drag task, so no popup appears.
        if (HeldPastThreshold()) return;
        // Set before the popup task starts, so that the waiting drag task finds the press used up
        // and ends without dragging.
        g_Press.pressConsumed = true;
        StartTaskbarAction(kActionDrivePopup + LetterIndex(id));
    } else if (IsEntryTaskbarIcon(id) && id == pressed) {
        if (HeldPastThreshold()) return;
        // As for a drive popup, this ends the waiting drag task before the menu editor's Command
        // starts.
        g_Press.pressConsumed = true;
        RunNewCommand(kCommandMenus, GetText(kTextTaskbarMenuName).CStr(), kMenuEditorMode, "");
    }
}

// Index 2 gives "C:", without a backslash.
RcString DriveText(int32_t letterIndex) {
    const char drive[] = {char('A' + letterIndex), ':', 0};
    return TextOf(drive);
}

// Follows the state of the main menu window, while the menu and its commands belong to
// g_MainWindow.
void ShowSystemMenu() {
    HMENU menu = GetSystemMenu(g_MainWindow, FALSE);
    if (!menu) return;
    WindowBase* mainMenu = g_UiUpcalls.mainMenuWindow();
    const bool minimised = mainMenu && IsIconic(mainMenu->GetHandle());
    // The system menu is the window's own lasting copy, so both items are set each time, whichever
    // state the last call left.
    EnableMenuItem(menu, SC_RESTORE, MF_BYCOMMAND | (minimised ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, SC_MINIMIZE, MF_BYCOMMAND | (minimised ? MF_GRAYED : MF_ENABLED));
    SetMenuDefaultItem(menu, minimised ? SC_RESTORE : SC_CLOSE, FALSE);
    const int32_t chosen = g_TaskbarActionServices.trackSystemMenu(menu);
    // 0 means that the menu was closed without a choice.
    if (!chosen) return;
    POINT cursor = {};
    GetCursorPos(&cursor);
    // Posted rather than sent, so the task does not wait for the command. WM_SYSCOMMAND carries
    // the cursor's screen position in lParam.
    PostMessageA(g_MainWindow, WM_SYSCOMMAND, WPARAM(chosen), MAKELPARAM(cursor.x, cursor.y));
}

void OpenChosen(const RcString& choice) {
    // An empty choice means that nothing was chosen.
    if (choice.IsEmpty()) return;
    // The first two characters name the drive: "C:\Work" gives "C:".
    AutoString drive(choice.Mid(0, 2));
    g_TaskbarActionServices.runNewCommand(kCommandShowDirectory, choice,
                                          g_TaskbarActionServices.defaultWindowType(), drive);
}

void ChooseOtherDrive(bool recent) {
    // Offers the drives that are present but have no icon. With A, C and D present (binary 1101)
    // and C shown (0100), A and D remain (1001).
    const uint32_t mask = g_TaskbarActionServices.presentDrives() & ~g_Taskbar.shownDriveMask;
    BringMainWindowForward();
    AutoString choice(recent ? g_TaskbarActionServices.chooseRecentDirectory(mask)
                             : g_TaskbarActionServices.chooseDrive(mask));
    OpenChosen(choice);
}

// Opens the drive's latest directory and passes the bare drive along as the Command's arguments.
void OpenDrive(int32_t letterIndex) {
    BringMainWindowForward();
    AutoString drive(DriveText(letterIndex));
    AutoString latest(g_TaskbarActionServices.latestDirectory(drive));
    g_TaskbarActionServices.runNewCommand(kCommandShowDirectory, latest, g_TaskbarActionServices.defaultWindowType(),
                                          drive);
}

// Waits, letting the other tasks run, until the right press has been held
// past the threshold; false when it was released before, or when a newer
// press came (that one's own task drags, or not).
bool WaitForHeldPress(uint32_t pressSerial) {
    const auto stillLatest = [pressSerial] { return g_Press.pressSerial == pressSerial; };
    while (stillLatest() && !g_Press.pressConsumed && !HeldPastThreshold()) YieldTask();
    // The loop also ends on a long hold, so the other two reasons are tested again; a newer or
    // consumed press wins over the elapsed time.
    if (!stillLatest() || g_Press.pressConsumed) return false;
    // A release from now on finds the hold long past and leaves the drag be.
    g_Press.pressTime = CurrentTicks() - (TaskbarHoldThreshold() + 1) * kMillisecondsPerTick;
    // With a threshold of 7 the press time now lies 8 * 64 = 512 ms back, so even an immediate
    // release counts 8 ticks and is taken for a hold.
    return true;
}

// The drive root or the entry, dragged with the right button inside the
// taskbar's process; an item the drag did not take is freed here.
void DragOutOfTaskbar(int32_t code, uint32_t pressSerial) {
    if (!WaitForHeldPress(pressSerial)) return;
    // Starts as a drive root drag; for a menu entry the data, kind and mode are replaced below.
    DragItem* item = new DragItem{nullptr, 0, 0, kDragDirectory, kNoDropIcon, kPathIsDriveRoot};
    // TaskbarActionTask passes codes 26 to 51 and those from 89 up, so this one bound tells drives
    // from entries.
    if (code < kActionDragDrive + kDriveLetterCount) {
        item->data = NewStringCopy(AutoString(DriveText(code - kActionDragDrive)));
    } else {
        item->data = g_TaskbarActionServices.entryDragNodes(code - kActionDragEntry, &item->kind);
        item->mode = kNoSourceWindow;
        // Nothing to drag: the item has no data yet, so deleting the item itself is enough.
        if (!item->data) {
            delete item;
            return;
        }
    }
    // True means that the drag took the item, which must not be touched after that.
    if (g_UiUpcalls.doDragOperation(item, nullptr, false, nullptr, false, true)) return;
    // No input loop waits on this drag: a folder's entries are freed
    // without the release their drags from a window make.
    if (item->kind == kDragCommands) {
        // This call frees the node list but not the item, which is deleted separately;
        // FreeDragItem below takes the whole item.
        g_UiUpcalls.freeDroppedCommands(static_cast<CountedList*>(item->data));
        delete item;
    } else {
        FreeDragItem(item);
    }
}

void ShowPlainMessage(const char* text) {
    BringMainWindowForward();
    ShowErrorBox(text, 1, GetText(kTextOk).CStr());
}

}  // namespace

TaskbarActionServices g_TaskbarActionServices = kDefaultServices;

void ResetTaskbarActionServices() { g_TaskbarActionServices = kDefaultServices; }

// Derived from the user's double-click time at each call, so a changed setting counts at once. 500
// ms gives 7 ticks; 200 ms gives 3, which is raised to 5.
uint32_t TaskbarHoldThreshold() {
    const uint32_t ticks = GetDoubleClickTime() / kMillisecondsPerTick;
    return ticks < kMinimumHoldTicks ? kMinimumHoldTicks : ticks;
}

// The serial runs on: starting again at 0 would give a later press an old number, and a task still
// waiting on that number would take the press for its own.
void ResetTaskbarPress() { g_Press = {-1, 0, false, g_Press.pressSerial}; }

void StartTaskbarAction(int32_t code) {
    // TaskbarActionTask frees this with MemFree, so it has to come from MemAlloc.
    auto* action = static_cast<TaskbarAction*>(MemAlloc(sizeof(TaskbarAction)));
    *action = {code, g_Press.pressSerial};
    g_TaskbarActionServices.startActionTask(&action->code);
}

bool IsShownTaskbarIcon(int32_t id) {
    if (IsDriveTaskbarIcon(id)) {
        // The odd letter icon exists for every shown drive, the even drive icon just when
        // letter-only mode is off.
        const bool letterIcon = id % 2 == 1;
        return (g_Taskbar.shownDriveMask & (1u << LetterIndex(id))) && (letterIcon || !g_Taskbar.letterIconOnly);
    }
    // With a single desktop no desktop icons are added, so desktop ids are refused.
    if (IsDesktopTaskbarIcon(id)) return g_DesktopCount > 1 && DesktopOf(id) < g_DesktopCount;
    if (id == kMainTaskbarIcon) return g_Taskbar.mainIconShown;
    if (id == kOtherDrivesTaskbarIcon) return g_Taskbar.extraDriveIconShown;
    const int32_t entry = EntryOf(id);
    // The range test comes before menuNodeParent, which therefore gets no index past the menu's
    // end. The last test refuses entries whose icon could not be added.
    return IsEntryTaskbarIcon(id) && entry < g_TaskbarIconServices.menuNodeCount() &&
           g_TaskbarIconServices.menuNodeParent(entry) == 0 && TaskbarMenuIconShown(entry);
}

void OnTaskbarIconMouse(int32_t iconId, int32_t mouseMessage) {
    // While a system dialog is active, clicks are dropped before they can touch the press state.
    if (SystemDialogActive) return;
    LastInputWasKeyboard = false;
    if (!IsShownTaskbarIcon(iconId)) return;
    switch (mouseMessage) {
    case WM_LBUTTONDOWN:
        g_Press.lastPressedIcon = iconId;
        break;
    case WM_LBUTTONUP:
        OnLeftRelease(iconId);
        break;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
        // The first click of a double click has already acted; without a pending press the second
        // release does nothing more.
        g_Press.lastPressedIcon = -1;
        break;
    case WM_RBUTTONDOWN:
        OnRightPress(iconId);
        break;
    case WM_RBUTTONUP:
        OnRightRelease(iconId);
        break;
    default:
        break;
    }
}

void TaskbarActionTask(void* argument) {
    // Copied and freed first, so no branch below has to release it, however long its action takes.
    const TaskbarAction action = *static_cast<TaskbarAction*>(argument);
    MemFree(argument);
    const int32_t code = action.code;
    if (code >= kActionOpenDrive && code < kActionOpenDrive + kDriveLetterCount) {
        OpenDrive(code - kActionOpenDrive);
    } else if ((code >= kActionDragDrive && code < kActionDragDrive + kDriveLetterCount) || code >= kActionDragEntry) {
        // Entry codes have no upper bound, so kActionDragEntry must stay the highest code base.
        DragOutOfTaskbar(code, action.pressSerial);
    } else if (code >= kActionDrivePopup && code < kActionDrivePopup + kDriveLetterCount) {
        BringMainWindowForward();
        AutoString drive(DriveText(code - kActionDrivePopup));
        g_TaskbarActionServices.showDrivePopup(drive);
    } else if (code >= kActionSwitchDesktop && code < kActionSystemMenu) {
        // Codes 78 to 81 arrive here, which leaves room for four desktops before
        // kActionSystemMenu.
        g_TaskbarActionServices.switchDesktop(code - kActionSwitchDesktop);
    } else if (code == kActionSystemMenu) {
        ShowSystemMenu();
    } else if (code == kActionNoDropOnMain) {
        ShowPlainMessage(kNoDropOnMainText);
    } else if (code == kActionNoDropOnDesktop) {
        ShowPlainMessage(kNoDropOnDesktopText);
    } else if (code == kActionChooseOtherDrive || code == kActionChooseOtherRecent) {
        ChooseOtherDrive(code == kActionChooseOtherRecent);
    }
}

// When the main menu window is the sole program window found, it is kept rather than replaced by
// g_MainWindow.
HWND GetProgramFrontWindow() {
    WindowBase* top = SelectByZOrder(nullptr, nullptr);
    if (top && top == g_UiUpcalls.mainMenuWindow()) {
        WindowBase* below = SelectByZOrder(top, nullptr);
        if (below) top = below;
    }
    return top ? top->GetHandle() : g_MainWindow;
}
