#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// What the menu editor and the tree editing operations reach outside
// themselves: dialogs, popups, the palette, the runner, the icon chooser
// and the pieces of drag and drop. Each entry has a default; tests replace
// them.

class WindowBase;
struct Command;
struct CountedList;
struct DragItem;

struct MenuEditorNeighbours {
    // The name-entry dialog: *name is the preset and the answer (the cancel
    // marker, text 23, when cancelled). Default: NameEntryDialog.
    void (*askName)(RcString* name, const RcString& title, WindowBase* owner);
    // The menu-name dialog, answering as askName. Default: MenuNameDialog.
    void (*askMenuName)(RcString* name, WindowBase* owner);
    // A Command's property dialog: kPropertiesChanged when it changed.
    // Default: EditCommandProperties.
    int32_t (*editProperties)(WindowBase* owner, Command& command);
    // Default: the command palette.
    void (*showPalette)(WindowBase* owner);
    // A message with OK, and a Yes/No question (true for Yes), named by
    // their leading text. Default: the message boxes.
    void (*showMessage)(int leadingTextId, const RcString& text);
    bool (*askQuestion)(int leadingTextId, const RcString& text);
    // The text popup: the chosen entry from 0, or -1. Default: the text
    // popup menu.
    int32_t (*trackPopup)(const RcString& lines);
    // The icon chooser on a file's icons (empty: the program's own); *name
    // is the preset and, unless cancelled, the answer. The chosen icon id,
    // or -1. Default: ChooseIcon.
    int32_t (*chooseIcon)(WindowBase* owner, const RcString& file, int32_t currentIcon, RcString* name);
    // Runs a Command it takes over. Default: the runner as a task.
    void (*runCommand)(Command* command);
    // The menu entries for a dropped file, directory, file list or text
    // lines: a node list whose first node is the top entry, or null.
    // Default: null (such drops make no entry).
    CountedList* (*makeNodesForDrop)(DragItem* item, WindowBase* window);
    // The names of the operands of a dropped file or directory, one line
    // each, a list the caller frees (DeleteStringList), or null. Default:
    // the name part of the dropped path.
    CountedList* (*droppedOperandNames)(DragItem* item);
    // The file names of a text drag's lines, a list the caller frees, or
    // null. Default: null.
    CountedList* (*droppedLineNames)(void* listingText);
    // Runs the drag of a tree row until the button goes up: true when the
    // item was dropped (its point then is the drop point on the screen).
    // Default: false (no drag starts).
    bool (*runRowDrag)(DragItem* item, WindowBase* source);
    // After OK: the main menu window rebuilds its menus. Default: nothing.
    void (*rebuildMainMenu)();
};
extern MenuEditorNeighbours g_MenuEditorNeighbours;
void ResetMenuEditorNeighbours();
