/*
 * Keeps one on/off setting as a string in the current user's registry. Reader and writer take the
 * key, the value name and the digit for on from the same text table entries, so what one writes
 * the other finds.
 */
#include "windows/browser/browser_option.h"

#include <windows.h>

#include "foundation/config/registry.h"
#include "foundation/text/text_table.h"

namespace {

constexpr int kTextOptionKey = 644;
constexpr int kTextOptionValue = 645;
constexpr int kTextOn = 123;
constexpr char kOffDigit[] = "0";

}  // namespace

bool ReadDirectoriesOnlyOption() {
    AutoString value;
    if (!RegQueryString(HKEY_CURRENT_USER, GetText(kTextOptionKey), &value.Get(), GetText(kTextOptionValue).CStr(),
                        nullptr))
        return false;
    return value->Equals(GetText(kTextOn));
}

void WriteDirectoriesOnlyOption(bool on) {
    const char* digit = on ? GetText(kTextOn).CStr() : kOffDigit;
    AutoString data(RcString{});
    data->InitCStr(digit);
    RegSetString(HKEY_CURRENT_USER, GetText(kTextOptionKey), data, GetText(kTextOptionValue).CStr(), kRegKindString);
}
