#include "menus/sets/column_layout/column_layout_dialog.h"

int32_t RunColumnLayoutDialog(FileFilter*, WindowBase*, bool) { return kColumnLayoutCancelled; }
void InstallColumnLayoutDialog() {}
