/*
 * Connects the hotkey actions' CD door toggle to StartCdDoorThread.
 */
#include "windows/items/items_install.h"

#include "app/tray/hotkey_actions.h"
#include "windows/items/cd_door.h"

void InstallItemCommands() { g_HotkeyActionServices.toggleCdDoor = StartCdDoorThread; }
