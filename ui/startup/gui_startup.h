#pragma once
#include <windows.h>

#include <cstdint>

#include "ui/startup/outside_names.h"
// Start-up and shutdown of the user interface: everything windows need, in
// one fixed order, and taken down again in the reverse sense at the end.

// The main window's device context (the drawing layer's screen context) and
// a memory context compatible with it.
extern HDC g_ScreenDc;
extern HDC g_MemoryDc;
// Set when the taskbar carries another program's notification-area control.
extern bool g_TaskbarCompanion;

// Returns the task error it leaves: 0 when the user interface runs, 3001
// when a running instance took the command line, 3 when something the
// windows need is missing (start-up then ends; GuiShutdown still frees what
// was built).
int32_t GuiStartup(const UiOutsideNames& names, const char* commandLine);
// Frees everything GuiStartup built (also after a failed start-up) and
// writes the font and colour settings back. A program that writes its
// configuration afterwards passes true and ends with FinishEndSession, so
// that the system's end-session query is answered only once all is saved.
void GuiShutdown(bool endSessionWaitsForFinish = false);
