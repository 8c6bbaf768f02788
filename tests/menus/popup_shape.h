#pragma once
// A popup menu as one line for tests and checks: items joined by '|', "-"
// a separator, '~' before a greyed item, a submenu's items in brackets
// after its name; owner-drawn items by their record's text. Options: '_'
// before each accelerator, and "#index" after a command (its id less the
// first index-menu id).
#include <windows.h>

#include <string>

#include "app/menu_icons/menu_item_data.h"
#include "ui/menus/popup_menu.h"

struct PopupShapeStyle {
    bool accelerators;
    bool ids;
};

inline std::string PopupItemText(HMENU menu, int32_t position, const MENUITEMINFOA& info, bool accelerators) {
    std::string text;
    int32_t accel = -1;
    if (info.fType & MFT_OWNERDRAW) {
        const MenuItemData* data = MenuItemDataOf(info.dwItemData);
        if (!data) return "?";
        text = data->text.CStr();
        accel = data->accelPos;
    } else {
        char raw[256] = {};
        GetMenuStringA(menu, UINT(position), raw, sizeof(raw), MF_BYPOSITION);
        for (const char* c = raw; *c; ++c) {
            if (*c == '&' && accel < 0)
                accel = int32_t(text.size());
            else if (*c != '&')
                text += *c;
        }
    }
    if (accelerators && accel >= 0 && accel <= int32_t(text.size())) text.insert(size_t(accel), "_");
    return text;
}

// Submenus nest only a few levels in what this is used for.
inline std::string PopupShape(HMENU menu, PopupShapeStyle style) {
    std::string shape;
    for (int32_t position = 0; position < GetMenuItemCount(menu); ++position) {
        MENUITEMINFOA info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_TYPE | MIIM_DATA | MIIM_SUBMENU | MIIM_ID | MIIM_STATE;
        GetMenuItemInfoA(menu, UINT(position), TRUE, &info);
        if (position) shape += "|";
        if (info.fType & MFT_SEPARATOR) {
            shape += "-";
            continue;
        }
        if (info.fState & MFS_GRAYED) shape += "~";
        shape += PopupItemText(menu, position, info, style.accelerators);
        if (info.hSubMenu)
            shape += "[" + PopupShape(info.hSubMenu, style) + "]";
        else if (style.ids && info.wID != 0)
            shape += "#" + std::to_string(int32_t(info.wID) - kIndexMenuFirstId);
    }
    return shape;
}
