/*
 * Connects the context menus to the interface tables that other parts of the program call through.
 * Small adapters turn the tables' plain int arguments and results into the types used here.
 */
#include "foundation/tasks/tasks.h"
#include "fs/listing/dir_entry.h"
#include "menus/context/context_menu.h"
#include "menus/context/taskbar_menu.h"
#include "ui/ui_upcalls.h"

namespace {

void ContextMenuUpcall(const RcString& path, int isDirectory, int mode, int show, int32_t caseMode) {
    ShowFileContextMenu(path, isDirectory ? kContextDirectory : kContextFile, mode, show, caseMode);
}

int ProgramFileTest(const RcString& name, int flags) { return IsProgramFile(name, flags) ? 1 : 0; }

// The null argument makes the task build the Main Menu itself.
void StartMainMenuPopup() { CreateTask(ShowCommandMenuTask, nullptr, kTaskOrdinary); }

}  // namespace

void InstallContextMenus() {
    g_UiUpcalls.showFileContextMenu = ContextMenuUpcall;
    g_UiUpcalls.rightPressOutsideWindows = StartMainMenuPopup;
    g_EntryIconServices.isProgramFile = ProgramFileTest;
    InstallTaskbarMenu();
}
