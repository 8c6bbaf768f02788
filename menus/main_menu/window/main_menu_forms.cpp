#include "foundation/tasks/tasks.h"
#include "menus/main_menu/window/main_menu_window.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/menus/settings_menu.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_classes.h"
#include "ui/window/window_list.h"

// The main menu window's three system windows: the floating form with a
// menu bar, the one without, and the docked form; one of them is the
// window's own at a time.

namespace {

constexpr UINT kInfoAboutId = 28784;
constexpr int32_t kInfoAboutIcon = 9001;
constexpr UINT kPlaceholderItem = 11111;

// Separator and Info About below the settings entries of a form's system
// menu; a form made here gets the settings entries as well.
void CompleteSystemMenu(HWND form, bool withSettings) {
    HMENU menu = GetSystemMenu(form, FALSE);
    if (!menu) return;
    if (withSettings) {
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        AppendSettingsMenuItems(menu, kModeMenuSlotProgramWindows, 0);
    }
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    g_UiUpcalls.appendIconMenuItem(menu, MF_STRING, kInfoAboutId, "&Info About V.E.L.", kInfoAboutIcon, 0);
}

HWND CreateForm(DWORD style, DWORD extendedStyle, HMENU menu, const RECT& frame, const char* title) {
    return CreateWindowExA(extendedStyle, ChildWindowClassName(), title, style, frame.left, frame.top,
                           frame.right - frame.left, frame.bottom - frame.top, g_MainWindow, menu,
                           GetModuleHandleA(nullptr), nullptr);
}

}  // namespace

void MainMenuWindow::CreateOtherForms() {
    const HWND own = GetHandle();
    if (!own) return;
    RECT frame;
    GetWindowRect(own, &frame);
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(own, GWL_STYLE)) & ~WS_VISIBLE;
    const DWORD extendedStyle = static_cast<DWORD>(GetWindowLongPtrA(own, GWL_EXSTYLE));
    const RcString& title = GetTitle();
    CompleteSystemMenu(own, false);
    // The other floating form; the one with a menu bar starts with a
    // placeholder item until BuildMenus fills it.
    const MainMenuForm other = currentForm_ == kFormWithMenuBar ? kFormWithoutMenuBar : kFormWithMenuBar;
    HMENU placeholder = nullptr;
    if (other == kFormWithMenuBar) {
        placeholder = CreateMenu();
        AppendMenuA(placeholder, MF_STRING, kPlaceholderItem, "");
    }
    forms_[other] = CreateForm(style, extendedStyle, placeholder, frame, title.CStr());
    if (forms_[other]) CompleteSystemMenu(forms_[other], true);
    forms_[kFormDocked] = CreateForm(WS_POPUP | WS_CLIPCHILDREN, WS_EX_DLGMODALFRAME | (extendedStyle & WS_EX_APPWINDOW),
                                     nullptr, frame, title.CStr());
    // Each form draws with the window font, as the window's own does.
    for (int32_t form = 0; form < kMainMenuFormCount; ++form) {
        if (!forms_[form] || forms_[form] == own) continue;
        formDcs_[form] = GetDC(forms_[form]);
        if (formDcs_[form] && g_WindowFont) SelectObject(formDcs_[form], g_WindowFont);
    }
}

void MainMenuWindow::SwitchForm(MainMenuForm form) {
    if (form == currentForm_ || form < 0 || form >= kMainMenuFormCount || !forms_[form] || !formDcs_[form]) return;
    const HWND old = GetHandle();
    const HWND next = forms_[form];
    EnterNoSwitch();
    const bool wasVisible = old && IsWindowVisible(old);
    // Only the current form leads to the window: messages of the others
    // (their own moves and sizes) are not the window's.
    SetWindowLongPtrA(next, 0, reinterpret_cast<LONG_PTR>(this));
    if (old) SetWindowLongPtrA(old, 0, 0);
    AdoptSystemWindow(next, formDcs_[form]);
    currentForm_ = form;
    SetWindowTextA(next, GetTitle().CStr());
    SetIconId(GetIconId());
    // Before the program shows its windows, the desktop's list shows them.
    RemoveHiddenWindow(this);
    if (!g_ProgramShown) AppendHiddenWindow(g_CurrentDesktop, next, this);
    if (old) {
        if (wasVisible) ShowWindow(old, SW_HIDE);
        if (GetCapture() == old) ReleaseCapture();
    }
    LeaveNoSwitch();
    // The new form paints from the display list when its size is the
    // window's; a different size lays the window out through its size report.
    InvalidateRect(next, nullptr, TRUE);
}
