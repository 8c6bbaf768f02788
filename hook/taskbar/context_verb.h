#pragma once
#include <shlobj.h>

#include "hook/requests/shell_requests.h"
// The verb of a checked menu request, run in the taskbar's thread on shell
// items: the first item is found by its path from a special folder, every
// further name in the first item's folder; one name that is not found (or
// does not fit a wide name) cancels the verb.

void RunShellContextVerb(const ShellMenuRequestParts& parts);

// Binds the folder that holds the first item and that item's id (relative
// to the folder; owned by the caller, freed with the shell's allocator). A path
// component is parsed only when a backslash follows it. False when any step
// failed (nothing is left to release).
bool BindShellFolderPath(int32_t csidl, const char* path, int32_t pathLength, IShellFolder** folder,
                         LPITEMIDLIST* item);
