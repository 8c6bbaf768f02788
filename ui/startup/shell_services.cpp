/*
 * Starts and stops OLE together with the shell's allocator, looks up two special folders and
 * registers the clipboard formats, leaving the results in globals. Each stop or free function puts
 * its globals back to null or false, so it can run after a partial start or twice in a row.
 */
#include "ui/startup/shell_services.h"

#include <ole2.h>
#include <shlobj.h>

#include "foundation/paths/paths.h"
#include "foundation/system/later_calls.h"

ClipboardFormats g_ClipboardFormats;
IMalloc* g_ShellAllocator;
bool g_OleStarted;
RcString g_DesktopDirectory;
RcString g_StartMenuDirectory;

namespace {

[[nodiscard]] RcString ProgramDirectory() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    RcString full;
    full.InitCStr(path);
    RcString directory = GetDirPart(full);
    full.Release();
    return directory;
}

[[nodiscard]] RcString SpecialFolder(int folder) {
    char path[MAX_PATH] = "";
    if (SpecialFolderPath(path, folder)) {
        AutoString found;
        found->AssignCStr(path);
        RcString normal = NormalizeValidPath(found);
        // A path that normalises to nothing counts as not found and falls through to the program's
        // directory.
        if (!normal.IsEmpty()) return normal;
        normal.Release();
    }
    return ProgramDirectory();
}

void ReleaseIfSet(RcString* text) {
    if (text->text) text->Release();
    *text = RcString{nullptr, 0};
}

}  // namespace

bool StartOleAndAllocator() {
    g_OleStarted = SUCCEEDED(OleInitialize(nullptr));
    if (!g_OleStarted) return false;
    // If this fails, g_OleStarted stays true, so StopOleAndAllocator is still needed to balance
    // OleInitialize.
    return SUCCEEDED(SHGetMalloc(&g_ShellAllocator));
}

void StopOleAndAllocator() {
    // The allocator goes first, while OLE is still running.
    if (g_ShellAllocator) g_ShellAllocator->Release();
    g_ShellAllocator = nullptr;
    if (g_OleStarted) OleUninitialize();
    g_OleStarted = false;
}

void ReadSpecialFolders() {
    // Drops the strings of an earlier read, which the assignments below would otherwise leak.
    FreeSpecialFolders();
    g_DesktopDirectory = SpecialFolder(CSIDL_DESKTOPDIRECTORY);
    g_StartMenuDirectory = SpecialFolder(CSIDL_STARTMENU);
}

void FreeSpecialFolders() {
    ReleaseIfSet(&g_DesktopDirectory);
    ReleaseIfSet(&g_StartMenuDirectory);
}

void RegisterClipboardFormats() {
    g_ClipboardFormats.fileName = RegisterClipboardFormatA("FileName");
    g_ClipboardFormats.file = RegisterClipboardFormatA("VEL_File");
    g_ClipboardFormats.directory = RegisterClipboardFormatA("VEL_Dir");
    g_ClipboardFormats.text = RegisterClipboardFormatA("VEL_Text");
    g_ClipboardFormats.oneCommand = RegisterClipboardFormatA("VEL_OneCmd");
    g_ClipboardFormats.someCommands = RegisterClipboardFormatA("VEL_SomeCmds");
}
