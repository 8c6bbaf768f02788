/*
 * Builds the menu bar and the added part of the hidden main window's system menu from two menu
 * definitions. BuildMenus copies both definitions into node lists that the window owns, and the
 * menu items carry ids computed from the list index. A chosen id leads back through
 * EntryIndexOfMenuId to the index and from there to the command in the same list. Lists and menus
 * must therefore be rebuilt together, or an id would name a different entry.
 */
#include "app/commands/command.h"
#include "app/tray/taskbar_icons.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_texts.h"
#include "menus/main_menu/window/main_menu_menu_ids.h"
#include "menus/main_menu/window/main_menu_window.h"
#include "menus/trees/menu_definition.h"
#include "menus/trees/menu_node.h"
#include "ui/menus/settings_menu.h"
#include "ui/menus/system_menu.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_list.h"

// The window's menu bar (the V.E.L. popup, the Control Window menu, Help)
// and the hidden main window's system menu (the Main Menu menu and the
// drives).

namespace {

constexpr int kTextMenuBarMenu = 1263;
constexpr int kTextSystemMenuMenu = 1261;
constexpr int kTextDriveEntry = 1695;
constexpr int kTextOtherDrives = 1674;
constexpr int32_t kFolderIcon = 9037;
constexpr int32_t kExitIcon = 9027;
constexpr int32_t kInfoAboutIcon = 9001;
constexpr int32_t kOtherDrivesIcon = 9073;
constexpr int32_t kNoIcon = -1;
// Settings word of the drives the system menu lists.
constexpr int kSystemMenuDriveSetWord = 5;
constexpr int32_t kMenuBarSpacing = 16;

// With MF_POPUP the id parameter of a menu item carries the submenu's handle.
UINT_PTR PopupId(HMENU popup) { return reinterpret_cast<UINT_PTR>(popup); }

void AppendItem(HMENU menu, UINT flags, UINT_PTR id, const RcString& name, int32_t icon) {
    AutoString shown(RcString{});
    shown->InitCopy(name);
    shown->AccelMarkToAmpersand();
    g_UiUpcalls.appendIconMenuItem(menu, flags, id, shown->CStr(), icon, 0);
}

int32_t EntryIcon(const MenuNode& node) {
    if (node.IsFolder()) return node.iconId != kNoNodeIcon ? node.iconId : kFolderIcon;
    return node.command->iconId > 0 ? node.command->iconId : PlainCommandIcon(node.command->kind);
}

// The direct children of a folder of a copied list as items of a menu:
// folders as popups, empty commands as separators (never a leading one),
// commands with the ids of the rule; those past its last id greyed.
void AppendChildren(HMENU menu, const CountedList& list, int32_t folder, const EntryIdRule& rule, bool icons) {
    const int32_t end = SubtreeEnd(list, folder);
    bool any = false;
    // Stepping to the end of each child's subtree skips the grandchildren, which the recursive
    // call adds to the child's popup. For depths 0, 1, 2, 1 the call for folder 0 visits 1 and 3,
    // and the call for 1 visits 2.
    for (int32_t i = folder + 1; i < end; i = SubtreeEnd(list, i)) {
        const MenuNode* node = MenuNodeAt(&list, i);
        if (node->IsFolder()) {
            HMENU popup = CreatePopupMenu();
            AppendChildren(popup, list, i, rule, true);
            AppendItem(menu, MF_POPUP, PopupId(popup), *node->name, icons ? EntryIcon(*node) : kNoIcon);
        } else if (node->command->kind == kCommandSeparator) {
            // The continue leaves any unset, so separators ahead of the first real item add no
            // line.
            if (any) AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        } else {
            // The index counts through the whole list and not through one popup, so ids stay
            // unique across nested menus. Index 3 of the menu bar becomes 20004.
            const UINT id = EntryMenuId(rule, i);
            AppendItem(menu, id ? MF_STRING : MF_GRAYED, id, node->command->name, icons ? EntryIcon(*node) : kNoIcon);
        }
        any = true;
    }
}

// A copy of a menu definition's entries below a new root; null when the
// definition is missing.
CountedList* CopyDefinition(int textId) {
    // The definition is used only between lock and unlock. The caller gets a separate list and has
    // to free it.
    LockMenuDefinitions();
    const MenuDefinition* definition = FindMenuDefinition(GetText(textId));
    CountedList* copy = nullptr;
    if (definition) {
        copy = NewRootNodeList();
        definition->AppendEntriesTo(copy);
    }
    UnlockMenuDefinitions();
    return copy;
}

// The items' data is freed first, while the menu handle still exists to find it by. DestroyMenu
// then takes the submenus along.
void DestroyMenuWithData(HMENU menu) {
    if (!menu) return;
    g_UiUpcalls.freeMenuItemData(menu);
    DestroyMenu(menu);
}

int32_t MenuTextWidth(HDC dc, const char* text) {
    SIZE size = {0, 0};
    AutoString plain(RcString{});
    plain->InitCStr(text);
    // An ampersand marks the accelerator and takes no room in the menu, so "&Help" is measured as
    // "Help".
    plain->RemoveAmpersands();
    GetTextExtentPoint32A(dc, plain->CStr(), plain->GetLength(), &size);
    return size.cx;
}

// The widest top-level text of a menu bar plus spacing per item.
int32_t MenuBarWidth(HMENU bar) {
    HDC dc = GetDC(nullptr);
    if (!dc) return 0;
    // The measurement needs the menu's own font in the device context. The old font goes back in
    // before the context is released.
    HGDIOBJ old = SelectObject(dc, g_UiUpcalls.menuFont());
    int32_t width = 0;
    const int count = GetMenuItemCount(bar);
    for (int i = 0; i < count; ++i) {
        char text[256] = {};
        GetMenuStringA(bar, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        // Texts of 40 and 30 pixels give 40 + 16 + 30 + 16 = 102.
        width += MenuTextWidth(dc, text) + kMenuBarSpacing;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return width;
}

// One item per drive display name (its text without the kind character).
void AppendDriveEntries(HMENU menu, const SortedVector& drives) {
    for (int32_t i = 0; i < drives.Count(); ++i) {
        const RcString* name = static_cast<const RcString*>(drives.GetAt(i));
        // The letter follows the kind character; C gives 29040 + 16 x 2 = 29072. A name without a
        // letter there has no id and is left out of the menu.
        const UINT id = name->GetLength() > 1 ? DriveMenuId(name->CStr()[1]) : 0;
        if (!id) continue;
        AutoString text(ConcatStr(GetText(kTextDriveEntry), AutoString(name->Mid(1, name->GetLength() - 1))));
        g_UiUpcalls.appendIconMenuItem(menu, MF_STRING, id, text->CStr(), kNoIcon, 0);
    }
}

HMENU BuildHelpPopup() {
    HMENU help = CreatePopupMenu();
    AppendMenuA(help, MF_STRING, kMenuHelpContents, "&Contents");
    AppendMenuA(help, MF_STRING, kMenuHelpSearch, "&Search...");
    AppendMenuA(help, MF_STRING, kMenuHelpUsing, "&Using Help");
    AppendMenuA(help, MF_STRING, kMenuCreateManual, "C&reate Manual");
    AppendMenuA(help, MF_STRING, kMenuOrderAndBugReport, "&Order and Bug Report");
    AppendMenuA(help, MF_SEPARATOR, 0, nullptr);
    g_UiUpcalls.appendIconMenuItem(help, MF_STRING, kMenuInfoAbout, "&Info About V.E.L.", kInfoAboutIcon, 0);
    return help;
}

}  // namespace

// Computes in 64 bits, so a large index can't wrap round into the valid range. By the taskbar rule
// index 3 gives 0x7460 and 188 gives 0x7FF0, the last; 189 gives 0. The step of 16 keeps the low
// four bits clear, which Windows uses itself in system commands.
UINT EntryMenuId(const EntryIdRule& rule, int32_t index) {
    const int64_t id = int64_t(rule.first) + int64_t(rule.step) * index;
    return index >= 0 && id <= rule.last ? static_cast<UINT>(id) : 0;
}

// The inverse of EntryMenuId: 0x7460 gives 3, while 0x7465 lies between two steps and gives -1.
// The range test comes first because the unsigned subtraction would wrap for an id below the
// first.
int32_t EntryIndexOfMenuId(const EntryIdRule& rule, UINT id) {
    if (id < rule.first || id > rule.last || (id - rule.first) % rule.step != 0) return -1;
    return static_cast<int32_t>((id - rule.first) / rule.step);
}

// Frees the entry lists and not the menus. Command pointers obtained from MenuBarEntryCommand or
// TaskbarEntryCommand are invalid afterwards.
void MainMenuWindow::FreeMenus() {
    DeleteMenuNodeList(menuBarEntries_);
    menuBarEntries_ = nullptr;
    DeleteMenuNodeList(taskbarEntries_);
    taskbarEntries_ = nullptr;
}

void MainMenuWindow::BuildSystemMenuEntries(HMENU menu) {
    // The program's own entries after the prepared ones go first.
    for (int count = GetMenuItemCount(menu); count > g_MainSystemMenuItemCount; --count) {
        // The popup handle has to be fetched before the item goes. RemoveMenu only detaches a
        // submenu, so it is destroyed separately.
        HMENU popup = GetSubMenu(menu, count - 1);
        RemoveMenu(menu, static_cast<UINT>(count - 1), MF_BYPOSITION);
        DestroyMenuWithData(popup);
    }
    // The list always starts with its root node, so a count of 1 means that there are no entries.
    if (taskbarEntries_ && taskbarEntries_->Count() > 1) {
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        AppendChildren(menu, *taskbarEntries_, 0, kTaskbarEntryIds, true);
    }
    SortedVector* drives = GetDriveDisplayNames();
    if (!drives) return;
    SortedVector filtered;
    filtered.Init(0);
    // From here on drives supplies the entries listed directly, and filtered supplies those of the
    // popup for the other drives.
    FilterDriveList(drives, &filtered, kSystemMenuDriveSetWord);
    if (drives->Count() > 0 || filtered.Count() > 0) AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendDriveEntries(menu, *drives);
    if (filtered.Count() > 0) {
        HMENU others = CreatePopupMenu();
        AppendDriveEntries(others, filtered);
        g_UiUpcalls.appendIconMenuItem(menu, MF_POPUP, PopupId(others), GetText(kTextOtherDrives).CStr(),
                                       kOtherDrivesIcon, 0);
    }
    // Both vectors hold strings that are freed before the vectors themselves go.
    ClearStringVector(&filtered);
    ClearStringVector(drives);
    delete drives;
}

void MainMenuWindow::BuildMenus() {
    FreeMenus();
    // The copies come before the menus because item ids are indices into them.
    menuBarEntries_ = CopyDefinition(kTextMenuBarMenu);
    taskbarEntries_ = CopyDefinition(kTextSystemMenuMenu);

    const HWND form = forms_[kFormWithMenuBar];
    if (form) {
        HMENU bar = CreateMenu();
        HMENU program = CreatePopupMenu();
        AppendSettingsMenuItems(program, kModeMenuSlotProgramWindows, 0);
        AppendMenuA(program, MF_SEPARATOR, 0, nullptr);
        g_UiUpcalls.appendIconMenuItem(program, MF_STRING, kMenuExit, "E&xit", kExitIcon, 0);
        AppendMenuA(bar, MF_POPUP, PopupId(program), "&V.E.L.");
        if (menuBarEntries_) AppendChildren(bar, *menuBarEntries_, 0, kMenuBarEntryIds, false);
        AppendMenuA(bar, MF_POPUP, PopupId(BuildHelpPopup()), "&Help");
        // SetMenu doesn't destroy the bar it replaces. The old one is remembered here and
        // destroyed once the window no longer uses it.
        HMENU old = GetMenu(form);
        SetMenu(form, bar);
        DestroyMenuWithData(old);
        SetMenuBarWidth(MenuBarWidth(bar));
    }
    // With FALSE, GetSystemMenu returns the window's own copy of the menu, which may be changed.
    if (g_MainWindow)
        if (HMENU system = GetSystemMenu(g_MainWindow, FALSE)) BuildSystemMenuEntries(system);
}

// Index 0 is the root and is refused, as are folders. The command still belongs to the list, so a
// caller that runs it must take a copy before the next BuildMenus.
const Command* MainMenuWindow::MenuBarEntryCommand(int32_t index) const {
    const MenuNode* node = menuBarEntries_ ? MenuNodeAt(menuBarEntries_, index) : nullptr;
    return node && !node->IsFolder() && index > 0 ? node->command : nullptr;
}

const Command* MainMenuWindow::TaskbarEntryCommand(int32_t index) const {
    const MenuNode* node = taskbarEntries_ ? MenuNodeAt(taskbarEntries_, index) : nullptr;
    return node && !node->IsFolder() && index > 0 ? node->command : nullptr;
}
