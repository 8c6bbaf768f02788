#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// Where the program and its files are: the program directory, the
// configuration and icon cache files and the temporary directory, set at
// start and freed at exit, where the program may also start itself again.

struct CountedList;

extern RcString ProgramDirectory;
extern RcString IconCachePath;
extern RcString TempDirectory;

// Makes a path the configuration file (g_ConfigPath) and puts the icon cache
// beside it: the configuration path without its extension plus the cache
// extension, or the alternative one when the configuration file itself ends
// in the cache extension, so the two files never coincide.
void SetConfigFilePath(const RcString& path);
// The icon cache path that belongs to a configuration path (a new string).
[[nodiscard]] RcString IconCachePathFor(const RcString& configPath);

// The command line's items still to be run once the user interface stands
// (kinds 1 to 3; null before InitProgramPaths).
extern CountedList* CommandLineItems;

// Program directory, configuration file (the registry's choice or the
// default beside the program), temporary directory; clears the restart and
// no-stored-configuration flags; then the command line: its faulty items
// are shown at once, its configuration items taken, the rest kept in
// CommandLineItems. Sets task error 4 and answers false when the program's
// own path cannot be told.
bool InitProgramPaths(const char* commandLine);

// The command line that starts the program file again: the path quoted, so
// that a directory with blanks stays one path and is never read as a
// configuration file (a new string).
[[nodiscard]] RcString RestartCommandLine(const char* modulePath);
// At exit: starts the program again when the end sequence chose a restart,
// then frees the paths and the items left.
void RestartAndFreePaths();

// What RestartAndFreePaths starts a process with; tests replace it.
typedef bool (*StartProcessEntry)(const char* application, char* commandLine);
extern StartProcessEntry g_StartProgramProcess;
