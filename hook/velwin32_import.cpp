/*
 * Points six entries of g_ShellHookLibrary at the functions hook/velwin32.h declares, so that code
 * calling through the table needs no direct reference to them.
 */
#include "hook/velwin32_import.h"

#include "hook/velwin32.h"
#include "ui/startup/shell_hook_library.h"

void BindImportedShellHookLibrary() {
    g_ShellHookLibrary.removeShellHook = RemoveShellHook;
    g_ShellHookLibrary.invokeMenuCommand = InvokeMenuCommand;
    g_ShellHookLibrary.shellDoDragDrop = ShellDoDragDrop;
    g_ShellHookLibrary.desktopDragDrop = DesktopDragDrop;
    g_ShellHookLibrary.registerTaskbarDropTarget = RegisterTaskbarDropTarget;
    g_ShellHookLibrary.revokeTaskbarDropTarget = RevokeTaskbarDropTarget;
}
