#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The record an owner-drawn menu item carries as its item data: the text as
// it is drawn (the accelerator mark taken out), where the accelerator
// character stands in it, and the icon drawn before it. The menu item owns
// its record; FreeMenuItemData (icon_menu_items.h) deletes it.

constexpr int32_t kNoAccelerator = -1;
constexpr int32_t kNoItemIcon = -1;

struct MenuItemData {
    uint32_t tag;       // kLiveMenuItemTag while the record is alive
    RcString text;      // without the accelerator mark
    int32_t accelPos;   // index in text of the accelerator character, kNoAccelerator none
    int32_t iconId;     // icon-store id, kNoItemIcon none

    // The accelerator character, 0 when there is none.
    uint8_t AccelChar() const;
};

constexpr uint32_t kLiveMenuItemTag = 0x4D49444Fu;

// A new record from an item text whose accelerator is marked by the menu
// accelerator mark (text 1695); only the mark's first occurrence counts, and
// a mark at the very end marks nothing.
MenuItemData* NewMenuItemData(const char* text, int32_t iconId);
void DeleteMenuItemData(MenuItemData* data);

// The record behind an item's data value, null for 0 or anything that is no
// live record.
MenuItemData* MenuItemDataOf(uintptr_t itemData);
