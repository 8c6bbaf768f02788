#pragma once
#include <cstdint>
// The six built-in menus: their numbers and their German and English
// names (German in the Windows ANSI code page, never UTF-8). The English
// names are the default names, which the text table holds under the
// listed ids. Free of windows.

constexpr int32_t kBuiltinMenuCount = 6;
// The numbers of the built-in menus.
enum BuiltinMenuNumber : int32_t {
    kNotBuiltinMenu = 0,
    kBuiltinFiles = 1,
    kBuiltinDirectories = 2,
    kBuiltinMainMenu = 3,
    kBuiltinControlWindow = 4,
    kBuiltinTaskbar = 5,
    kBuiltinSixthMenu = 6,
};
// All six bits of a language mask: every name once.
constexpr uint32_t kAllBuiltinNames = 0x3F;
// Set in a language mask when a name of that language came twice.
constexpr uint32_t kRepeatedBuiltinName = 0x40;

struct BuiltinMenu {
    int32_t number;
    const char* germanName;
    const char* englishName;
    int defaultNameText;  // text id of the default (English) name
};
extern const BuiltinMenu kBuiltinMenus[kBuiltinMenuCount];

// 1..6 when the bytes equal the German or the English name of a built-in
// menu (tested in table order, German first within a pair), else 0.
// *german (when given) tells which of the two matched.
int32_t FindBuiltinMenuNameBytes(const char* name, int32_t length, bool* german);
// The name of the other language of a built-in menu's pair.
const char* OtherBuiltinMenuName(int32_t number, bool fromGerman);
