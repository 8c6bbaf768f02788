/*
 * Keeps a window's menu bar as a parsed definition tree, the width measured from it and, when the
 * window has a handle, the Win32 menu built from it.
 */
#include "foundation/tasks/tasks.h"
#include "ui/menus/menu_build.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_base.h"

int32_t WindowBase::SetMenuBar(const RcString& text) {
    EnterNoSwitch();
    if (menuDefinition_) {
        // Parse resets the item without freeing what it held, so the old tree must go first.
        menuDefinition_->Free();
    } else {
        menuDefinition_ = new MenuTextItem;
    }
    const int32_t status = ParseMenuDefinition(text, dc_, menuDefinition_);
    menuBarWidth_ = MenuBarWidthOf(*menuDefinition_, dc_);
    if (handle_) {
        HMENU bar = CreateMenu();
        BuildMenuFromDefinition(bar, *menuDefinition_, kMenuBarFirstId, 1);
        // SetMenu does not destroy the menu it replaces, so the old one is fetched before the swap
        // and destroyed after it.
        HMENU old = GetMenu(handle_);
        SetMenu(handle_, bar);
        DestroyMenuAndData(old);
    }
    LeaveNoSwitchNoYield();
    return status;
}

void WindowBase::RemeasureMenuBar() {
    if (menuDefinition_) menuBarWidth_ = MenuBarWidthOf(*menuDefinition_, dc_);
}

void WindowBase::DropMenuBar() {
    if (handle_) {
        HMENU old = GetMenu(handle_);
        if (old) {
            SetMenu(handle_, nullptr);
            DestroyMenuAndData(old);
        }
    }
    if (menuDefinition_) {
        menuDefinition_->Free();
        delete menuDefinition_;
        menuDefinition_ = nullptr;
    }
}
