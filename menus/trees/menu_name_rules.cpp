/*
 * Strips blanks from a text and tests what is left against the rules for folder names, menu names
 * and file masks. The checks return the first fault they meet, so the order of the tests decides
 * which one the caller sees. The menu name check builds on the folder check and adds only the test
 * for emptiness.
 */
#include "menus/trees/menu_name_rules.h"

#include "ui/boxes/input_text_rules.h"

namespace {

bool IsBlank(char c) { return c == ' '; }

}  // namespace

TextSpan TrimmedSpan(const char* text, int32_t length) {
    int32_t start = 0;
    while (start < length && IsBlank(text[start])) ++start;
    // The search from the end stops at start, so three blanks give the span {3, 0} and never a
    // negative length.
    int32_t end = length;
    while (end > start && IsBlank(text[end - 1])) --end;
    return TextSpan{start, end - start};
}

bool HasControlCharacter(const char* text, int32_t length) {
    for (int32_t i = 0; i < length; ++i) {
        // Where char is signed, a byte such as 0xE9 is negative and would count as below 32
        // without the cast.
        if (static_cast<unsigned char>(text[i]) < 32) return true;
    }
    return false;
}

MenuNameFault CheckFolderName(const char* text, int32_t length, TextSpan* trimmed) {
    const TextSpan span = TrimmedSpan(text, length);
    if (trimmed) *trimmed = span;
    if (HasControlCharacter(text + span.start, span.length)) return MenuNameFault::kControlCharacter;
    if (span.length > kMaxMenuNameLength) return MenuNameFault::kTooLong;
    return MenuNameFault::kNone;
}

MenuNameFault CheckMenuName(const char* text, int32_t length, TextSpan* trimmed) {
    const MenuNameFault fault = CheckFolderName(text, length, trimmed);
    if (fault != MenuNameFault::kNone) return fault;
    // An all-blank text passes the folder rule with length 0, so it is refused here.
    return TrimmedSpan(text, length).length == 0 ? MenuNameFault::kEmpty : MenuNameFault::kNone;
}

MenuNameFault CheckMenuMask(const char* text, int32_t length, TextSpan* trimmed) {
    const TextSpan span = TrimmedSpan(text, length);
    if (trimmed) *trimmed = span;
    if (span.length == 0) return MenuNameFault::kEmpty;
    if (HasControlCharacter(text + span.start, span.length)) return MenuNameFault::kControlCharacter;
    if (span.length > kMaxMenuMaskLength) return MenuNameFault::kTooLong;
    if (CheckedFileNameLength(text + span.start, size_t(span.length)) != span.length)
        return MenuNameFault::kBadMaskCharacter;
    return MenuNameFault::kNone;
}
