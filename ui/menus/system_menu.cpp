/*
 * Turns a window's standard system menu into the program's own: unwanted commands are deleted,
 * plain text items are rewritten with shorter text, and a Configuration popup filled by
 * AppendSettingsMenuItems goes behind a separator. The item count is taken last, so that it marks
 * where entries appended later begin.
 */
#include "ui/menus/system_menu.h"

#include "foundation/text/rc_string.h"
#include "foundation/text/text_table.h"
#include "ui/menus/settings_menu.h"
#include "ui/ui_upcalls.h"

int32_t g_MainSystemMenuItemCount;

namespace {

constexpr int kTextColumnSeparator = 1450;
constexpr int32_t kIconConfiguration = 9037;
constexpr int32_t kMenuTextBuffer = 256;
constexpr UINT kNoDefaultItem = static_cast<UINT>(-1);

const UINT kDroppedCommands[] = {SC_MOVE, SC_SIZE, SC_MAXIMIZE};

// The text without '&' marks and without what follows the column separator.
RcString ShortMenuText(const char* text) {
    AutoString whole(RcString{});
    whole->InitCStr(text);
    // A negative result means there is no separator, and the whole text is kept. A separator found
    // at 8 keeps characters 0 to 7.
    const int32_t separator = whole->Find(0, GetText(kTextColumnSeparator));
    RcString cut = whole->Mid(0, separator >= 0 ? separator : whole->length);
    cut.RemoveAmpersands();
    return cut;
}

// Takes a plain text item out and puts it back with its short text.
void ShortenItem(HMENU menu, UINT position) {
    char text[kMenuTextBuffer] = {};
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_SUBMENU | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = sizeof text;
    if (!GetMenuItemInfoA(menu, position, TRUE, &info)) return;
    // The type must be exactly MFT_STRING, so separators, bitmaps and items with extra type flags
    // keep their form, as do items that open a submenu.
    if (info.fType != MFT_STRING || info.hSubMenu || !info.dwTypeData) return;
    AutoString cut(ShortMenuText(text));
    // The item returns to the position it left, with the id and state still held in info, so the
    // caller's loop index and count stay valid.
    RemoveMenu(menu, position, MF_BYPOSITION);
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_STRING;
    info.dwTypeData = cut->text;
    InsertMenuItemA(menu, position, TRUE, &info);
}

}  // namespace

void PrepareMainSystemMenu(HWND window, int companion) {
    HMENU menu = GetSystemMenu(window, FALSE);
    if (!menu) return;
    for (UINT command : kDroppedCommands) DeleteMenu(menu, command, MF_BYCOMMAND);
    // Remembered by id before ShortenItem takes items out, and set again once all are back.
    const UINT defaultItem = GetMenuDefaultItem(menu, FALSE, 0);
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) ShortenItem(menu, static_cast<UINT>(position));
    if (defaultItem != kNoDefaultItem) SetMenuDefaultItem(menu, defaultItem, FALSE);
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    HMENU configuration = CreatePopupMenu();
    AppendSettingsMenuItems(configuration, kModeMenuSlotMainWindow, companion);
    g_UiUpcalls.appendIconMenuItem(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(configuration), "Configuration",
                                   kIconConfiguration, companion);
    g_MainSystemMenuItemCount = GetMenuItemCount(menu);
}
