/*
 * Keeps a list, sorted by id, of the hotkeys asked for, and registers them on g_MainWindow through
 * the replaceable g_HotkeySystem. The list owns its entries, which come from MemAlloc and go back
 * through FreeEntry. Functions that use it create it on demand, so registering works even before
 * start-up has called CreateHotkeyList.
 */
#include "app/tray/global_hotkeys.h"

#include "foundation/config/numeric_settings.h"
#include "foundation/containers/comparators.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/memory/memory_manager.h"
#include "ui/window/window_list.h"

namespace {

SortedVector g_Hotkeys;
// Tells whether g_Hotkeys has been initialised. It lets FreeHotkeyList be called twice, and lets a
// later use build the list afresh.
bool g_HotkeysCreated = false;

BOOL SystemRegister(HWND window, int id, UINT modifiers, UINT virtualKey) {
    return RegisterHotKey(window, id, modifiers, virtualKey);
}
BOOL SystemUnregister(HWND window, int id) { return UnregisterHotKey(window, id); }

// Insertion orders by the first comparator and lookup uses the second; both must compare the same
// field, or searches in the sorted list would miss entries.
constexpr OrderComparator kById = CompareFirstInts<HotkeyEntry, &HotkeyEntry::id>;
constexpr KeyComparator kWithId = CompareFirstIntKey<HotkeyEntry, &HotkeyEntry::id>;

void FreeEntry(void* entry) { MemFree(entry); }

// A key another program holds is refused: that is no error to show. The
// entry notes it and stays, so a later registration may still get the key.
void RegisterEntry(HotkeyEntry* entry) {
    // The entry stores just the registrant's own modifiers, and the option's choice is added at
    // each registration. MOD_SHIFT (4) becomes 7 with Ctrl+Alt (3) and 12 with the Windows key
    // (8).
    const UINT modifiers = UINT(entry->modifiers & 0xFF) | HotkeyModifierChoice();
    entry->registered = g_HotkeySystem.registerHotKey(g_MainWindow, entry->id, modifiers, UINT(entry->virtualKey)) != 0;
}

void EnsureList() {
    if (!g_HotkeysCreated) CreateHotkeyList();
}

struct StartupHotkey {
    int32_t id;
    int32_t virtualKey;
};
const StartupHotkey kStartupHotkeys[] = {
    {kHotkeyLeftSideWindow, VK_F1}, {kHotkeyRightSideWindow, VK_F2}, {kHotkeySystemMenu, VK_F3},
    {kHotkeyCommandLine, VK_F9},    {kHotkeyCdDoor, VK_F12},
};

}  // namespace

HotkeySystem g_HotkeySystem = {SystemRegister, SystemUnregister};

void ResetHotkeySystem() { g_HotkeySystem = {SystemRegister, SystemUnregister}; }

void CreateHotkeyList() {
    g_Hotkeys.Init(0, kById);
    g_HotkeysCreated = true;
}

void FreeHotkeyList() {
    if (!g_HotkeysCreated) return;
    // The entries are freed first, while the array still points to them.
    ClearVectorWith(&g_Hotkeys, FreeEntry);
    g_Hotkeys.FreeArray();
    g_HotkeysCreated = false;
}

UINT HotkeyModifierChoice() {
    // The setting is read at each call, so a change reaches hotkeys already registered only
    // through ReregisterHotkeys.
    return (g_NumericSettings[kHotkeyOptionWord] & kWindowsKeyHotkeysBit) ? MOD_WIN : MOD_ALT | MOD_CONTROL;
}

void RegisterProgramHotkey(int32_t id, int32_t modifiers, int32_t virtualKey) {
    EnsureList();
    // A second registration of an id replaces the first.
    const int32_t listed = g_Hotkeys.SearchIndex(kWithId, &id);
    if (listed >= 0) {
        // Windows keeps an old hotkey alongside a new one with the same window and id, so without
        // this call the former key combination would still fire.
        g_HotkeySystem.unregisterHotKey(g_MainWindow, id);
        RemoveVectorItemWith(&g_Hotkeys, listed, FreeEntry);
    }
    auto* entry = static_cast<HotkeyEntry*>(MemAlloc(sizeof(HotkeyEntry)));
    *entry = {id, modifiers, virtualKey, false};
    RegisterEntry(entry);
    g_Hotkeys.Insert(entry);
}

void UnregisterProgramHotkey(int32_t id) {
    EnsureList();
    const int32_t index = g_Hotkeys.SearchIndex(kWithId, &id);
    if (index >= 0) RemoveVectorItemWith(&g_Hotkeys, index, FreeEntry);
    // Runs even when the id is not listed. It uses the parameter, since the entry may just have
    // been freed.
    g_HotkeySystem.unregisterHotKey(g_MainWindow, id);
}

void ReregisterHotkeys() {
    EnsureList();
    for (int32_t i = 0; i < g_Hotkeys.Count(); ++i) {
        auto* entry = static_cast<HotkeyEntry*>(g_Hotkeys.GetAt(i));
        // The old combination is released before the new one is requested. Ids do not change here,
        // so the list stays sorted.
        g_HotkeySystem.unregisterHotKey(g_MainWindow, entry->id);
        RegisterEntry(entry);
    }
}

const HotkeyEntry* FindProgramHotkey(int32_t id) {
    EnsureList();
    return static_cast<const HotkeyEntry*>(g_Hotkeys.Search(kWithId, &id));
}

void RegisterDesktopHotkeys(int32_t desktopCount) {
    RegisterProgramHotkey(kHotkeyNextDesktop, 0, VK_TAB);
    RegisterProgramHotkey(kHotkeyPreviousDesktop, MOD_SHIFT, VK_TAB);
    // Desktop 2 gets ids 4114, 4130 and 4162 on keypad 3, F7 and Shift+F7. Four desktops end at
    // F8; a fifth would collide with the command line's F9.
    for (int32_t d = 0; d < desktopCount; ++d) {
        RegisterProgramHotkey(kHotkeyDesktopByKeypad + d, 0, VK_NUMPAD1 + d);
        RegisterProgramHotkey(kHotkeyDesktopByFunction + d, 0, VK_F5 + d);
        RegisterProgramHotkey(kHotkeyMoveToDesktop + d, MOD_SHIFT, VK_F5 + d);
    }
}

void UnregisterDesktopHotkeys(int32_t desktopCount) {
    UnregisterProgramHotkey(kHotkeyNextDesktop);
    UnregisterProgramHotkey(kHotkeyPreviousDesktop);
    // The count must be the one used for registering, or the hotkeys of the higher desktops stay
    // registered.
    for (int32_t d = desktopCount - 1; d >= 0; --d) {
        UnregisterProgramHotkey(kHotkeyDesktopByKeypad + d);
        UnregisterProgramHotkey(kHotkeyDesktopByFunction + d);
        UnregisterProgramHotkey(kHotkeyMoveToDesktop + d);
    }
}

void RegisterProgramHotkeys() {
    for (const StartupHotkey& key : kStartupHotkeys) RegisterProgramHotkey(key.id, 0, key.virtualKey);
}

void UnregisterProgramHotkeys() {
    for (const StartupHotkey& key : kStartupHotkeys) UnregisterProgramHotkey(key.id);
}
