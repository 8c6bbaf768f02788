#pragma once
#include <cstdint>
// The commands of a file window's menu bar, by item code (see menu_codes.h
// for how a code names a menu and entry). The caller holds the window's lock.

class FileWindow;

void RunFileWindowMenuCommand(FileWindow& window, int32_t code);
