/*
 * Reduces the column layout dialog's result to whether it was cancelled or not.
 */
#include "windows/menubar/column_layout_edit.h"

#include "menus/sets/column_layout/column_layout_dialog.h"

bool EditColumnLayoutOf(FileFilter* filter, WindowBase* owner) {
    return RunColumnLayoutDialog(filter, owner, false) != kColumnLayoutCancelled;
}
