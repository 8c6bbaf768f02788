/*
 * Holds the table of shell-hook entries the program calls through and replaces it only as a whole.
 * It starts out filled with do-nothing functions, so a caller can use an entry before anything is
 * bound without testing for null. Binding looks the names up into a local copy and publishes that
 * copy once it is complete.
 */
#include "ui/startup/shell_hook_library.h"

namespace {

void WINAPI NoHookToRemove() {}
void WINAPI NoMenuCommand(int32_t, const char*, const char*, int32_t) {}
int32_t WINAPI NoShellDrag(HGLOBAL, const HCURSOR*, int32_t, int32_t) { return 0; }
void WINAPI NoCapture(HWND, int32_t, const HCURSOR*, const HWND*, int32_t) {}
int32_t WINAPI NoDropTargetRegistered(HGLOBAL) { return 0; }
void WINAPI NoDropTargetToRevoke() {}

const ShellHookLibrary kNoLibrary = {NoHookToRemove, NoMenuCommand,          NoShellDrag,
                                     NoCapture,      NoDropTargetRegistered, NoDropTargetToRevoke};

template <typename Function>
bool Bind(HMODULE library, const char* name, Function* function) {
    FARPROC address = GetProcAddress(library, name);
    if (!address) return false;
    *function = reinterpret_cast<Function>(reinterpret_cast<void*>(address));
    return true;
}

}  // namespace

ShellHookLibrary g_ShellHookLibrary = kNoLibrary;

// Needed before a bound library is unloaded, since the table would otherwise keep pointers into
// code that is gone.
void ResetShellHookLibrary() { g_ShellHookLibrary = kNoLibrary; }

bool BindShellHookLibrary(HMODULE library) {
    if (!library) return false;
    ShellHookLibrary bound = kNoLibrary;
    // The chain stops at the first missing name; what was bound by then is dropped with the local
    // copy.
    const bool complete = Bind(library, "RemoveShellHook", &bound.removeShellHook) &&
                          Bind(library, "InvokeMenuCommand", &bound.invokeMenuCommand) &&
                          Bind(library, "ShellDoDragDrop", &bound.shellDoDragDrop) &&
                          Bind(library, "DesktopDragDrop", &bound.desktopDragDrop) &&
                          Bind(library, "RegisterTaskbarDropTarget", &bound.registerTaskbarDropTarget) &&
                          Bind(library, "RevokeTaskbarDropTarget", &bound.revokeTaskbarDropTarget);
    if (complete) g_ShellHookLibrary = bound;
    return complete;
}
