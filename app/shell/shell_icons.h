#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
// The shell's icons of files and folders as icon ids: an entry of the small
// system image list is id -10 - its index (never put into the icon store);
// a .pif file's own icon goes into the icon store.

constexpr int32_t kFirstSystemImageIconId = -10;

// What ResolvePifIcon found in a .pif file.
enum PifIconSource : int32_t {
    kPifNothing = 0,       // not readable as a shell link
    kPifIconLocation = 1,  // file and index name the icon
    kPifProgramPath = 2,   // no icon named, but a program
};
// Reads a .pif file as a shell link: the icon location it names, else
// whether it names a program. file holds MAX_PATH characters.
int32_t ResolvePifIcon(const char* pifPath, char* file, int32_t* index);

// The reader of .pif files GetShellIconId uses; ResolvePifIcon unless a
// test puts another in (.pif files cannot be made everywhere). Null puts
// the real one back.
typedef int32_t (*PifIconResolver)(const char* pifPath, char* file, int32_t* index);
void SetPifIconResolver(PifIconResolver resolver);

// The icon id of a path; false when the shell has none.
bool GetShellIconId(const char* path, int32_t* id, bool openIcon);
// The small system image list of the last answer the shell gave; null
// before the first.
HIMAGELIST ShellSmallImageList();
