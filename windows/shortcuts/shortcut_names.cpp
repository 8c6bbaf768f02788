/*
 * Cleans and checks the names of shortcut files with one character test behind both, so a stripped
 * text can be refused only for its length or as a device name.
 */
#include "windows/shortcuts/shortcut_names.h"

#include "foundation/paths/entry_name_rule.h"
#include "foundation/text/char_tables.h"

namespace {

// The longest long file name, extension included.
constexpr int32_t kLongestFileName = 260;

}  // namespace

int32_t StripToLongNameChars(char* text, int32_t length) {
    int32_t kept = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (IsLongNameChar(static_cast<uint8_t>(text[i]))) text[kept++] = text[i];
    }
    return kept;
}

bool IsRefusedShortcutName(const char* name, int32_t length, int32_t extensionLength) {
    // With a 4-character extension, 256 characters pass and 257 are refused.
    if (length <= 0 || length + extensionLength > kLongestFileName) return true;
    for (int32_t i = 0; i < length; ++i) {
        if (!IsLongNameChar(static_cast<uint8_t>(name[i]))) return true;
    }
    return IsDeviceName(name, length);
}
