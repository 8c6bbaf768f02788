#include "menus/file_types/file_types_dialog.h"

void OpenFileTypesDialog(const RcString&, WindowBase*, const RcString&, int32_t) {}
void InstallFileTypesDialog() {}
