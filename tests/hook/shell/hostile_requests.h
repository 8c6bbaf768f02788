#pragma once
#include <windows.h>
// Requests a stray or hostile program could post to the taskbar: handles of
// every kind duplicated into the taskbar's process with sizes that do not
// fit them. The taskbar must stay up, and a handle that is no section must
// stay open there (the hook may close only the sections it was handed).

struct TaskbarTarget {
    HWND window;
    HANDLE process;  // with the right to duplicate handles into and out of it
    UINT message;    // the registered request message
};

// Finds the taskbar and opens its process; false when either is missing.
bool FindTaskbarTarget(TaskbarTarget* target);

// Posts the named hostile request; false for an unknown name or when the
// handle could not be made or duplicated. `scratchFile` is a path the file
// case may create.
bool PostHostileRequest(const TaskbarTarget& target, const char* name, const char* scratchFile);

// Duplicates every non-section handle posted so far back out of the
// taskbar's process and checks it still names the object it was made from:
// one log line "! open NAME 1" or "! open NAME 0" each.
void CheckHostileHandlesOpen(const TaskbarTarget& target);
