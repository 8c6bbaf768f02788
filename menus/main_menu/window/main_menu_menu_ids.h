#pragma once
#include <windows.h>

#include <cstdint>
// The ids of the main menu window's menus: the fixed items of its menu bar,
// its entries (20001 + index, below the fixed ids), the hidden main
// window's system-menu entries (0x7430 + 16 x index up to 0x7FF0; above
// lie the system's own commands) and its drives (29040 + 16 x drive).

constexpr UINT kMenuSettings = 28688;
constexpr UINT kMenuMenus = 28704;
constexpr UINT kMenuExit = 28720;
constexpr UINT kMenuHelpContents = 28736;
constexpr UINT kMenuHelpSearch = 28752;
constexpr UINT kMenuHelpUsing = 28768;
constexpr UINT kMenuInfoAbout = 28784;
constexpr UINT kMenuOrderAndBugReport = 28880;
constexpr UINT kMenuCreateManual = 29024;

struct EntryIdRule {
    UINT first;  // the id of index 0
    UINT step;
    UINT last;   // the highest id an entry may have
};
// Menu-bar entries stop below the first fixed id.
constexpr EntryIdRule kMenuBarEntryIds = {20001, 1, kMenuSettings - 1};
constexpr EntryIdRule kTaskbarEntryIds = {0x7430, 16, 0x7FF0};
constexpr UINT kFirstDriveMenuId = 29040;
constexpr UINT kDriveMenuIdStep = 16;

// An entry's id, 0 when the index lies past the rule's last id (the entry
// is then greyed).
UINT EntryMenuId(const EntryIdRule& rule, int32_t index);
// The entry index of an id, -1 when the id is no entry of the rule.
int32_t EntryIndexOfMenuId(const EntryIdRule& rule, UINT id);
// A drive letter's system-menu id, 0 for a character that is no letter.
inline UINT DriveMenuId(char letter) {
    const char upper = letter >= 'a' && letter <= 'z' ? char(letter - 'a' + 'A') : letter;
    return upper >= 'A' && upper <= 'Z' ? kFirstDriveMenuId + kDriveMenuIdStep * UINT(upper - 'A') : 0;
}
