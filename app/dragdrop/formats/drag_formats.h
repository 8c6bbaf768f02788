#pragma once
#include <windows.h>
// The clipboard formats of the program's drags: five private ones, which
// carry a drag of this run, and "FileName" of single-file drags.

struct DragFormats {
    UINT file;          // VEL_File
    UINT directory;     // VEL_Dir
    UINT text;          // VEL_Text
    UINT oneCommand;    // VEL_OneCmd
    UINT someCommands;  // VEL_SomeCmds
    UINT fileName;      // "FileName"
};
extern DragFormats g_DragFormats;

// Registers the six names (once; later calls do nothing).
void RegisterDragFormats();
