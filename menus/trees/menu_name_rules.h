#pragma once
#include <cstdint>
// What a menu name, a folder name and a file mask must be so that the
// configuration file takes them and gives them back: the file writer leaves
// out values with control bytes or blanks at either end, so every way in
// (typed, dropped, pasted, chosen in a dialog) checks these rules, never the
// save. Free of windows: the loaders and their fuzzer use them too.

// Longest menu, folder and entry name.
constexpr int32_t kMaxMenuNameLength = 64;
// Longest file mask (the longest long file name).
constexpr int32_t kMaxMenuMaskLength = 255;

// Why a text was refused.
enum class MenuNameFault : int32_t {
    kNone = 0,
    kEmpty,             // nothing but blanks (menu names and masks)
    kTooLong,           // over kMaxMenuNameLength / kMaxMenuMaskLength after trimming
    kControlCharacter,  // a byte below 32
    kBadMaskCharacter,  // a character no file name and no wildcard holds
};

// A part of a text: start offset and length.
struct TextSpan {
    int32_t start;
    int32_t length;
};

// The text without blanks (' ') at either end.
TextSpan TrimmedSpan(const char* text, int32_t length);
bool HasControlCharacter(const char* text, int32_t length);

// A folder or entry name: trimmed, at most 64 characters, no control
// characters; empty is allowed. *trimmed (when given) receives the trimmed
// part whatever the result.
MenuNameFault CheckFolderName(const char* text, int32_t length, TextSpan* trimmed);
// A menu's name: the folder rule, and not empty.
MenuNameFault CheckMenuName(const char* text, int32_t length, TextSpan* trimmed);
// A file mask: trimmed, not empty, at most kMaxMenuMaskLength characters,
// only characters of long file names and the wildcards '*' and '?'.
MenuNameFault CheckMenuMask(const char* text, int32_t length, TextSpan* trimmed);

// The length a stored folder name keeps: longer names are cut to 64.
inline int32_t KeptFolderNameLength(int32_t length) {
    return length > kMaxMenuNameLength ? kMaxMenuNameLength : length;
}
