/*
 * Maps the names of the built-in menus, German or English, to their numbers and gives the name in
 * the other language for a number.
 */
#include "menus/trees/builtin_menus.h"

#include <cstring>

const BuiltinMenu kBuiltinMenus[kBuiltinMenuCount] = {
    {kBuiltinFiles, "Dateien", "Files", 467},
    {kBuiltinDirectories, "Verzeichnisse", "Directories", 466},
    {kBuiltinMainMenu, "Hauptmen\xFC", "Main Menu", 1261},
    {kBuiltinControlWindow, "Kontrollfenster", "Control Window", 1263},
    {kBuiltinTaskbar, "Task-Leiste", "Taskbar", 1186},
    {kBuiltinSixthMenu, "Das 6. Men\xFC", "The 6th Menu", 1267},
};

namespace {

// The bytes must match exactly, including case and length. The name needs no terminating zero.
bool SameBytes(const char* name, int32_t length, const char* fixed) {
    return size_t(length) == strlen(fixed) && memcmp(name, fixed, size_t(length)) == 0;
}

}  // namespace

int32_t FindBuiltinMenuNameBytes(const char* name, int32_t length, bool* german) {
    for (const BuiltinMenu& menu : kBuiltinMenus) {
        if (SameBytes(name, length, menu.germanName)) {
            // The German name is tried first, so a name equal in both languages would count as
            // German.
            if (german) *german = true;
            return menu.number;
        }
        if (SameBytes(name, length, menu.englishName)) {
            if (german) *german = false;
            return menu.number;
        }
    }
    if (german) *german = false;
    return kNotBuiltinMenu;
}

const char* OtherBuiltinMenuName(int32_t number, bool fromGerman) {
    if (number < 1 || number > kBuiltinMenuCount) return nullptr;
    // The number serves as an index, so the table must stay in number order starting at 1: number
    // 3 reads the third entry, "Main Menu".
    const BuiltinMenu& menu = kBuiltinMenus[number - 1];
    return fromGerman ? menu.englishName : menu.germanName;
}
