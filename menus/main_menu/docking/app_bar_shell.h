#pragma once
#include <windows.h>
#include <shellapi.h>
// The shell's application-bar service, through one replaceable entry so
// that tests can script the shell's answers and count the calls (the shell
// under test answers some calls with fixed values).

using AppBarMessageFunction = UINT_PTR (*)(DWORD message, APPBARDATA* data);

// Default: SHAppBarMessage.
extern AppBarMessageFunction g_AppBarMessage;

// The record for a call about a window: its size by sizeof (the 32-bit size
// makes the 64-bit shell refuse every registration), the window and the
// program's notice message as callback.
APPBARDATA MakeAppBarData(HWND window, UINT edge);

// Restores the default entry.
void ResetAppBarMessage();
