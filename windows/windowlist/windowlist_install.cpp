/*
 * Hooks the file window choice into the file set code, which calls it through a function pointer.
 */
#include "windows/windowlist/windowlist_install.h"

#include "fs/listing/file_set.h"
#include "windows/windowlist/window_choice.h"

void InstallWindowList() { g_FileSetWindowHooks.findSelectionWindow = ChooseFileWindowForPath; }
