#pragma once
#include <windows.h>

#include <cstdint>
// The icons the shell shows for a file, folder or drive, as handles of the
// system's large and small icon sizes.

// which: kOpenFolderPicture asks for a folder's open picture, any other
// value for the usual one.
constexpr int32_t kOpenFolderPicture = -9038;
// Both handles (the caller owns them) when the shell names an icon for the
// path and it can be extracted; false and null handles otherwise.
bool ExtractShellIcons(const char* path, HICON* largeIcon, HICON* smallIcon, int32_t which);
