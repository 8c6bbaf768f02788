#include "windows/menubar/menu_actions.h"

void SelectWithFileSet(FileWindow&, DragItem*) {}

void EditDisplayFilterWithFileSet(FileWindow&) {}
