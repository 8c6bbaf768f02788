/*
 * Offers three menu messages to the program's upcall and turns to DefWindowProcA when it answers
 * zero; other messages leave result untouched.
 */
#include "ui/window/owner_draw_relay.h"

#include "ui/ui_upcalls.h"

bool RelayOwnerDrawMenuMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message != WM_MENUCHAR && message != WM_MEASUREITEM && message != WM_DRAWITEM) return false;
    *result = g_UiUpcalls.ownerDrawMenuMessage(message, wParam, lParam);
    if (*result == 0) *result = DefWindowProcA(handle, message, wParam, lParam);
    return true;
}
