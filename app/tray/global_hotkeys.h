#pragma once
#include <windows.h>

#include <cstdint>
// The program's system-wide hotkeys, all registered on the hidden main window
// with one modifier choice (Ctrl+Alt, or the Windows key when the option
// asks). The list remembers every registration, including failed ones, so
// that a change of the option can register all of them again.

constexpr int32_t kHotkeyNextDesktop = 4096;
constexpr int32_t kHotkeyPreviousDesktop = 4097;
constexpr int32_t kHotkeyDesktopByKeypad = 4112;    // + desktop
constexpr int32_t kHotkeyDesktopByFunction = 4128;  // + desktop
constexpr int32_t kHotkeyLeftSideWindow = 4144;
constexpr int32_t kHotkeyRightSideWindow = 4145;
constexpr int32_t kHotkeySystemMenu = 4146;
constexpr int32_t kHotkeyCommandLine = 4147;
constexpr int32_t kHotkeyCdDoor = 4148;
constexpr int32_t kHotkeyMoveToDesktop = 4160;  // + desktop
// Settings word 8 bit: the Windows key instead of Ctrl+Alt.
constexpr int32_t kWindowsKeyHotkeysBit = 0x100;
constexpr int kHotkeyOptionWord = 8;

struct HotkeyEntry {
    int32_t id;
    int32_t modifiers;  // the registrant's own: 0 or MOD_SHIFT
    int32_t virtualKey;
    bool registered;  // the system took it (false: another program holds the key)
};

// The system calls, replaceable so that tests count registrations.
struct HotkeySystem {
    BOOL (*registerHotKey)(HWND window, int id, UINT modifiers, UINT virtualKey);
    BOOL (*unregisterHotKey)(HWND window, int id);
};
extern HotkeySystem g_HotkeySystem;
void ResetHotkeySystem();

void CreateHotkeyList();
void FreeHotkeyList();
// The modifiers the option chooses now.
UINT HotkeyModifierChoice();
// Registers on the main window and lists the entry whether or not the
// system took it (a key another program holds is noted, not reported).
void RegisterProgramHotkey(int32_t id, int32_t modifiers, int32_t virtualKey);
void UnregisterProgramHotkey(int32_t id);
// Every listed hotkey again with the current modifier choice.
void ReregisterHotkeys();
// The listed entry of an id, null when none.
const HotkeyEntry* FindProgramHotkey(int32_t id);

// The three hotkeys of a desktop (0-3) and the two that step through them.
void RegisterDesktopHotkeys(int32_t desktopCount);
void UnregisterDesktopHotkeys(int32_t desktopCount);
// The start-up hotkeys F1, F2, F3, F9 and F12.
void RegisterProgramHotkeys();
void UnregisterProgramHotkeys();
