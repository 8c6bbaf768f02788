#pragma once
#include <windows.h>
// The three messages the window procedures hand over for owner-drawn menu
// items: WM_MENUCHAR chooses the item whose accelerator was typed,
// WM_MEASUREITEM and WM_DRAWITEM size and draw an item. Messages about
// controls (a non-zero wParam) are answered 1 and left alone; a typed
// character no item has answers 0, and the window then does its default.
LRESULT HandleOwnerDrawMenuMessage(UINT message, WPARAM wParam, LPARAM lParam);

// The WM_MENUCHAR answer for a character typed in a menu: the position of
// the first owner-drawn item whose accelerator is that letter in any case,
// with MNC_EXECUTE in the high word, or 0.
LRESULT AnswerMenuChar(HMENU menu, unsigned char typed);
