#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
// Menu items with an icon: appended as owner-drawn items that carry a
// MenuItemData record, freed before their menu is destroyed, and put in
// again after the menu font changed so that the system measures them anew.

// Appends an item. A separator, an item without icon (iconId -1) and any
// item when plain is set go in as the system's own text items; the others
// owner-drawn with a new record. False when the system refused the item.
BOOL AppendIconMenuItem(HMENU menu, UINT flags, UINT_PTR id, const char* text, int32_t iconId, int plain);

// Deletes the records of every owner-drawn item of a menu and its submenus,
// from the last item to the first, and clears the items' data, so that a
// second pass finds nothing to free.
void FreeMenuItemData(HMENU menu);
// The same for the item at a position (and its submenu).
void FreeMenuItemDataAt(HMENU menu, int32_t position);

// Takes every owner-drawn item with a record out and puts it back at its
// place with the same item information, in the submenus too.
void RemeasureOwnerDrawItems(HMENU menu);

// Menu item information in the size every system takes, including Windows
// 95 and NT 4.0, which refuse the newer headers' longer structure.
constexpr UINT kMenuItemInfoSize = UINT(offsetof(MENUITEMINFOA, hbmpItem));
