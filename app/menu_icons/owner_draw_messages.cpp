/*
 * Routes three menu messages: a typed character is searched for among the items' accelerators,
 * while measuring and drawing are passed on with the structure lParam points to. The search reads
 * the records through the item data, so it skips text items and items whose data is no live
 * record.
 */
#include "app/menu_icons/owner_draw_messages.h"

#include "app/menu_icons/icon_menu_items.h"
#include "app/menu_icons/menu_item_data.h"
#include "app/menu_icons/menu_item_drawing.h"
#include "foundation/text/char_tables.h"

namespace {

constexpr LRESULT kHandled = 1;
constexpr WPARAM kCharacterMask = 0xFF;

}  // namespace

LRESULT AnswerMenuChar(HMENU menu, unsigned char typed) {
    if (!menu) return 0;
    const uint8_t wanted = ToUpperChar(typed);
    const int32_t count = GetMenuItemCount(menu);
    for (int32_t position = 0; position < count; ++position) {
        MENUITEMINFOA info = {};
        info.cbSize = kMenuItemInfoSize;
        info.fMask = MIIM_TYPE | MIIM_DATA;
        if (!GetMenuItemInfoA(menu, UINT(position), TRUE, &info) || !(info.fType & MFT_OWNERDRAW)) continue;
        const MenuItemData* data = MenuItemDataOf(info.dwItemData);
        if (!data) continue;
        const uint8_t accelerator = data->AccelChar();
        // A match at position 0 still differs from the no-match answer 0, because MNC_EXECUTE in
        // the high word is not zero.
        if (accelerator != 0 && ToUpperChar(accelerator) == wanted) return MAKELRESULT(position, MNC_EXECUTE);
    }
    return 0;
}

LRESULT HandleOwnerDrawMenuMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MENUCHAR:
        // The mask drops the upper part of wParam, where the system puts the kind of menu.
        return AnswerMenuChar(reinterpret_cast<HMENU>(lParam), static_cast<unsigned char>(wParam & kCharacterMask));
    case WM_MEASUREITEM:
        if (wParam == 0) MeasureMenuItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return kHandled;
    case WM_DRAWITEM:
        if (wParam == 0) DrawMenuItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return kHandled;
    default:
        return 0;
    }
}
