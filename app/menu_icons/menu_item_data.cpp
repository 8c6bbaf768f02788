/*
 * Turns an item text into a tagged record and checks that tag when an item's data value is turned
 * back into a pointer. The accelerator is kept as an index into the text, not as a character, so
 * that drawing can find the place to underline.
 */
#include "app/menu_icons/menu_item_data.h"

#include <cstring>

#include "foundation/text/text_table.h"

namespace {

constexpr int kTextMenuAcceleratorMark = 1695;

}  // namespace

uint8_t MenuItemData::AccelChar() const {
    if (accelPos < 0 || accelPos >= text.GetLength()) return 0;
    return static_cast<uint8_t>(text.CStr()[accelPos]);
}

MenuItemData* NewMenuItemData(const char* text, int32_t iconId) {
    auto* data = new MenuItemData;
    data->tag = kLiveMenuItemTag;
    data->iconId = iconId;
    data->accelPos = kNoAccelerator;
    const RcString& mark = GetText(kTextMenuAcceleratorMark);
    const char* whole = text ? text : "";
    // An empty mark has to be skipped: strstr would find it at the start of any text and make the
    // first character the accelerator.
    const char* found = mark.IsEmpty() ? nullptr : strstr(whole, mark.CStr());
    if (!found) {
        data->text.InitCStr(whole);
        return data;
    }
    // If the mark were "&", "Save &As" would give before 5 and afterLength 2: the text becomes
    // "Save As" and accelPos 5, the A.
    const int32_t before = static_cast<int32_t>(found - whole);
    const char* after = found + mark.GetLength();
    const int32_t afterLength = static_cast<int32_t>(strlen(after));
    data->text.InitBlanks(before + afterLength);
    memcpy(data->text.text, whole, size_t(before));
    memcpy(data->text.text + before, after, size_t(afterLength));
    if (afterLength > 0) data->accelPos = before;
    return data;
}

void DeleteMenuItemData(MenuItemData* data) {
    if (!data) return;
    data->tag = 0;
    data->text.Release();
    delete data;
}

MenuItemData* MenuItemDataOf(uintptr_t itemData) {
    auto* data = reinterpret_cast<MenuItemData*>(itemData);
    return data && data->tag == kLiveMenuItemTag ? data : nullptr;
}
