#pragma once
// Connects the drive popups and the drive dialogs to their callers: the
// taskbar's drive icons, the drive menus of the file-system layer (the
// recent-directory menu's drive entries, the drive bars' menus) and its
// volume label question. The program's main calls it before the start.
void InstallDriveMenus();
