/*
 * Builds the fixed settings items for system menus and keeps the check marks of the Mode popup in
 * step with the numeric settings. AppendSettingsMenuItems adds the icon items, makes a fresh Mode
 * popup, remembers its handle in g_ModeMenus under the caller's slot and finishes with the network
 * popup. That table is how UpdateModeMenuChecks reaches a popup after it has been attached. Checks
 * are set by position, so the order of items in MakeModeMenu must agree with the kModeItem
 * constants.
 */
#include "ui/menus/settings_menu.h"

#include "foundation/config/numeric_settings.h"
#include "foundation/tasks/tasks.h"
#include "ui/ui_upcalls.h"

namespace {

constexpr int32_t kIconSettings = 9030;
constexpr int32_t kIconMenus = 9017;
constexpr int32_t kIconFileTypes = 9020;
constexpr int32_t kIconModePopup = 9037;
constexpr int32_t kIconNetworkPopup = 9037;
constexpr int kNetworkPresentBit = 1;

// Word 0 holds the window-placement field (ModeMenuChecks reads it), word 8
// the left-button rule.
constexpr int kPlacementWord = 0;
constexpr int kSecondOptionWord = 8;
constexpr uint32_t kExplorerLeftButtonBit = 0x800;

// An entry is null until AppendSettingsMenuItems fills it; a later call for the same slot replaces
// the handle.
HMENU g_ModeMenus[kModeMenuSlots];

struct FixedItem {
    UINT id;
    const char* text;
    int32_t iconId;
};

const FixedItem kSettingsItems[] = {
    {kSysCommandSettings, "&Settings", kIconSettings},
    {kSysCommandMenus, "&Menus", kIconMenus},
    {kSysCommandFileTypes, "Registered File Types", kIconFileTypes},
};

struct PlainItem {
    UINT id;
    const char* text;
};

const PlainItem kNetworkItems[] = {
    {kSysCommandConnectDrive, "&Connect Net Drive..."},
    {kSysCommandDisconnectDrive, "&Disconnect Net Drive..."},
    {kSysCommandConnectPrinter, "C&onnect Net Printer..."},
    {kSysCommandDisconnectPrinter, "D&isconnect Net Printer..."},
    {kSysCommandUpdateDrives, "&Update Drives"},
};

// The separator occupies position 2, which is why kModeItemExplorerLeftButton is 3. An item
// inserted further up would move the check marks to the wrong lines.
HMENU MakeModeMenu() {
    HMENU mode = CreatePopupMenu();
    AppendMenuA(mode, MF_STRING, kSysCommandAutomaticPlacement, "&Automatic Window Placement");
    AppendMenuA(mode, MF_STRING, kSysCommandCompatiblePlacement, "'&Dedudorar' Compatible Window Placement");
    AppendMenuA(mode, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(mode, MF_STRING, kSysCommandExplorerLeftButton, "&Left Mouse Button 'Explorer' Compatible");
    return mode;
}

void CheckByPosition(HMENU menu, UINT position, bool checked) {
    CheckMenuItem(menu, position, MF_BYPOSITION | (checked ? MF_CHECKED : MF_UNCHECKED));
}

}  // namespace

void AppendSettingsMenuItems(HMENU menu, int32_t slot, int companion) {
    for (const FixedItem& item : kSettingsItems)
        g_UiUpcalls.appendIconMenuItem(menu, 0, item.id, item.text, item.iconId, companion);
    HMENU mode = MakeModeMenu();
    g_UiUpcalls.appendIconMenuItem(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(mode), "M&ode", kIconModePopup,
                                   companion);
    // With a slot outside 0 to 4 the popup is still attached, but it is not remembered and its
    // check marks are not set here.
    if (slot >= 0 && slot < kModeMenuSlots) {
        g_ModeMenus[slot] = mode;
        UpdateModeMenuChecks(slot);
    }
    AppendNetworkMenu(menu, companion);
}

void UpdateModeMenuChecks(int32_t slot) {
    // The null test lets UpdateAllModeMenuChecks walk every slot, including those that have no
    // popup yet.
    if (slot < 0 || slot >= kModeMenuSlots || !g_ModeMenus[slot]) return;
    EnterNoSwitch();
    HMENU mode = g_ModeMenus[slot];
    const ModeChecks checks = ModeMenuChecks(g_NumericSettings[kPlacementWord]);
    CheckByPosition(mode, kModeItemAutomaticPlacement, checks.automaticPlacement);
    CheckByPosition(mode, kModeItemCompatiblePlacement, checks.halvesPlacement);
    // One bit of the word decides: 0x801 & 0x800 leaves 0x800 and checks the item, 0x7FF leaves 0
    // and clears it.
    CheckByPosition(mode, kModeItemExplorerLeftButton,
                    (static_cast<uint32_t>(g_NumericSettings[kSecondOptionWord]) & kExplorerLeftButtonBit) != 0);
    LeaveNoSwitchNoYield();
}

void UpdateAllModeMenuChecks() {
    for (int32_t slot = 0; slot < kModeMenuSlots; ++slot) UpdateModeMenuChecks(slot);
}

HMENU ModeMenuOfSlot(int32_t slot) { return slot >= 0 && slot < kModeMenuSlots ? g_ModeMenus[slot] : nullptr; }

void AppendNetworkMenu(HMENU menu, int companion) {
    // Only the lowest bit of SM_NETWORK has a meaning, so the others are masked off. Without a
    // network the menu stays as it was.
    if (!(GetSystemMetrics(SM_NETWORK) & kNetworkPresentBit)) return;
    HMENU network = CreatePopupMenu();
    for (const PlainItem& item : kNetworkItems) AppendMenuA(network, MF_STRING, item.id, item.text);
    g_UiUpcalls.appendIconMenuItem(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(network), "&Network Functions",
                                   kIconNetworkPopup, companion);
}
