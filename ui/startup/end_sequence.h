#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/text/rc_string.h"
// The program's end: an exit request (the Exit command, the options dialog
// or the system's end-session query through the end-session window) sets the
// quit flag; the main input loop then runs ProgramEndSequence, which either
// cancels the end or asks about saving, closes the windows one by one saving
// each for the next start, and lets the user interface end.

// Set by an exit request, cleared by the end sequence either way.
extern bool g_QuitRequested;
// The configuration path at the exit request (text null: none pending).
extern RcString g_SavedConfigPath;
// What the exit request asked: save the configuration, restart afterwards.
extern bool g_SaveRequested;
extern bool g_RestartRequested;
// The decision handed to the program end when the end goes ahead.
extern bool g_RestartChosen;

// The first section number windows are saved under at the end.
constexpr int32_t kFirstEndSection = 10000;

// ExitRequestMessage at the main window (lParam bit 0 save, bit 1 restart):
// starts the end, or lets a waiting end-session query go when one is pending.
LRESULT OnExitRequest(LPARAM flags);

// Run by the main input loop while g_QuitRequested is set.
void ProgramEndSequence();
