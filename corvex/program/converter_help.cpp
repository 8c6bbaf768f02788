/*
 * Takes the program's own path, puts the help file's name in place of the program's, and has
 * WinHelp open or quit that file. When no path can be built, both calls do nothing.
 */
#include "corvex/program/converter_help.h"

#include <cstring>

namespace {

constexpr char kEnglishHelp[] = "CORVEX.HLP";
constexpr char kGermanHelp[] = "CORVEXD.HLP";

}  // namespace

bool ConverterHelpPath(bool german, char* path) {
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A length of MAX_PATH means the path was cut off to fit the buffer.
    if (length == 0 || length >= MAX_PATH) return false;
    char* slash = strrchr(path, '\\');
    char* name = slash ? slash + 1 : path;
    const char* file = german ? kGermanHelp : kEnglishHelp;
    size_t fileLength = strlen(file);
    if (static_cast<size_t>(name - path) + fileLength >= MAX_PATH) return false;
    memcpy(name, file, fileLength + 1);
    return true;
}

void ShowConverterHelp(HWND owner, bool german) {
    char path[MAX_PATH];
    if (ConverterHelpPath(german, path)) WinHelpA(owner, path, HELP_INDEX, 0);
}

void EndConverterHelp(HWND owner, bool german) {
    char path[MAX_PATH];
    if (ConverterHelpPath(german, path)) WinHelpA(owner, path, HELP_QUIT, 0);
}
