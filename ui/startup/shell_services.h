#pragma once
#include <windows.h>

#include "foundation/text/rc_string.h"
// What the program asks of the shell at start-up: OLE, the shell allocator,
// the special folders and the clipboard formats it exchanges with itself.

struct IMalloc;

struct ClipboardFormats {
    UINT fileName, file, directory, text, oneCommand, someCommands;
};

extern ClipboardFormats g_ClipboardFormats;
extern IMalloc* g_ShellAllocator;
extern bool g_OleStarted;
extern RcString g_DesktopDirectory;
extern RcString g_StartMenuDirectory;

// OLE and the shell allocator; false when either is refused.
bool StartOleAndAllocator();
void StopOleAndAllocator();
// The desktop directory and the Start menu, each the program's directory
// when the system has none.
void ReadSpecialFolders();
void FreeSpecialFolders();
void RegisterClipboardFormats();
