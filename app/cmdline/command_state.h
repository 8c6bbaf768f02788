#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The command-line window's shared state, like a command interpreter's: a
// current directory per drive (never inside an archive), a current drive,
// the history of lines and the saved window place. Loaded from the
// product's per-user registry key on the first opening, written back at the
// program's end.

class CommandWindow;

constexpr int32_t kDriveCount = 26;
constexpr int32_t kDefaultCurrentDrive = 2;  // C:

// The current directory of each drive, A to Z ("X:" for a drive's root
// before one was chosen).
extern RcString g_DriveDirectories[kDriveCount];
extern int32_t g_CurrentDrive;
extern int32_t g_HistoryPosition;

// The window's saved place: left and top (kPlaceUnset: centred on the work
// area) and width (kPlaceUnset: the standard width).
constexpr int32_t kPlaceUnset = static_cast<int32_t>(0x80000000u);
struct CommandWindowPlace {
    int32_t left;
    int32_t top;
    int32_t width;
};
extern CommandWindowPlace g_CommandWindowPlace;

// True once InitCommandWindowState has run.
bool CommandWindowStateLoaded();
// First use: the directories, the current drive, the history, the window
// place from the registry; the process watcher's semaphores.
void InitCommandWindowState();
// The program's end: writes the state back when it was loaded, frees it and
// stops the process watcher.
void SaveCommandWindowState();

// The drive index of a letter in either case, -1 for anything else.
int32_t DriveIndexOf(char letter);
// The current drive's directory (a shared string, not to be released).
const RcString& CurrentCommandDirectory();
// A drive letter and ':' at the start picks that drive's directory, else
// the current drive's; a rest beginning with '\' goes from the drive's
// root. Not normalised. A new string.
[[nodiscard]] RcString ResolveCommandPath(const RcString& text);
// A composite path cut back to the directory that holds its outermost
// container file; a path outside archives unchanged. A new string.
[[nodiscard]] RcString OutsideArchives(const RcString& path);
// The path's drive becomes current and the path its directory, moved out of
// any archive to the directory that holds the outermost container; the
// window (may be null) is laid out again.
void SetCommandDirectory(CommandWindow* window, const RcString& path);
