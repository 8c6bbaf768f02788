/*
 * Fills seven entries of the shared g_UiUpcalls table with the menu functions, so that callers
 * reach them through the table; the entries are plain assignments, so a second call changes
 * nothing.
 */
#include "app/menu_icons/menu_icon_upcalls.h"

#include "app/menu_icons/icon_menu_items.h"
#include "app/menu_icons/menu_font.h"
#include "app/menu_icons/owner_draw_messages.h"
#include "ui/ui_upcalls.h"

void ConnectMenuIconUpcalls() {
    g_UiUpcalls.appendIconMenuItem = AppendIconMenuItem;
    g_UiUpcalls.freeMenuItemData = FreeMenuItemData;
    g_UiUpcalls.menuFont = MenuFont;
    g_UiUpcalls.menuItemHeight = MenuItemHeight;
    g_UiUpcalls.renewMenuFont = CreateMenuFont;
    g_UiUpcalls.remeasureMenuItems = RemeasureOwnerDrawItems;
    g_UiUpcalls.ownerDrawMenuMessage = HandleOwnerDrawMenuMessage;
}
