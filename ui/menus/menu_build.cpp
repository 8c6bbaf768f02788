/*
 * Turns menu-definition text into a measured tree, and the tree into a Win32 menu whose ids follow
 * from each item's place. Widths are taken in the menu font, selected into the caller's device
 * context or, without one, into the main window's, for the length of the call. The built items can
 * carry data of their own, so DestroyMenuAndData frees that along with the menu.
 */
#include "ui/menus/menu_build.h"

#include "foundation/text/char_tables.h"
#include "foundation/tasks/tasks.h"
#include "ui/startup/frame_metrics.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_list.h"

namespace {

// Selects the menu font into a device context for as long as it lives.
class MenuFontSelection {
public:
    explicit MenuFontSelection(HDC dc) : dc_(dc ? dc : GetDC(g_MainWindow)), ownDc_(!dc) {
        old_ = dc_ ? SelectObject(dc_, g_UiUpcalls.menuFont()) : nullptr;
    }
    // The old font goes back before the release, and only a context obtained here is released.
    ~MenuFontSelection() {
        if (!dc_) return;
        SelectObject(dc_, old_);
        if (ownDc_) ReleaseDC(g_MainWindow, dc_);
    }
    MenuFontSelection(const MenuFontSelection&) = delete;
    MenuFontSelection& operator=(const MenuFontSelection&) = delete;
    HDC Dc() const { return dc_; }

private:
    HDC dc_;
    bool ownDc_;
    HGDIOBJ old_;
};

int32_t MeasureOnDc(void* context, const char* text, int32_t count) {
    SIZE size = {0, 0};
    HDC dc = static_cast<HDC>(context);
    if (!dc || !GetTextExtentPoint32A(dc, text, count, &size)) return 0;
    return size.cx;
}

}  // namespace

// Parse calls MeasureOnDc while it reads, so the font selection must outlive it. The tree must be
// new or freed, since Parse overwrites its pointers.
int32_t ParseMenuDefinition(const RcString& text, HDC dc, MenuTextItem* tree) {
    MenuFontSelection font(dc);
    const MenuTextEnv env = {MeasureOnDc, font.Dc(), g_UpperCase};
    return tree->Parse(text.CStr(), text.GetLength(), env);
}

RcString MakeMenuIconPrefix(int32_t iconId) {
    RcString prefix;
    prefix.InitBlanks(kMenuIconPrefixLength);
    WriteMenuIconPrefix(iconId, prefix.text);
    return prefix;
}

// From 513 with step 1, the second top item has id 514 and its submenu starts at 614 with step
// 100, so the third child there gets 814. Less 512 that is code 302: item 2, then item 3.
int64_t BuildMenuFromDefinition(HMENU menu, const MenuTextItem& tree, int64_t firstId, int64_t step) {
    int64_t id = firstId;
    for (int32_t i = 0; i < tree.childCount; ++i) {
        const MenuTextItem& child = *tree.children[i];
        UINT flags = 0;
        UINT_PTR itemId = 0;
        if (child.HasChildren()) {
            HMENU popup = CreatePopupMenu();
            if (step != 0) {
                BuildMenuFromDefinition(popup, child, SubmenuFirstId(id, step), SubmenuStep(step));
            } else {
                // With step 0 the submenu draws on the same run of ids, so this level must go on
                // from where it ended.
                id = BuildMenuFromDefinition(popup, child, id, 0);
            }
            flags |= MF_POPUP;
            itemId = reinterpret_cast<UINT_PTR>(popup);
        }
        // From 513 with step 1, the 101st top item would get 613, the id of the first item's first
        // child, so it is grayed.
        const bool usable = MenuIdUsable(id, step, i);
        if (!child.HasChildren() && usable) itemId = static_cast<UINT_PTR>(id);
        if ((child.flags & kMenuItemGrayed) || !usable) flags |= MF_GRAYED;
        if (child.flags & kMenuItemChecked) flags |= MF_CHECKED;
        if (child.flags & kMenuItemSeparatorBefore) AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        g_UiUpcalls.appendIconMenuItem(menu, flags, itemId, child.menuText, child.iconId, 0);
        id = NextMenuId(id, step);
    }
    return id;
}

void DestroyMenuAndData(HMENU menu) {
    if (!menu) return;
    // The item data goes first, while the menu still exists; DestroyMenu then takes the submenus
    // along.
    g_UiUpcalls.freeMenuItemData(menu);
    DestroyMenu(menu);
}

// With a frame of 4, spacing 8 and texts 30 and 40 wide, the result is 4 + 8 + 46 + 56 = 114.
int32_t MenuBarWidthOf(const MenuTextItem& tree, HDC dc) {
    MenuFontSelection font(dc);
    const int32_t spacing = g_FrameMetrics.menuBarItemSpacing;
    int32_t width = GetSystemMetrics(SM_CXFRAME) + spacing;
    for (int32_t i = 0; i < tree.childCount; ++i) {
        const MenuTextItem& child = *tree.children[i];
        width += MeasureOnDc(font.Dc(), child.text, child.textLength) + 2 * spacing;
    }
    return width;
}

int32_t MeasureMenuBarWidth(const RcString& text) {
    EnterNoSwitch();
    MenuTextItem tree;
    ParseMenuDefinition(text, nullptr, &tree);
    const int32_t width = MenuBarWidthOf(tree, nullptr);
    tree.Free();
    LeaveNoSwitchNoYield();
    return width;
}
