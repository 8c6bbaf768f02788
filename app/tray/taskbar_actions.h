#pragma once
#include <windows.h>

#include <cstdint>

#include "app/commands/command.h"
#include "foundation/text/rc_string.h"
struct CountedList;

// What the mouse does on the taskbar icons: the main window hands every
// icon callback to OnTaskbarIconMouse, which turns press and release pairs
// into actions run as tasks. An id counts only for an icon that is shown
// now: the callback message can come from any process, and the Taskbar
// menu may be rebuilt between a press and its release.

// Codes of TaskbarActionTask.
constexpr int32_t kActionOpenDrive = 0;        // + letter index
constexpr int32_t kActionDragDrive = 26;       // + letter index, once the press is held
constexpr int32_t kActionDrivePopup = 52;      // + letter index
constexpr int32_t kActionSwitchDesktop = 78;   // + desktop
constexpr int32_t kActionSystemMenu = 82;
constexpr int32_t kActionNoDropOnMain = 83;
constexpr int32_t kActionNoDropOnDesktop = 86;
constexpr int32_t kActionChooseOtherDrive = 87;
constexpr int32_t kActionChooseOtherRecent = 88;
constexpr int32_t kActionDragEntry = 89;       // + Taskbar menu node index, once held

// Modes of the Commands the clicks create (their kinds are the Command's).
constexpr int32_t kSettingsCommandMode = 2;
constexpr int32_t kMenuEditorMode = -1;

// The actions' neighbours; tests replace them to see what a click did.
struct TaskbarActionServices {
    // Runs TaskbarActionTask as a task on the TaskbarAction whose code this
    // points at; it is the task's.
    void (*startActionTask)(int32_t* code);
    // Runs a new Command (RunCommand) as a task.
    void (*runNewCommand)(int32_t kind, const RcString& path, int32_t mode, const RcString& arguments);
    // A Taskbar menu entry: runs a copy of its Command / pops up its submenu.
    void (*runEntryCommand)(int32_t nodeIndex);
    void (*showEntrySubmenu)(int32_t nodeIndex);
    void (*showDrivePopup)(const RcString& drive);
    RcString (*latestDirectory)(const RcString& drive);
    RcString (*chooseDrive)(uint32_t driveMask);
    RcString (*chooseRecentDirectory)(uint32_t driveMask);
    // The window capture of another desktop's icon (through the hook library).
    void (*startDesktopCapture)(int32_t desktop);
    // Shows the system menu; the chosen command or 0.
    int32_t (*trackSystemMenu)(HMENU menu);
    int32_t (*defaultWindowType)();
    uint32_t (*presentDrives)();
    // Makes a desktop current and shows which one it is on the icons.
    void (*switchDesktop)(int32_t desktop);
    // What a held right press on a Taskbar menu entry drags: a new node
    // list and its drag kind (one command, or a folder's commands); null
    // when there is nothing to drag. Default: null.
    CountedList* (*entryDragNodes)(int32_t nodeIndex, int32_t* dragKind);
    // The drag cursors a desktop capture hands the shell-hook library.
    // Default: a table without handles (the library shows its own images).
    const HCURSOR* (*dragCursors)();
};
extern TaskbarActionServices g_TaskbarActionServices;
void ResetTaskbarActionServices();

void OnTaskbarIconMouse(int32_t iconId, int32_t mouseMessage);
// What an action task gets: its code and the serial number of the right
// press that was the latest when it started. A drag waiting for its press
// to be held gives up once a newer press came.
struct TaskbarAction {
    int32_t code;  // first: startActionTask is handed its address
    uint32_t pressSerial;
};
// Starts the action of a code as a task (through startActionTask), with a
// TaskbarAction in memory of the program's memory manager that the task
// frees.
void StartTaskbarAction(int32_t code);
// Task body: performs the action of a TaskbarAction and frees it (MemFree).
void TaskbarActionTask(void* action);
// Whether an icon id stands for an icon shown now.
bool IsShownTaskbarIcon(int32_t iconId);
// The top-most visible program window (the one below the main menu window
// when that is on top), else the hidden main window.
HWND GetProgramFrontWindow();
// Ticks of 64 ms a right press must be held before it becomes a drag.
uint32_t TaskbarHoldThreshold();
// Forgets a pending press (tests start each case clean).
void ResetTaskbarPress();
