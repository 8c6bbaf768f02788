#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// What the main menu window's commands reach outside the window: the
// pieces of drag and drop that come later (each with a default that harms
// nothing), and the boxes, popups, dialogs and the runner, which tests
// replace to answer them.

class WindowBase;
struct Command;
struct CountedList;
struct DragItem;

struct MainMenuCommandNeighbours {
    // Starts the drag of a drive root ("X:") from its button. Default:
    // nothing (no drag starts).
    void (*startDriveDrag)(const RcString& root, WindowBase* source);
    // Runs the drag of entries (the item's kind and mode say what and from
    // where) until the button goes up: true when it was dropped, the item's
    // point then the drop point on the screen and its target the taskbar
    // icon or -1. Default: false (no drag starts).
    bool (*dragEntry)(DragItem* item, WindowBase* source);
    // A dropped command run on a path (a drive root), taking over the
    // Command. Default: frees it.
    void (*runDroppedCommandOnPath)(Command* command, const RcString& path, int32_t mode);
    // Files or directories dropped on a drive button: copied to the drive.
    // The item stays the caller's. Default: nothing.
    void (*runCopyForDrop)(DragItem* item, const RcString& drive);

    // The lines of a text drag's payload, handed over (the payload keeps
    // nothing), or null. Default: null (a text drop runs nothing).
    CountedList* (*takeDroppedLines)(void* payload);

    // Runs a Command it takes over. Default: the runner as a task.
    void (*runCommand)(Command* command);
    // The text popup: the chosen entry from 0, or -1. Default: the text
    // popup menu.
    int32_t (*trackPopup)(const RcString& lines);
    // A Yes/No question named by its text id; true for Yes. Default: the
    // program's question box.
    bool (*askQuestion)(int textId);
    // The icon chooser on a file's icons (empty: the program's own); *name,
    // when given, is the preset and, unless cancelled, the answer. The
    // chosen icon id, or -1. Default: ChooseIcon.
    int32_t (*chooseIcon)(WindowBase* owner, const RcString& file, int32_t currentIcon, RcString* name);
    // A Command's property dialog: kPropertiesChanged when OK changed it.
    // Default: EditCommandProperties.
    int32_t (*editProperties)(WindowBase* owner, Command& command);
    // Default: the command palette.
    void (*showPalette)(WindowBase* owner);
    // The drive popup of "X:". Default: ShowDrivePopup.
    void (*showDrivePopup)(const RcString& drive);
    // The popups of the extra drive button for the drives of a mask: the
    // chosen drive's newest directory, or the chosen remembered directory;
    // the empty text when nothing was chosen. Defaults: the drive menus.
    RcString (*chooseDrive)(uint32_t driveMask);
    RcString (*chooseRecentDirectory)(uint32_t driveMask);
    // A drive's newest remembered directory. Default: the recent
    // directories.
    RcString (*latestDirectory)(const RcString& drive);
    // The menu entries for dropped files and directories: a node list
    // whose first node is the top, or null. Default: MakeMenuNodesForDrop.
    CountedList* (*makeNodesForDrop)(DragItem* item, WindowBase* window);
};
extern MainMenuCommandNeighbours g_MainMenuCommandNeighbours;
void ResetMainMenuCommandNeighbours();
