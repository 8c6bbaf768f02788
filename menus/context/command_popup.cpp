#include <vector>

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "app/icons/icon_store.h"
#include "app/menu_icons/icon_menu_items.h"
#include "app/menu_icons/menu_item_data.h"
#include "foundation/containers/counted_list.h"
#include "menus/context/context_menu.h"
#include "menus/trees/menu_node.h"
#include "ui/menus/popup_menu.h"

namespace {

// Menu commands carry 16 bits: entries beyond are shown greyed.
constexpr int64_t kLastMenuCommandId = 0xFFFF;
constexpr UINT kGreyedEntryId = 0;
constexpr int kOwnerDrawn = 0;  // AppendIconMenuItem's plain flag

bool IsRunnable(const MenuNode* node) { return node->command && node->command->kind != kCommandSeparator; }

// The end of the subtree of the node at top, and for every folder in it
// whether it holds a runnable command at any depth. One pass: a command
// marks the open folders from the innermost outwards, stopping at the first
// already marked (its outer folders are marked too).
int32_t MarkFoldersWithCommands(const CountedList* nodes, int32_t top, std::vector<char>* marked) {
    const int32_t count = nodes->Count();
    const int32_t topDepth = MenuNodeAt(nodes, top)->depth;
    marked->assign(size_t(count), 0);
    std::vector<int32_t> open(1, top);
    int32_t i = top + 1;
    for (; i < count; ++i) {
        const MenuNode* node = MenuNodeAt(nodes, i);
        if (node->depth <= topDepth) break;
        while (MenuNodeAt(nodes, open.back())->depth >= node->depth) open.pop_back();
        if (node->IsFolder()) {
            open.push_back(i);
        } else if (IsRunnable(node)) {
            for (size_t k = open.size(); k-- > 0 && !(*marked)[size_t(open[k])];) (*marked)[size_t(open[k])] = 1;
        }
    }
    return i;
}

// A menu being filled: its folder's depth and the separator rules.
struct PopupLevel {
    HMENU menu;
    int32_t depth;
    bool nothingAdded;
    bool separatorPending;
};

void AddPendingSeparator(PopupLevel* level) {
    if (level->separatorPending) AppendIconMenuItem(level->menu, MF_SEPARATOR, 0, nullptr, -1, kOwnerDrawn);
    level->separatorPending = false;
    level->nothingAdded = false;
}

// '\b' marks an accelerator in the program's names; menus take '&'.
RcString MenuText(const RcString& name) {
    RcString text;
    text.InitCopy(name);
    text.AccelMarkToAmpersand();
    return text;
}

void AddFolder(PopupLevel* level, const MenuNode& folder, HMENU submenu) {
    AddPendingSeparator(level);
    AutoString text(MenuText(folder.name ? *folder.name : SharedEmptyText()));
    AppendIconMenuItem(level->menu, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), text.CStr(), kClosedFolderIconId,
                       kOwnerDrawn);
}

void AddCommand(PopupLevel* level, const MenuNode& entry, int32_t index) {
    AddPendingSeparator(level);
    AutoString text(MenuText(entry.command->name));
    const int64_t id = int64_t(kIndexMenuFirstId) + index;
    const bool fits = id <= kLastMenuCommandId;
    AppendIconMenuItem(level->menu, fits ? MF_STRING : MF_STRING | MF_GRAYED, fits ? UINT_PTR(id) : kGreyedEntryId,
                       text.CStr(), entry.command->iconId, kOwnerDrawn);
}

int32_t TrackCommandPopup(HMENU popup) { return TrackIndexPopupMenu(popup, true); }

}  // namespace

int32_t (*g_TrackCommandPopup)(HMENU popup) = TrackCommandPopup;

HMENU BuildCommandPopup(const CountedList* nodes, int32_t folderIndex) {
    if (!nodes || folderIndex < 0 || folderIndex >= nodes->Count()) return nullptr;
    std::vector<char> withCommands;
    const int32_t end = MarkFoldersWithCommands(nodes, folderIndex, &withCommands);
    if (!withCommands[size_t(folderIndex)]) return nullptr;
    HMENU popup = CreatePopupMenu();
    if (!popup) return nullptr;
    std::vector<PopupLevel> levels(1, PopupLevel{popup, MenuNodeAt(nodes, folderIndex)->depth, true, false});
    for (int32_t i = folderIndex + 1; i < end; ++i) {
        const MenuNode* node = MenuNodeAt(nodes, i);
        while (levels.back().depth >= node->depth) levels.pop_back();
        PopupLevel* level = &levels.back();
        // Inside a folder that gave no submenu.
        if (node->depth != level->depth + 1) continue;
        if (node->IsFolder()) {
            if (!withCommands[size_t(i)]) continue;
            HMENU submenu = CreatePopupMenu();
            if (!submenu) continue;
            AddFolder(level, *node, submenu);
            levels.push_back(PopupLevel{submenu, node->depth, true, false});
        } else if (IsRunnable(node)) {
            AddCommand(level, *node, i);
        } else if (!level->nothingAdded) {
            level->separatorPending = true;
        }
    }
    return popup;
}

void DestroyCommandPopup(HMENU popup) {
    std::vector<HMENU> pending;
    if (popup) pending.push_back(popup);
    while (!pending.empty()) {
        HMENU menu = pending.back();
        pending.pop_back();
        // Submenus are taken out before their menu goes, so that destroying
        // it never descends; each item's record is freed before that.
        for (int32_t position = GetMenuItemCount(menu) - 1; position >= 0; --position) {
            MENUITEMINFOA info = {};
            info.cbSize = kMenuItemInfoSize;
            info.fMask = MIIM_TYPE | MIIM_DATA | MIIM_SUBMENU;
            if (!GetMenuItemInfoA(menu, UINT(position), TRUE, &info)) continue;
            if ((info.fType & MFT_OWNERDRAW) && info.dwItemData)
                DeleteMenuItemData(MenuItemDataOf(info.dwItemData));
            if (info.hSubMenu) {
                RemoveMenu(menu, UINT(position), MF_BYPOSITION);
                pending.push_back(info.hSubMenu);
            }
        }
        DestroyMenu(menu);
    }
}

void ShowCommandPopup(CountedList* nodes) {
    HMENU popup = BuildCommandPopup(nodes, 0);
    Command* chosen = nullptr;
    if (popup) {
        const int32_t index = g_TrackCommandPopup(popup);
        DestroyCommandPopup(popup);
        const MenuNode* node = index > 0 ? MenuNodeAt(nodes, index) : nullptr;
        if (node && node->command) chosen = Command::NewCopy(*node->command);
    }
    // The list goes before the command's task runs.
    DeleteMenuNodeList(nodes);
    if (chosen) StartCommand(chosen);
}

int32_t CountCommands(const CountedList* nodes) {
    int32_t count = 0;
    for (int32_t i = 0; i < nodes->Count(); ++i)
        if (IsRunnable(MenuNodeAt(nodes, i))) ++count;
    return count;
}

void TargetCommands(CountedList* nodes, const RcString& path, int32_t itemKind, int32_t mode) {
    for (int32_t i = 0; i < nodes->Count(); ++i)
        if (Command* command = MenuNodeAt(nodes, i)->command) command->SetTarget(path, itemKind, mode);
}
