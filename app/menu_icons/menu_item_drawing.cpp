/*
 * Measures and paints one owner-drawn menu item from the record in its item data. Measuring takes
 * the text's extent in the menu font and the system's icon and menu sizes, and OwnerDrawItemSize
 * combines them. Drawing fills the background, then adds the icon, the text and the underline.
 * Both use the same font, icon width and gap, which must stay in step or the text would no longer
 * fit the measured width.
 */
#include "app/menu_icons/menu_item_drawing.h"

#include "app/icons/icon_store.h"
#include "app/menu_icons/menu_font.h"
#include "app/menu_icons/menu_item_data.h"
#include "foundation/config/numeric_settings.h"

namespace {

constexpr int kOptionWord = 0;
constexpr int32_t kUnderlineHeight = 1;

int32_t Larger(int32_t a, int32_t b) { return a > b ? a : b; }

int32_t SmallIconWidth() { return GetSystemMetrics(SM_CXSMICON); }
int32_t SmallIconHeight() { return GetSystemMetrics(SM_CYSMICON); }

// The menu font selected into a device context for as long as it lives.
class MenuFontIn {
public:
    explicit MenuFontIn(HDC dc) : dc_(dc), old_(SelectObject(dc, MenuFont())) {}
    ~MenuFontIn() { SelectObject(dc_, old_); }
    MenuFontIn(const MenuFontIn&) = delete;
    MenuFontIn& operator=(const MenuFontIn&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

SIZE TextExtent(HDC dc, const char* text, int32_t count) {
    SIZE size = {0, 0};
    // An empty run keeps the zero size, so an accelerator at index 0 is underlined from the text's
    // left edge.
    if (count > 0) GetTextExtentPoint32A(dc, text, count, &size);
    return size;
}

bool IconsHidden() { return (g_NumericSettings[kOptionWord] & kMenuIconsHiddenBit) != 0; }

void DrawItemIcon(HDC dc, const RECT& item, int32_t iconId) {
    // SmallIconOfId answers the fallback icon for an id the store lacks.
    HICON icon = SmallIconOfId(iconId);
    if (!icon) return;
    const int32_t width = SmallIconWidth(), height = SmallIconHeight();
    // Centres the icon in the line: with the item from 40 to 61 and an icon 16 high, top is 40 + 5
    // / 2 = 42.
    const int32_t top = item.top + (item.bottom - item.top - height) / 2;
    DrawIconEx(dc, item.left + kMenuIconLeft, top, icon, width, height, 0, nullptr, DI_NORMAL);
}

int TextColourIndex(UINT state) {
    // Gray is tested first, so a disabled item keeps its gray text even while it is selected.
    if (state & ODS_GRAYED) return COLOR_GRAYTEXT;
    if (state & (ODS_SELECTED | ODS_FOCUS)) return COLOR_HIGHLIGHTTEXT;
    return COLOR_MENUTEXT;
}

void Underline(HDC dc, const MenuItemData& data, int32_t textLeft, int32_t textTop, const TEXTMETRICA& metrics,
               COLORREF colour) {
    const char* text = data.text.CStr();
    const int32_t left = textLeft + TextExtent(dc, text, data.accelPos).cx;
    const int32_t width = TextExtent(dc, text + data.accelPos, 1).cx;
    // The baseline lies tmHeight - tmDescent below textTop, and the line goes one pixel lower:
    // height 16 and descent 3 put it at textTop + 14.
    const int32_t top = textTop + metrics.tmHeight - metrics.tmDescent + 1;
    const RECT line = {left, top, left + width, top + kUnderlineHeight};
    HBRUSH brush = CreateSolidBrush(colour);
    // Without a brush only the underline is missing; the text is already drawn.
    if (!brush) return;
    FillRect(dc, &line, brush);
    DeleteObject(brush);
}

}  // namespace

MenuItemSize OwnerDrawItemSize(const MenuItemMetrics& metrics) {
    MenuItemSize size;
    size.width = metrics.textWidth + metrics.iconWidth + kMenuTextAfterIcon;
    size.height = Larger(Larger(metrics.iconHeight, metrics.menuHeight) + kMenuLineGrowth, metrics.textHeight);
    return size;
}

void MeasureMenuItem(MEASUREITEMSTRUCT* measure) {
    const MenuItemData* data = MenuItemDataOf(measure->itemData);
    if (!data) {
        measure->itemWidth = measure->itemHeight = 0;
        return;
    }
    HDC dc = GetDC(nullptr);
    SIZE text = {0, 0};
    if (dc) {
        MenuFontIn font(dc);
        text = TextExtent(dc, data->text.CStr(), data->text.GetLength());
        // An empty text still has the font's height.
        if (data->text.IsEmpty()) text.cy = TextExtent(dc, " ", 1).cy;
        ReleaseDC(nullptr, dc);
    }
    const MenuItemSize size = OwnerDrawItemSize(
        {int32_t(text.cx), int32_t(text.cy), SmallIconWidth(), SmallIconHeight(), MenuItemHeight()});
    measure->itemWidth = UINT(size.width);
    measure->itemHeight = UINT(size.height);
}

void DrawMenuItem(const DRAWITEMSTRUCT* draw) {
    const MenuItemData* data = MenuItemDataOf(draw->itemData);
    if (!data) return;
    HDC dc = draw->hDC;
    const RECT& item = draw->rcItem;
    // The font, background mode and text colour set below belong to the caller's device context;
    // RestoreDC puts them all back at the end.
    const int saved = SaveDC(dc);
    const bool selected = (draw->itemState & (ODS_SELECTED | ODS_FOCUS)) != 0;
    // The whole rectangle is filled first because the text is drawn transparently and would
    // otherwise land on the item's previous picture.
    FillRect(dc, &item, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    if (data->iconId != kNoItemIcon && !IconsHidden()) DrawItemIcon(dc, item, data->iconId);
    SelectObject(dc, MenuFont());
    SetBkMode(dc, TRANSPARENT);
    const COLORREF colour = GetSysColor(TextColourIndex(draw->itemState));
    SetTextColor(dc, colour);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    // The icon's width is added even when no icon is drawn, so the texts of all owner-drawn items
    // line up.
    const int32_t textLeft = item.left + SmallIconWidth() + kMenuTextAfterIcon;
    const int32_t textTop = item.top + (item.bottom - item.top - metrics.tmHeight) / 2;
    TextOutA(dc, textLeft, textTop, data->text.CStr(), data->text.GetLength());
    if (data->accelPos != kNoAccelerator) Underline(dc, *data, textLeft, textTop, metrics, colour);
    RestoreDC(dc, saved);
}
