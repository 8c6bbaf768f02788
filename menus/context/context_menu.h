#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/text/rc_string.h"
// Context menus of files, directories and tree items: a node list assembled
// from the program's own entries, the menus whose masks match, and the
// verbs the file's type registers, shown as a popup whose chosen entry runs
// as a Command. The same popups serve the Taskbar menu's folders and the
// Main Menu on a right click outside the program's windows.

struct CountedList;
struct Command;

// What ShowFileContextMenu is asked about.
enum ContextItemType : int32_t {
    kContextFile = 0,       // a file (a container file as its root too)
    kContextDirectory = 1,  // a directory
    kContextTreeItem = 2,   // an item of a tree window
};
// Whether a file's menu is shown, or its default entry runs at once.
constexpr int kContextRunDefault = 0;
constexpr int kContextShowMenu = 1;

// The popup of the children of the folder at an index of a node list (the
// root: 0). Items carry ids kIndexMenuFirstId + node index; an entry whose
// id would not fit a menu command is greyed. Null when the folder holds no
// command at any depth. Built without recursion: trees may be 1000 levels
// deep and tasks run on small stacks.
HMENU BuildCommandPopup(const CountedList* nodes, int32_t folderIndex);
// Frees the owner-drawn items' records of a popup and its submenus, then
// destroys them all, without recursion.
void DestroyCommandPopup(HMENU popup);

// Shows a command popup and gives the chosen entry's node index, -1 when
// cancelled. Default: TrackIndexPopupMenu with the main window brought
// forward; tests replace it to read the popup and choose.
extern int32_t (*g_TrackCommandPopup)(HMENU popup);

// Shows the popup of the whole list and starts a copy of the chosen entry's
// Command as a task; frees the list and its nodes.
void ShowCommandPopup(CountedList* nodes);
// Task body: with a list, its popup (a list of nothing but its root is only
// freed); without one (null), the Main Menu's entries.
void ShowCommandMenuTask(void* nodes);

// Builds, shows and runs the context menu of an item; 1 when a menu was
// shown or a command started, 0 when there was nothing to offer. mode goes
// to Command::SetTarget; caseMode is the case rule of the path's file
// system, for the masks.
int ShowFileContextMenu(const RcString& path, int32_t type, int32_t mode, int show, int32_t caseMode);

// The viewer's Execute Command for a file (an empty path: for no file
// type); null when no viewer is registered for it.
[[nodiscard]] Command* MakeExternalViewerCommand(const RcString& path);
// Puts the verbs the file's type registers in front of the list's entries,
// as children of its root.
void AppendShellVerbs(const RcString& path, CountedList* nodes);
// Flags select the extension lists: 1 programs, 2 the small programs, 4
// scripts and program information files; 0 asks the file's registered class.
constexpr int kProgramExtensions = 1;
constexpr int kSmallProgramExtensions = 2;
constexpr int kScriptExtensions = 4;
bool IsProgramFile(const RcString& path, int flags);

// Entries whose Command is not a separator.
int32_t CountCommands(const CountedList* nodes);
// Points every Command of the list at an item.
void TargetCommands(CountedList* nodes, const RcString& path, int32_t itemKind, int32_t mode);

// Whether the path lies directly on a drive (its container part is a drive
// letter and colon).
bool LiesOnDrive(const RcString& path);

// Installs the context menus, the program test, the Taskbar menu and its
// entries' actions into the entries that wait for them.
void InstallContextMenus();
