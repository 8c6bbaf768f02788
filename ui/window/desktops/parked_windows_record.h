#pragma once
#include <windows.h>

#include <cstdint>
// Other programs' windows that a desktop switch hid are kept in a volatile
// key of the per-user registry below the program's key, for as long as they
// are hidden. Should the program end without showing them again (a crash,
// a kill), the next start shows those that still exist and are still
// hidden: otherwise they would stay out of reach with no taskbar button.
// The key is volatile, so a restart of the system forgets it with the
// windows it named.

// The key's path below HKEY_CURRENT_USER.
void ParkedWindowsKeyPath(char* path, size_t size);
// Notes a hidden window of another program, with its process, so a later
// window that reuses the handle is not taken for it.
void RecordParkedWindow(HWND window);
void ForgetParkedWindow(HWND window);
// Shows the windows an earlier run left hidden, then empties the key.
// Answers how many were shown.
int32_t ShowWindowsLeftParked();
