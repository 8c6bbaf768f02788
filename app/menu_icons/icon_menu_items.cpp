/*
 * Appends, frees and re-inserts menu items that draw themselves. An appended item keeps the
 * pointer to its record in its item data; the free pass reads that pointer back, deletes the
 * record and sets the data to 0. Freeing and remeasuring both go down into submenus and leave the
 * system's own text items as they are.
 */
#include "app/menu_icons/icon_menu_items.h"

#include "app/menu_icons/menu_item_data.h"

namespace {

// The item's type, data and submenu (no text is copied).
bool ReadItem(HMENU menu, int32_t position, UINT mask, MENUITEMINFOA* info) {
    *info = MENUITEMINFOA{};
    info->cbSize = kMenuItemInfoSize;
    info->fMask = mask;
    return GetMenuItemInfoA(menu, UINT(position), TRUE, info) != 0;
}

bool IsOwnerDrawn(const MENUITEMINFOA& info) { return (info.fType & MFT_OWNERDRAW) != 0; }

}  // namespace

BOOL AppendIconMenuItem(HMENU menu, UINT flags, UINT_PTR id, const char* text, int32_t iconId, int plain) {
    if ((flags & MF_SEPARATOR) || iconId == kNoItemIcon || plain) return AppendMenuA(menu, flags, id, text);
    MenuItemData* data = NewMenuItemData(text, iconId);
    // With MF_OWNERDRAW the last argument is not read as text: the system stores it as the item's
    // data.
    if (AppendMenuA(menu, flags | MF_OWNERDRAW, id, reinterpret_cast<const char*>(data))) return TRUE;
    // A refused item never took the record, so it is still ours to delete.
    DeleteMenuItemData(data);
    return FALSE;
}

void FreeMenuItemDataAt(HMENU menu, int32_t position) {
    MENUITEMINFOA info;
    if (!ReadItem(menu, position, MIIM_TYPE | MIIM_DATA | MIIM_SUBMENU, &info)) return;
    // This comes before the owner-drawn test because a plain text item can open a submenu whose
    // items carry records.
    if (info.hSubMenu) FreeMenuItemData(info.hSubMenu);
    if (!IsOwnerDrawn(info) || info.dwItemData == 0) return;
    DeleteMenuItemData(MenuItemDataOf(info.dwItemData));
    MENUITEMINFOA cleared = {};
    cleared.cbSize = kMenuItemInfoSize;
    cleared.fMask = MIIM_DATA;
    cleared.dwItemData = 0;
    SetMenuItemInfoA(menu, UINT(position), TRUE, &cleared);
}

void FreeMenuItemData(HMENU menu) {
    if (!menu) return;
    for (int32_t position = GetMenuItemCount(menu) - 1; position >= 0; --position) FreeMenuItemDataAt(menu, position);
}

void RemeasureOwnerDrawItems(HMENU menu) {
    if (!menu) return;
    const int32_t count = GetMenuItemCount(menu);
    for (int32_t position = 0; position < count; ++position) {
        MENUITEMINFOA info;
        if (!ReadItem(menu, position, MIIM_TYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA | MIIM_CHECKMARKS,
                      &info))
            continue;
        if (info.hSubMenu) RemeasureOwnerDrawItems(info.hSubMenu);
        if (!IsOwnerDrawn(info) || info.dwItemData == 0) continue;
        // An owner-drawn item's type data is its record, as when appended.
        info.dwTypeData = reinterpret_cast<char*>(info.dwItemData);
        info.cch = 0;
        // RemoveMenu detaches a submenu without destroying it, as DeleteMenu would, so
        // info.hSubMenu is still valid for the insert.
        if (!RemoveMenu(menu, UINT(position), MF_BYPOSITION)) continue;
        InsertMenuItemA(menu, UINT(position), TRUE, &info);
    }
}
