#pragma once
#include <windows.h>

#include <cstdint>

#include "menus/main_menu/docking/auto_hide_step.h"
#include "menus/main_menu/window/main_menu_window.h"
// What the main menu window's docking and auto-hide share, and their
// entries into the window framework.

// The auto-hide timer of the docked form and its period.
constexpr UINT_PTR kAutoHideTimerId = 1;
constexpr UINT kAutoHideTimerMs = 20;

inline bool DockedAtBottom(const MainMenuWindow& window) { return (window.options_ & kMainMenuDockedBottom) != 0; }
inline RECT ToRect(const BarRect& bar) { return {bar.left, bar.top, bar.right, bar.bottom}; }
inline BarRect ToBar(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// The docked form's frame rectangle spanning the screen at the window's
// edge, before the shell's answer.
RECT DockedFrameRect(const MainMenuWindow& window);
// Moves one of the window's own system windows; its size reports are the
// program's own, not a user's.
void MoveOwnForm(MainMenuWindow& window, HWND form, HWND after, const RECT& rect, UINT flags);

// Fills the framework's entries for auto-hide, cursor tracking, the shell's
// notices and the slid-away frame.
void InstallMainMenuDocking();
