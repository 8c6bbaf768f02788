#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// What the main menu tree's drop handling reaches outside itself: the
// command made for a dropped file, the operands a dropped path stands for
// and the directory-command dialog. Each entry has a default; tests and the
// drag-and-drop code replace them.

struct Command;
struct CountedList;
struct DragItem;
class WindowBase;

struct MainMenuTreeNeighbours {
    // The Command a menu entry for a dropped file or directory gets; mode is
    // the dropped item's path kind (DragPathMode; kPathIsFileList for each of
    // several files). A new Command, or null when none can be made (the
    // operand is then skipped). Default: null.
    Command* (*makeCommandForFile)(const RcString& path, int32_t mode);
    // The operands a dropped file or directory stands for (a file window's
    // marked entries when it still shows the path): a new list of path
    // strings (RcString*) the caller frees with DeleteStringList, or null.
    // Default: the dropped path alone.
    CountedList* (*buildOperandList)(DragItem* item, WindowBase* window);
    // The directory-command dialog on a Command: OK sets its path, mode and
    // set, Cancel its path to the cancel marker (text 23). Default:
    // DirectoryCommandDialog::Run.
    void (*editDirectoryCommand)(Command& command, WindowBase* owner);
};
extern MainMenuTreeNeighbours g_MainMenuTreeNeighbours;
// Puts every entry back to its default.
void ResetMainMenuTreeNeighbours();
