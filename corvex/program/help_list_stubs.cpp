// Stand-ins for the help-file list and the converter's help until they are
// built: the list finds nothing and the help opens the index of the help
// file beside the program.
#include <cstring>

#include "corvex/program/converter_help.h"
#include "corvex/program/help_file_list.h"

bool ShowHelpFileList(HWND, char*) {
    return false;
}

void ShowConverterHelp(HWND owner, bool german) {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    if (length == 0 || length >= sizeof path) return;
    char* slash = strrchr(path, '\\');
    const char* name = german ? "CORVEXD.HLP" : "CORVEX.HLP";
    if (!slash || static_cast<size_t>(slash + 1 - path) + strlen(name) >= sizeof path) return;
    strcpy(slash + 1, name);
    WinHelpA(owner, path, HELP_INDEX, 0);
}
