/*
 * Shows one tip per start in a help popup and steps a counter in the user's registry, wrapping
 * after the last tip. The opt-out bit is tested first and the machine-wide key second, so neither
 * of those early returns touches the counter.
 */
#include "app/startup/tip_of_the_day.h"

#include <windows.h>

#include "foundation/config/numeric_settings.h"
#include "foundation/config/registry.h"
#include "foundation/text/text_table.h"
#include "ui/boxes/help_context.h"

namespace {

constexpr int kTextProductUserKey = 37;
constexpr int kTextProductMachineKey = 170;

bool ProductInstalled() {
    HKEY key = nullptr;
    if (!RegOpenKeyPath(HKEY_LOCAL_MACHINE, GetText(kTextProductMachineKey), KEY_READ, &key)) return false;
    RegCloseKey(key);
    return true;
}

// The stored number as the signed value it was written as; false when
// there is none.
bool ReadNextTip(HKEY key, int32_t* number) {
    DWORD type = 0, value = 0, size = sizeof value;
    // A value of another type or size counts as missing, and the caller's number is then left
    // unchanged.
    if (RegQueryValueExA(key, kNextTipValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return false;
    *number = static_cast<int32_t>(value);
    return true;
}

void WriteNextTip(HKEY key, int32_t number) {
    const DWORD value = static_cast<DWORD>(number);
    RegSetValueExA(key, kNextTipValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

}  // namespace

void ShowTipOfTheDay() {
    if (g_NumericSettings[0] & kNoTipAtStartBit) return;
    if (!ProductInstalled()) {
        ShowHelpPopup(kNotInstalledTopic);
        return;
    }
    HKEY key = nullptr;
    if (!RegCreateKeyPath(HKEY_CURRENT_USER, GetText(kTextProductUserKey), KEY_READ | KEY_WRITE, &key)) return;
    int32_t tip = 0;
    if (ReadNextTip(key, &tip)) {
        // A stored number outside 0 to 15 is pulled to the nearest end: -3 shows topic 9301, while
        // 40 shows topic 9316 and stores (15 + 1) % 16 = 0 for the next start.
        if (tip < 0) tip = 0;
        if (tip > kTipCount - 1) tip = kTipCount - 1;
        ShowHelpPopup(kFirstTipTopic + static_cast<uint32_t>(tip));
        WriteNextTip(key, (tip + 1) % kTipCount);
    } else {
        // The first start only notes that the tips begin with the first.
        WriteNextTip(key, 0);
    }
    RegCloseKey(key);
}
