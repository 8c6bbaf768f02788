#include "menus/sets/file_set/file_set_dialog.h"

int32_t RunFileSetDialog(FileFilter*, WindowBase*, int32_t, DragItem*) { return kFileSetCancelled; }
void InstallFileSetDialog() {}
